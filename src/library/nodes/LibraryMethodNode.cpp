#include "library/nodes/LibraryMethodNode.h"

#include "library/nodes/LibraryNode.h"
#include "library/nodes/SerializableModelExtensions.h"

namespace quorvale::php::library {

using manual::model::HasAny;
using manual::model::MemberAttributes;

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
    auto* builder = const_cast<LibraryNode*>(owning);
    if (HasAny(model.Attributes, MemberAttributes::IsFromDocBlock))
        return builder->New<PhpDocLibraryMethodNode>(model, parent);
    return builder->New<LibraryMethodNode>(model, parent);
}

bool LibraryMethodNode::ReturnsStatic() const {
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
    if (LibraryFunctionNodeBase::TryGetTypeArgument(table, templateName, callSite, mask))
        return true;
    return owner_ && owner_->TryGetTypeArgument(table, templateName, callSite, mask);
}

} // namespace quorvale::php::library
