/*
 * Suggests a name for a class, trait, interface or enum being declared, derived from the file's
 * name. The token walk runs backwards from the caret's index to the declaring keyword, then one
 * step further to check what precedes it. The name guess turns the file name into an identifier
 * and gives an empty string when none fits, which the walk treats as a refusal.
 */
#include "codesense/compose/ComposeClassNameCompletion.h"

#include "codesense/compose/ComposeTokens.h"
#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "text/Unicode.h"
#include "types/PathUtils.h"

namespace quorvale::php::codesense::compose {

using syntax::Tokens;

bool ComposeClassNameCompletion::IsReservedTypeName(std::u16string_view name) {
    const syntax::QualifiedName qualified = syntax::QualifiedName::Parse(name, false);
    return qualified.IsReservedClassName() || qualified.IsPrimitiveTypeName() ||
           text::EqualsIgnoreAsciiCase(name, u"null") || text::EqualsIgnoreAsciiCase(name, u"true") ||
           text::EqualsIgnoreAsciiCase(name, u"false");
}

std::u16string ComposeClassNameCompletion::GuessClassName(std::u16string_view fileName) {
    const std::u16string_view base = controlflow::PathUtils::GetFileNameWithoutExtension(fileName);
    if (base.empty() || base.find(u':') != std::u16string_view::npos || text::EqualsIgnoreAsciiCase(base, u"index") ||
        text::EqualsIgnoreAsciiCase(base, u"default") || text::EqualsIgnoreAsciiCase(base, u"untitled"))
        return {};
    // Indexing the first character relies on the empty check above.
    std::u16string name(base);
    name[0] = text::ToUpperSimple(name[0]);
    for (char16_t& c : name)
        if (c == u' ' || c == u'-' || c == u'.' || c == u'~' || c == u'#')
            c = u'_';
    // Pairs collapse in a single pass, so longer runs shrink without vanishing: "foo - bar"
    // becomes "Foo___bar", then "Foo__bar".
    std::u16string joined;
    joined.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        joined.push_back(name[i]);
        if (name[i] == u'_' && i + 1 < name.size() && name[i + 1] == u'_')
            ++i; // one "__" becomes "_", as a left-to-right replace does
    }
    // A file name may be anything; a class name must lex as one plain name
    // and be no type PHP reserves.
    if (!ComposeTokens::IsPlainName(joined) || IsReservedTypeName(joined))
        return {};
    return joined;
}

bool ComposeClassNameCompletion::TryCompose(parser::TokensBuffer& tokens, int32_t index, std::u16string_view fileName,
                                            std::u16string& text) {
    text.clear();
    bool spaced = false;
    bool made = false;
    for (int32_t i = index;; --i) {
        const parser::TokenInfo token = tokens[i];
        switch (token.Token) {
        case Tokens::T_WHITESPACE:
            spaced = true;
            break;
        case Tokens::T_CLASS:
        case Tokens::T_TRAIT:
        case Tokens::T_INTERFACE:
        case Tokens::T_ENUM: {
            // Whitespace must separate the keyword from the caret, or the inserted name would run
            // into it.
            if (!spaced)
                return false;
            std::u16string name = GuessClassName(fileName);
            if (name.empty())
                return false;
            // The name is only provisional here; the walk goes on, since the token before the
            // keyword decides.
            text = std::move(name);
            made = true;
            break;
        }
        // Tokens that may precede a declaration end the walk; reaching one before any keyword
        // yields false.
        case Tokens::T_SEMI:
        case Tokens::T_RBRACKET:
        case Tokens::T_FINAL:
        case Tokens::T_ABSTRACT:
        case Tokens::T_COMMENT:
        case Tokens::T_DOC_COMMENT:
        case Tokens::T_OPEN_TAG:
            if (!made)
                text.clear();
            return made;
        // In `new class ` or `Foo::class ` the walk meets `new` or `::` here, and the name already
        // guessed is discarded.
        default:
            text.clear();
            return false;
        }
    }
}

} // namespace quorvale::php::codesense::compose
