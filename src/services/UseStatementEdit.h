// The edit that imports one name into a PHP file: a use statement placed
// after the namespace, declare or open tag before the caret, or where the
// use block's own order (`InsertUseCodeAction`) puts it.
#pragma once

#include "protocol/TextEdit.h"
#include "syntax/AliasKind.h"
#include "syntax/QualifiedName.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::languageserver::projection {
class ITextProjection;
}

namespace quorvale::languageserver::utils {

class UseStatementEdit {
public:
    UseStatementEdit() = delete;

    /// Compare names with letter case (else ignoring it).
    static constexpr int32_t CaseSensitive = 4;

    /// The edit importing `name` for a caret at `position` of the buffer's
    /// text; none for a projected template (its PHP is not the document's
    /// text) or where the statement before the caret leaves no place for one.
    /// Without an open tag before the caret the edit starts a PHP block of
    /// its own at the start of the document.
    static std::optional<protocol::TextEdit> Create(const projection::ITextProjection& content,
                                                    php::codesense::parser::TokensBuffer& tokens, int32_t position,
                                                    const php::syntax::QualifiedName& name, php::syntax::AliasKind kind,
                                                    int32_t sortFlags);

    /// "use Lib\Foo;", "use function Lib\foo;", "use const Lib\FOO;".
    static std::u16string UseStatement(const php::syntax::QualifiedName& name, php::syntax::AliasKind kind);
};

} // namespace quorvale::languageserver::utils
