// The text that replaces one found occurrence when its element is renamed.
// The occurrence keeps the form it is written in: a variable its "$", a name
// in a string its quotes, a qualified name its namespace and leading "\",
// a name written through an alias stays as it is.
#pragma once

#include "refactoring/NodeReference.h"
#include "syntax/NodeKind.h"
#include "syntax/QualifiedName.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {
class SimpleUse;
class StringLiteral;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::refactoring {

class NodeReferenceExtensions {
public:
    using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

    NodeReferenceExtensions() = delete;

    /// The replacement for the occurrence's span, or none when the
    /// occurrence stays as written. Refusals are argument errors (parameters
    /// "node", "Element", "newname", "kind"); an element the kind cannot be
    /// written for is a not-implemented error. The name is used trimmed.
    static std::optional<std::u16string> GenerateRename(const NodeReference& reference, NodeKind kind,
                                                        std::u16string_view newName);

    static std::u16string GenerateVariable(const NodeReference& reference, std::u16string_view newName);
    static std::u16string GenerateField(const NodeReference& reference, std::u16string_view newName);
    static std::u16string GenerateClassConstant(const NodeReference& reference, std::u16string_view newName);
    static std::u16string GenerateGlobalConstant(const NodeReference& reference, std::u16string_view newName);
    static std::optional<std::u16string> GenerateFunction(const NodeReference& reference, std::u16string_view newName,
                                                          bool isMethod = false);
    static std::u16string GenerateTypeName(const NodeReference& reference, std::u16string_view newName);

    /// A function, constant or member name inside a string literal.
    static std::u16string ReplaceFQNName(const syntax::ast::StringLiteral& literal, std::u16string_view newName);
    /// A type name inside a string literal ("A\B" or "A\B::m").
    static std::u16string ReplaceTypeName(const syntax::ast::StringLiteral& literal, std::u16string_view newName);
    /// The occurrence inside a use statement: the used name or its alias; any
    /// other span is an invalid-operation error.
    static std::u16string ReplaceSimpleUse(const NodeReference& reference, const syntax::ast::SimpleUse& item,
                                           std::u16string_view newName);
    /// The name as text, with a leading "\" when fully qualified.
    static std::u16string ToString(const syntax::QualifiedName& name);

    /// ASCII letters, digits, "_" and every character from U+0080, not
    /// starting with a digit.
    static bool IsIdentifier(std::u16string_view name) noexcept;
    /// The methods PHP calls implicitly ("__construct", "__get" ...), in any letter case.
    static bool IsMagicMethodName(std::u16string_view name) noexcept;
};

} // namespace quorvale::php::refactoring
