/*
 * Maps words to PHP keyword token codes and tells whether a code belongs to such a word. Both
 * lookups draw on one constant table: TryGetKeyword scans its texts, while IsKeywordCode tests a
 * bit set built from its codes on first use. A word added to the table therefore reaches both
 * lookups.
 */
#include "formatter/helpers/TokenFacts.h"

#include "text/Unicode.h"

#include <array>
#include <bitset>

namespace quorvale::php::formatter::helpers {

using syntax::Tokens;

namespace {

// Text views a string literal, which lives as long as the program, so entries own nothing.
struct Entry {
    std::u16string_view Text;
    Tokens Token;
};

// KeywordCount must equal the number of rows. Too many rows fail to compile, but too few leave
// value-initialized entries with an empty text and code 0, and CodeSet would then report code 0 as
// a keyword. Row order does not affect any result because the words are distinct.
constexpr std::array<Entry, TokenFacts::KeywordCount> Table{{
    {u"include", Tokens::T_INCLUDE},
    {u"include_once", Tokens::T_INCLUDE_ONCE},
    {u"eval", Tokens::T_EVAL},
    {u"require", Tokens::T_REQUIRE},
    {u"require_once", Tokens::T_REQUIRE_ONCE},
    {u"or", Tokens::T_LOGICAL_OR},
    {u"xor", Tokens::T_LOGICAL_XOR},
    {u"and", Tokens::T_LOGICAL_AND},
    {u"instanceof", Tokens::T_INSTANCEOF},
    {u"new", Tokens::T_NEW},
    {u"clone", Tokens::T_CLONE},
    {u"exit", Tokens::T_EXIT},
    {u"if", Tokens::T_IF},
    {u"elseif", Tokens::T_ELSEIF},
    {u"else", Tokens::T_ELSE},
    {u"endif", Tokens::T_ENDIF},
    {u"echo", Tokens::T_ECHO},
    {u"print", Tokens::T_PRINT},
    {u"do", Tokens::T_DO},
    {u"while", Tokens::T_WHILE},
    {u"endwhile", Tokens::T_ENDWHILE},
    {u"for", Tokens::T_FOR},
    {u"endfor", Tokens::T_ENDFOR},
    {u"foreach", Tokens::T_FOREACH},
    {u"endforeach", Tokens::T_ENDFOREACH},
    {u"declare", Tokens::T_DECLARE},
    {u"enddeclare", Tokens::T_ENDDECLARE},
    {u"as", Tokens::T_AS},
    {u"try", Tokens::T_TRY},
    {u"catch", Tokens::T_CATCH},
    {u"finally", Tokens::T_FINALLY},
    {u"throw", Tokens::T_THROW},
    {u"use", Tokens::T_USE},
    {u"insteadof", Tokens::T_INSTEADOF},
    {u"global", Tokens::T_GLOBAL},
    {u"var", Tokens::T_VAR},
    {u"unset", Tokens::T_UNSET},
    {u"isset", Tokens::T_ISSET},
    {u"empty", Tokens::T_EMPTY},
    {u"continue", Tokens::T_CONTINUE},
    {u"break", Tokens::T_BREAK},
    {u"goto", Tokens::T_GOTO},
    {u"function", Tokens::T_FUNCTION},
    {u"const", Tokens::T_CONST},
    {u"return", Tokens::T_RETURN},
    {u"yield", Tokens::T_YIELD},
    {u"switch", Tokens::T_SWITCH},
    {u"endswitch", Tokens::T_ENDSWITCH},
    {u"case", Tokens::T_CASE},
    {u"default", Tokens::T_DEFAULT},
    {u"match", Tokens::T_MATCH},
    {u"array", Tokens::T_ARRAY},
    {u"list", Tokens::T_LIST},
    {u"callable", Tokens::T_CALLABLE},
    {u"extends", Tokens::T_EXTENDS},
    {u"implements", Tokens::T_IMPLEMENTS},
    {u"namespace", Tokens::T_NAMESPACE},
    {u"trait", Tokens::T_TRAIT},
    {u"interface", Tokens::T_INTERFACE},
    {u"enum", Tokens::T_ENUM},
    {u"class", Tokens::T_CLASS},
    {u"__class__", Tokens::T_CLASS_C},
    {u"__trait__", Tokens::T_TRAIT_C},
    {u"__function__", Tokens::T_FUNC_C},
    {u"__method__", Tokens::T_METHOD_C},
    {u"__property__", Tokens::T_PROPERTY_C},
    {u"__line__", Tokens::T_LINE},
    {u"__file__", Tokens::T_FILE},
    {u"__dir__", Tokens::T_DIR},
    {u"__namespace__", Tokens::T_NS_C},
    {u"static", Tokens::T_STATIC},
    {u"abstract", Tokens::T_ABSTRACT},
    {u"final", Tokens::T_FINAL},
    {u"private", Tokens::T_PRIVATE},
    {u"protected", Tokens::T_PROTECTED},
    {u"public", Tokens::T_PUBLIC},
    {u"readonly", Tokens::T_READONLY},
}};

// Each table code must stay below this bound. bitset::set throws for a larger position, and since
// IsKeywordCode is noexcept, that would end the program.
constexpr std::size_t MaxCode = 512;

const std::bitset<MaxCode>& CodeSet() {
    // Built once, on the first call; the language makes initialization of a local static
    // thread-safe, so concurrent first callers need no lock.
    static const std::bitset<MaxCode> set = [] {
        std::bitset<MaxCode> bits;
        for (const Entry& entry : Table)
            bits.set(static_cast<std::size_t>(entry.Token));
        return bits;
    }();
    return set;
}

} // namespace

// Leaves token untouched when it returns false, so callers must test the result before using it.
bool TokenFacts::TryGetKeyword(std::u16string_view text, Tokens& token) noexcept {
    // Keywords are 2 to 15 ASCII letters; the length test rejects most names.
    if (text.size() < 2 || text.size() > 15)
        return false;
    // Comparing lengths first limits the case-insensitive comparison to few rows: "ForEach" has 7
    // characters, so it is compared with words like "declare" and "foreach" and yields T_FOREACH.
    // The longest word now is "__namespace__" with 13; one longer than 15 would also need the test
    // above raised.
    for (const Entry& entry : Table)
        if (entry.Text.size() == text.size() && text::EqualsIgnoreAsciiCase(text, entry.Text)) {
            token = entry.Token;
            return true;
        }
    return false;
}

bool TokenFacts::IsKeywordCode(Tokens token) noexcept {
    auto code = static_cast<std::size_t>(token);
    // The bound is checked first because bitset::test throws for a position outside the set; a
    // code beyond it is simply not a keyword.
    return code < MaxCode && CodeSet().test(code);
}

} // namespace quorvale::php::formatter::helpers
