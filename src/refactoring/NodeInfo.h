// The element at a position as the refactorings describe it.
#pragma once

#include "codesense/parser/INodeInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}
namespace quorvale::php::syntax::ast {
class TypeDecl;
}

namespace quorvale::php::refactoring::implementation {

/// Holds its file, so the scope element (a node of the file's tree) stays
/// valid as long as the record does. `ElementName` is a counted text: the
/// name of an anonymous class holds U+0000.
class NodeInfo final : public codesense::parser::INodeInfo {
public:
    /// A null file fails with an argument-null error naming "GlobalCodeNode".
    NodeInfo(std::shared_ptr<const nodes::GlobalCodeNode> file, const syntax::ast::LangElement* scope,
             std::u16string elementName, std::vector<syntax::QualifiedName> typeNames,
             ::quorvale::languageserver::protocol::NodeKind kind, syntax::Span span);
    /// The declaration's qualified name, kind `Type`, its name span.
    NodeInfo(std::shared_ptr<const nodes::GlobalCodeNode> file, const syntax::ast::TypeDecl& type);

    const void* File() const override;
    const syntax::ast::LangElement* Scope() const override { return scope_; }
    const std::optional<std::u16string>& ElementName() const override { return elementName_; }
    syntax::Span ElementSpan() const override { return span_; }
    ::quorvale::languageserver::protocol::NodeKind NodeKind() const override { return kind_; }
    std::vector<syntax::QualifiedName> TypeNames() const override { return typeNames_; }

    const std::shared_ptr<const nodes::GlobalCodeNode>& FileNode() const noexcept { return file_; }
    const std::vector<syntax::QualifiedName>& TypeNameList() const noexcept { return typeNames_; }

private:
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    const syntax::ast::LangElement* scope_;
    std::optional<std::u16string> elementName_;
    std::vector<syntax::QualifiedName> typeNames_;
    ::quorvale::languageserver::protocol::NodeKind kind_;
    syntax::Span span_;
};

} // namespace quorvale::php::refactoring::implementation
