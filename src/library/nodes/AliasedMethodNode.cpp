#include "library/nodes/AliasedMethodNode.h"

#include "text/Exceptions.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeAliasRef.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::library {

using nodes::typeref::ICallSiteContext;
using syntax::PhpMemberAttributes;

namespace {

constexpr PhpMemberAttributes VisibilityMask = PhpMemberAttributes::Private | PhpMemberAttributes::Protected;

// The position of `name` among the template parameters (hash and name
// ignoring case); -1 when absent.
int32_t IndexOfTemplate(nodes::typeref::TypeAliasRefs arguments, const syntax::Name& name) {
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (arguments[i]->Name().GetHashCode() == name.GetHashCode() && arguments[i]->Name() == name)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

AliasedMethodNode::AliasedMethodNode(std::shared_ptr<const nodes::IMethodNode> method, text::SharedString name,
                                     std::optional<PhpMemberAttributes> memberFlags,
                                     std::optional<syntax::QualifiedName> returnClassOverride,
                                     std::shared_ptr<const nodes::tables::ITableType> containingType,
                                     std::shared_ptr<const nodes::tables::ITableType> traitType,
                                     nodes::typeref::QualifiedNameSpec traitUse, const syntax::NamingContext* naming)
    : method_(std::move(method)), containingType_(std::move(containingType)), traitType_(std::move(traitType)),
      traitUse_(std::move(traitUse)), returnOverride_(std::move(returnClassOverride)), naming_(naming) {
    if (!method_)
        throw ArgumentNullException("method");
    name_ = syntax::QualifiedName(syntax::Name(name.IsNull() ? method_->MemberName().Value() : std::move(name)));
    flags_ =
        memberFlags ? (*memberFlags | (method_->MemberAttributes() & ~VisibilityMask)) : method_->MemberAttributes();
    if (containingType_ && traitType_)
        typeContext_ = std::make_unique<TraitMemberTypeContext>(containingType_.get(), traitType_.get(), method_.get());
}

AliasedMethodNode::~AliasedMethodNode() = default;

bool AliasedMethodNode::TryGetSummary(text::SharedString& summary) const {
    if (const nodes::IHasSummary* own = method_->AsHasSummary())
        return own->TryGetSummary(summary);
    summary = method_->Summary();
    return !summary.IsNull();
}

std::shared_ptr<const nodes::INodeSpan> AliasedMethodNode::NodeSpan() const {
    const nodes::INodeWithSpan* span = method_->AsNodeWithSpan();
    return span ? span->NodeSpan() : nullptr;
}

const nodes::tables::ITableType* AliasedMethodNode::MemberOf() const {
    return containingType_ ? containingType_.get() : method_->MemberOf();
}

nodes::TypeHintValue AliasedMethodNode::GetReturnType(nodes::TypeHintSources sources) const {
    if (sources != nodes::TypeHintSources::None && returnOverride_)
        return nodes::TypeHintValue(nullptr, text::SharedString::Make(returnOverride_->ToString()), nullptr,
                                    &controlflow::typeref::TypeContextExtensions::EmptyGlobal());
    nodes::TypeHintValue value = method_->GetReturnType(sources);
    if (!value.IsEmpty() && typeContext_)
        return value.With(typeContext_.get());
    return value;
}

nodes::BaseNode::TypeRefMask AliasedMethodNode::GetReturnType(TypeRefContext& table, const ICallSiteContext* callSite,
                                                              const nodes::typeref::AnalysisContext& analysis) const {
    if (returnOverride_)
        return controlflow::typeref::TypeRefMaskParser::GetTypeMask(
            table, returnOverride_->ToString(), nullptr, &controlflow::typeref::TypeContextExtensions::EmptyGlobal(),
            nullptr, returnOverride_->IsFullyQualifiedName());
    auto bound = TransferBindingContext(callSite);
    return method_->GetReturnType(table, bound ? bound.get() : callSite, analysis);
}

nodes::BaseNode::TypeRefMask AliasedMethodNode::GetExpectedParamType(TypeRefContext& table, int32_t index,
                                                                     const ICallSiteContext* callSite) const {
    auto bound = TransferBindingContext(callSite);
    return method_->GetExpectedParamType(table, index, bound ? bound.get() : callSite);
}

std::unique_ptr<const AliasedMethodNode::TraitMemberCallContext>
AliasedMethodNode::TransferBindingContext(const ICallSiteContext* callSite) const {
    if (!containingType_ || !traitType_ || traitUse_.Written().Text().empty())
        return nullptr;
    auto fresh = std::make_unique<TypeRefContext>();
    TypeRefMask mask = controlflow::typeref::TypeRefContextExtensions::GetTypeMask(*fresh, traitUse_, naming_,
                                                                                   containingType_.get(), callSite);
    std::vector<TypeRefMask> arguments;
    if (!mask.IsMixed() && mask.IsSingleType()) {
        int32_t index = std::countr_zero(mask.TypeBits());
        if (index < fresh->Count()) {
            auto typeArguments = fresh->GetType(index)->TypeArguments();
            arguments.assign(typeArguments.begin(), typeArguments.end());
        }
    }
    return std::make_unique<TraitMemberCallContext>(containingType_.get(), traitType_.get(), method_.get(),
                                                    std::move(arguments), std::move(fresh), callSite);
}

AliasedMethodNode::TraitMemberTypeContext::TraitMemberTypeContext(const nodes::tables::ITableType* containingType,
                                                                  const nodes::tables::ITableType* traitType,
                                                                  const nodes::tables::ITableFunction* traitMethod)
    : containingType_(containingType), traitType_(traitType), traitMethod_(traitMethod) {
    if (!containingType_)
        throw ArgumentNullException("containingType");
    if (!traitType_)
        throw ArgumentNullException("traitTypeNode");
    if (!traitMethod_)
        throw ArgumentNullException("trait_methodNode");
}

nodes::BaseNode::TypeRefMask AliasedMethodNode::TraitMemberTypeContext::GetSelfTypeRef(TypeRefContext& table) const {
    return containingType_->GetSelfTypeRef(table);
}

nodes::BaseNode::TypeRefMask AliasedMethodNode::TraitMemberTypeContext::GetParentTypeRef(TypeRefContext& table) const {
    return containingType_->GetParentTypeRef(table);
}

bool AliasedMethodNode::TraitMemberTypeContext::TryGetTypeArgument(TypeRefContext& table,
                                                                   const syntax::Name& templateName,
                                                                   const ICallSiteContext* callSite,
                                                                   TypeRefMask& mask) const {
    if (const nodes::typeref::ITypeContext* own = traitMethod_->AsTypeContext())
        return own->TryGetTypeArgument(table, templateName, callSite, mask);
    if (IndexOfTemplate(traitMethod_->TypeArguments(), templateName) >= 0) {
        mask = table.GetTypeMask(
            std::make_shared<controlflow::typeref::TemplateArgumentTypeRef>(templateName, TypeRefMask::Mixed()));
        return true;
    }
    return traitType_->TryGetTypeArgument(table, templateName, callSite, mask);
}

AliasedMethodNode::TraitMemberCallContext::TraitMemberCallContext(const nodes::tables::ITableType* containingType,
                                                                  const nodes::tables::ITableType* traitType,
                                                                  const nodes::tables::ITableFunction* traitMethod,
                                                                  std::vector<TypeRefMask> arguments,
                                                                  std::unique_ptr<TypeRefContext> argumentsTable,
                                                                  const ICallSiteContext* outer)
    : TraitMemberTypeContext(containingType, traitType, traitMethod), arguments_(std::move(arguments)),
      argumentsTable_(std::move(argumentsTable)), outer_(outer) {}

nodes::BaseNode::TypeRefMask
AliasedMethodNode::TraitMemberCallContext::GetCallingTypeRef(TypeRefContext& table,
                                                             std::span<const TypeRefMask> typeArguments) const {
    return outer_ ? outer_->GetCallingTypeRef(table, typeArguments) : TypeRefMask::Mixed();
}

bool AliasedMethodNode::TraitMemberCallContext::TryBindTemplateType(const syntax::Name& templateName,
                                                                    TypeRefContext& table, TypeRefMask& mask) const {
    int32_t index = IndexOfTemplate(traitType_->TypeArguments(), templateName);
    if (index >= 0 && static_cast<std::size_t>(index) < arguments_.size()) {
        mask = table.AddToContext(*argumentsTable_, arguments_[static_cast<std::size_t>(index)]);
        return true;
    }
    if (outer_)
        return outer_->TryBindTemplateType(templateName, table, mask);
    mask = TypeRefMask::Mixed();
    return false;
}

} // namespace quorvale::php::library
