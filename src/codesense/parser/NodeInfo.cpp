#include "codesense/parser/NodeInfo.h"

#include "codesense/parser/AstNodeText.h"
#include "text/Unicode.h"

namespace quorvale::php::codesense::parser::implementation {

std::vector<syntax::QualifiedName> NodeInfo::TypeNames() const {
    if (fields_.TypeNames)
        return *fields_.TypeNames;
    if (fields_.TypeName.Name().View().empty())
        return {};
    return {fields_.TypeName};
}

std::u16string NodeInfo::PreviewText() const {
    const std::u16string name = fields_.ElementName.value_or(std::u16string());
    if (fields_.IsMemberOf) {
        auto owner = AstNodeText::GetText(fields_.IsMemberOf);
        return std::u16string(owner.value_or(std::u16string_view())) + u"->" + name;
    }
    if (fields_.TypeName.Name().View().empty())
        return name;
    const syntax::Name member(name);
    return fields_.TypeName.ToString(&member, false);
}

std::shared_ptr<const ICodeSenseNodeInfo> NodeInfo::With(const std::shared_ptr<const INodeInfo>& other) const {
    std::shared_ptr<const NodeInfo> self = shared_from_this();
    if (!other)
        return self;
    const std::u16string mine = fields_.ElementName.value_or(std::u16string());
    const std::u16string theirs = other->ElementName().value_or(std::u16string());
    if (!text::EqualsIgnoreCase(mine, theirs))
        return self;
    Fields fields;
    fields.ElementName = other->ElementName();
    fields.ElementSpan = other->ElementSpan();
    fields.NameSpan = other->ElementSpan();
    fields.TypeNames = other->TypeNames();
    fields.NodeKind = fields_.NodeKind | other->NodeKind();
    return std::make_shared<NodeInfo>(context_, std::move(fields), owner_);
}

} // namespace quorvale::php::codesense::parser::implementation
