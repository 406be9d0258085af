/*
 * Creates library methods and answers questions about them that depend on more than the method's
 * own record. `Create` picks the node class and lets the library under construction own the
 * result. Summaries and missing parameter types are resolved through the tables the library
 * belongs to, which are held by a strong reference for the length of the query. Self, parent and
 * template questions go on to the owning type, with fixed answers when there is none.
 */
#include "library/nodes/LibraryMethodNode.h"

#include "library/nodes/LibraryNode.h"
#include "library/nodes/SerializableModelExtensions.h"
#include "nodes/FunctionHelpers.h"
#include "nodes/NodeHelpers.h"
#include "nodes/TypeNameAndContext.h"
#include "types/PHPDoc.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::library {

using manual::model::HasAny;
using manual::model::MemberAttributes;

namespace {

// `item` (of `node`'s library) kept alive by that library; without one the
// caller holds it.
template <class T>
std::shared_ptr<const T> Held(const BaseLibraryNode& node, const T* item) {
    // The aliasing constructor points at `item` but counts against the library. Without a library,
    // or once it has no owner left to lock, the result is still non-null but keeps nothing alive.
    const LibraryNode* library = node.OwningLibrary();
    return std::shared_ptr<const T>(library ? std::shared_ptr<const void>(library->weak_from_this().lock()) : nullptr,
                                    item);
}

// The tables the node belongs to, for the length of one query.
std::shared_ptr<const nodes::tables::ITables> TablesOf(const BaseLibraryNode& node) {
    const nodes::tables::ITables* tables = nullptr;
    return node.TryGetTables(tables) ? Held(node, tables) : nullptr;
}

} // namespace

LibraryMethodNode::LibraryMethodNode(const manual::model::Function& model, const nodes::BaseNode* parent)
    : LibraryFunctionNodeBase(model, parent, true), owner_(parent ? parent->AsType() : nullptr),
      attributes_(SerializableModelExtensions::AsPhpMemberAttributes(model.Attributes)),
      kind_(nodes::NodeKind::Method) {
    if (HasAny(model.Attributes, MemberAttributes::IsInternal))
        kind_ = kind_ | nodes::NodeKind::IsInternal;
    if (HasAny(model.Attributes, MemberAttributes::IsIgnored))
        kind_ = kind_ | nodes::NodeKind::IsIgnored;
}

const LibraryMethodNode* LibraryMethodNode::Create(const manual::model::Function& model,
                                                   const nodes::BaseNode* parent) {
    const auto* library = parent ? dynamic_cast<const BaseLibraryNode*>(parent) : nullptr;
    const LibraryNode* owning = library ? library->OwningLibrary() : nullptr;
    if (!owning || !owning->IsBuilding())
        return nullptr;
    // The parent chain offers only const access, while adding a node changes the library. The
    // `IsBuilding` test above must come first, as it limits this cast to the construction phase.
    auto* builder = const_cast<LibraryNode*>(owning);
    if (HasAny(model.Attributes, MemberAttributes::IsFromDocBlock))
        return builder->New<PhpDocLibraryMethodNode>(model, parent);
    return builder->New<LibraryMethodNode>(model, parent);
}

text::SharedString LibraryMethodNode::Summary() const {
    text::SharedString summary;
    return nodes::NodeHelpers::TryResolveSummary(this, TablesOf(*this), summary) ? summary : text::SharedString();
}

nodes::BaseNode::TypeRefMask
LibraryMethodNode::GetExpectedParamTypeFallback(TypeRefContext& table, int32_t index,
                                                const nodes::typeref::ICallSiteContext* callSite) const {
    // Without tables there is no way to reach the overridden methods, so the answer is mixed.
    const std::shared_ptr<const nodes::tables::ITables> tables = TablesOf(*this);
    if (!tables)
        return TypeRefMask::Mixed();
    // The call site is only borrowed for this query.
    const std::shared_ptr<const nodes::typeref::ICallSiteContext> site(std::shared_ptr<const void>(), callSite);
    const nodes::TypeNameAndContext found = nodes::TypeNameAndContext::ResolveParameterTypeNameRecursively(
        Held<nodes::IMethodNode>(*this, this), site, index, tables);
    if (found.TypeText.IsEmpty())
        return TypeRefMask::Mixed();
    TypeRefMask mask;
    // Known documentation types are tried first. Otherwise the text is parsed with the naming and
    // type context that came with it, since a name inherited from another declaration must be read
    // as it was there, and this method only stands in when no context was found.
    if (!controlflow::PHPDoc::TryGetKnownTypeMask(table, found.TypeText.View(), std::span<const TypeRefMask>(), mask))
        mask = controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, found.TypeText.View(), found.Naming,
                                                                    found.TypeContext ? found.TypeContext : this,
                                                                    found.CallSite.get());
    if (mask.IsUninitialized())
        return TypeRefMask::Mixed();
    // A variadic parameter may be documented as the whole array while a caller passes single
    // elements: `int[]` for `...$ids` gives int here. A plain `int` is no array and is returned
    // unchanged below.
    if (IsParamVariadic(index) && table.IsArray(mask)) {
        const TypeRefMask element = table.GetElementType(mask);
        return element.IsVoid() ? TypeRefMask::Mixed() : element;
    }
    return mask;
}

bool LibraryMethodNode::ReturnsStatic() const {
    // A declared type hides the documented one: with `self` declared and `static` documented the
    // answer is false. The text must match exactly, so `?static` does not count.
    const text::SharedString& type = ReturnTypeHintText().IsNull() ? ReturnTypeText() : ReturnTypeHintText();
    return type == u"static";
}

nodes::BaseNode::TypeRefMask LibraryMethodNode::GetSelfTypeRef(TypeRefContext& table) const {
    return owner_ ? owner_->GetSelfTypeRef(table) : TypeRefMask::Mixed();
}

nodes::BaseNode::TypeRefMask LibraryMethodNode::GetParentTypeRef(TypeRefContext& table) const {
    return owner_ ? owner_->GetParentTypeRef(table) : TypeRefMask();
}

bool LibraryMethodNode::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                           const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    // The method's own template parameters go first and so shadow those of the same name on the
    // type.
    if (LibraryFunctionNodeBase::TryGetTypeArgument(table, templateName, callSite, mask))
        return true;
    return owner_ && owner_->TryGetTypeArgument(table, templateName, callSite, mask);
}

std::u16string PhpDocLibraryMethodNode::ToString() const {
    std::u16string text(u"Library (@method): ");
    text += nodes::FunctionHelpers::HeaderString(*this, nodes::FunctionHelpers::HeaderOptions{});
    return text;
}

} // namespace quorvale::php::library
