// The editor's import helpers: one use statement's text and the edit that
// places it, and the test that keeps an import from clashing with the file's
// own declarations.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "protocol/TextEdit.h"
#include "syntax/AliasKind.h"
#include "syntax/QualifiedName.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::languageserver::codeactions {

class CodeActionsHelper {
public:
    CodeActionsHelper() = delete;

    /// Equal texts, ignoring case.
    static bool IsTheSameName(std::u16string_view a, std::u16string_view b) noexcept;
    /// "use Lib\Foo;", "use function Lib\foo;", "use const Lib\FOO;".
    static std::u16string UseStatement(const php::syntax::QualifiedName& name, php::syntax::AliasKind kind);
    /// The edit importing `name` for a name at `position`; none for a
    /// template, without tokens, or where no statement can go.
    static std::optional<protocol::TextEdit> UseStatementEdit(const projection::ITextProjection& content,
                                                              php::codesense::parser::TokensBuffer* tokens,
                                                              int32_t position, const php::syntax::QualifiedName& name,
                                                              php::syntax::AliasKind kind, int32_t sortFlags);
    /// Whether importing `name` would clash with a declaration of `file` of
    /// the same kind and simple name in `currentNamespace` (PHP refuses such
    /// a file: "name is already in use"). Constant names keep their case.
    static bool ClashesWithFileDeclaration(const php::nodes::GlobalCodeNode* file,
                                           const std::optional<php::syntax::QualifiedName>& currentNamespace,
                                           const php::syntax::QualifiedName& name, php::syntax::AliasKind kind);
    /// Whether the file itself declares `name` (as a kind-`kind` declaration).
    static bool DeclaresName(const php::nodes::GlobalCodeNode* file, const php::syntax::QualifiedName& name,
                             php::syntax::AliasKind kind);
};

} // namespace quorvale::languageserver::codeactions
