// The element under the cursor as commands and code lenses name it: a file,
// a name, the declaring types and a kind, made from what the editor sends.
#pragma once

#include "codesense/parser/INodeInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project {
class IFileInfo;
class IProject;
} // namespace quorvale::php::nodes::project

namespace quorvale::php::languageserver::utils {

/// Immutable once made; holds its file, so `File` stays valid.
class NodeInfo final : public codesense::parser::INodeInfo, public std::enable_shared_from_this<NodeInfo> {
public:
    using Kind = ::quorvale::languageserver::protocol::NodeKind;

    /// Null without a project, path or name, and when the project has no
    /// file at the path (a lens must not name an unrelated file).
    static std::shared_ptr<const NodeInfo> Create(const nodes::project::IProject* project,
                                                  std::optional<std::u16string_view> path,
                                                  std::optional<std::u16string_view> elementName,
                                                  std::u16string_view typeName, Kind kind);
    /// Functions, types and constants without type names; fields, methods
    /// and class constants with the type name when one is given; null for
    /// every other kind (flags `IsInternal`, `IsIgnored`, `IsPrivate` aside),
    /// and without a file or name. The kind is kept as given.
    static std::shared_ptr<const NodeInfo> Create(std::shared_ptr<const nodes::project::IFileInfo> file,
                                                  std::optional<std::u16string_view> elementName,
                                                  std::u16string_view typeName, Kind kind);
    /// A copy of the six values of any element.
    static std::shared_ptr<const NodeInfo> FromNodeInfo(const codesense::parser::INodeInfo& other);

    /// This record when the name is the same (ordinal), else a copy named so.
    std::shared_ptr<const NodeInfo> WithElementName(std::u16string_view name) const;

    const void* File() const override { return fileIdentity_; }
    const std::shared_ptr<const nodes::project::IFileInfo>& FileNode() const noexcept { return file_; }
    const syntax::ast::LangElement* Scope() const override { return scope_; }
    const std::optional<std::u16string>& ElementName() const override { return elementName_; }
    syntax::Span ElementSpan() const override { return span_; }
    Kind NodeKind() const override { return kind_; }
    std::vector<syntax::QualifiedName> TypeNames() const override {
        return typeNames_.value_or(std::vector<syntax::QualifiedName>{});
    }
    /// None when the element has no declaring type.
    const std::optional<std::vector<syntax::QualifiedName>>& TypeNameList() const noexcept { return typeNames_; }

    NodeInfo(std::shared_ptr<const nodes::project::IFileInfo> file, const void* fileIdentity,
             const syntax::ast::LangElement* scope, std::optional<std::u16string> elementName,
             std::optional<std::vector<syntax::QualifiedName>> typeNames, Kind kind, syntax::Span span);

private:
    std::shared_ptr<const nodes::project::IFileInfo> file_;
    const void* fileIdentity_;
    const syntax::ast::LangElement* scope_;
    std::optional<std::u16string> elementName_;
    std::optional<std::vector<syntax::QualifiedName>> typeNames_;
    ::quorvale::languageserver::protocol::NodeKind kind_;
    syntax::Span span_;
};

} // namespace quorvale::php::languageserver::utils
