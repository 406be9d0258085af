#include "services/EditorNodeInfo.h"

#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::languageserver::utils {

using Kind = ::quorvale::languageserver::protocol::NodeKind;

NodeInfo::NodeInfo(std::shared_ptr<const nodes::project::IFileInfo> file, const void* fileIdentity,
                   const syntax::ast::LangElement* scope, std::optional<std::u16string> elementName,
                   std::optional<std::vector<syntax::QualifiedName>> typeNames, Kind kind, syntax::Span span)
    : file_(std::move(file)), fileIdentity_(fileIdentity ? fileIdentity : file_.get()), scope_(scope),
      elementName_(std::move(elementName)), typeNames_(std::move(typeNames)), kind_(kind), span_(span) {}

std::shared_ptr<const NodeInfo> NodeInfo::Create(const nodes::project::IProject* project,
                                                 std::optional<std::u16string_view> path,
                                                 std::optional<std::u16string_view> elementName,
                                                 std::u16string_view typeName, Kind kind) {
    if (!project || !path || !elementName)
        return nullptr;
    std::shared_ptr<const nodes::project::IFileInfo> file = project->File(*path);
    if (!file)
        return nullptr;
    return Create(std::move(file), elementName, typeName, kind);
}

std::shared_ptr<const NodeInfo> NodeInfo::Create(std::shared_ptr<const nodes::project::IFileInfo> file,
                                                 std::optional<std::u16string_view> elementName,
                                                 std::u16string_view typeName, Kind kind) {
    if (!file || !elementName)
        return nullptr;
    const Kind bare = kind & ~(Kind::IsInternal | Kind::IsIgnored | Kind::IsPrivate);
    std::optional<std::vector<syntax::QualifiedName>> typeNames;
    switch (bare) {
    case Kind::Function:
    case Kind::Type:
    case Kind::Constant:
        break;
    case Kind::Field:
    case Kind::Method:
    case Kind::ClassConstant:
        if (!typeName.empty())
            typeNames = std::vector<syntax::QualifiedName>{syntax::QualifiedName::Parse(typeName, true)};
        break;
    default:
        return nullptr;
    }
    return std::make_shared<const NodeInfo>(std::move(file), nullptr, nullptr, std::u16string(*elementName),
                                            std::move(typeNames), kind, syntax::Span::Invalid());
}

std::shared_ptr<const NodeInfo> NodeInfo::FromNodeInfo(const codesense::parser::INodeInfo& other) {
    if (const auto* same = dynamic_cast<const NodeInfo*>(&other))
        return std::make_shared<const NodeInfo>(*same);
    std::vector<syntax::QualifiedName> names = other.TypeNames();
    std::optional<std::vector<syntax::QualifiedName>> typeNames;
    if (!names.empty())
        typeNames = std::move(names);
    return std::make_shared<const NodeInfo>(nullptr, other.File(), other.Scope(), other.ElementName(),
                                            std::move(typeNames), other.NodeKind(), other.ElementSpan());
}

std::shared_ptr<const NodeInfo> NodeInfo::WithElementName(std::u16string_view name) const {
    if (elementName_ && *elementName_ == name)
        return shared_from_this();
    auto copy = std::make_shared<NodeInfo>(*this);
    copy->elementName_ = std::u16string(name);
    return copy;
}

} // namespace quorvale::php::languageserver::utils
