/*
 * Pins down the full set of tokens against one table of literal codes, names, spellings and
 * categories. One test walks the table and compares each row with what ToString,
 * SyntaxFacts::GetTokenText and TokensExtension::GetTokenCategory give for that code. The other
 * tests add what the walk doesn't look at: gaps in the numbering, codes without a name, and
 * spellings with something unusual about them. A token without a fixed spelling is expected to
 * make GetTokenText throw, and TextFailure turns that throw into a value that can be compared. The
 * tests share nothing but the constant table, so their order doesn't matter.
 */
#include "syntax/SyntaxFacts.h"
#include "syntax/TokensExtension.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using namespace quorvale::php::syntax;
using C = TokenCategory;

// One row holds the expected answers for a single code, written as literals so that a renumbered
// or renamed enumerator shows up as a failure. There are two category columns because eight tokens
// change category inside an interpolated string: the dollar sign, both square brackets, both
// braces, the object operator, T_STRING and T_VARIABLE. Spelling and category are independent:
// T_MATCH has a spelling but is Unknown, while T_LNUMBER has no spelling but is a Number.
struct TokenRow {
    // Named single-character tokens up to 126 use their character code, such as 59 for the
    // semicolon. The ampersand and the backslash are exceptions: their tokens are 400, 401 and
    // 393, so codes 38 and 92 stay unnamed.
    int32_t code;
    const char* name;
    const char16_t* text; // null: no fixed spelling
    TokenCategory outside;
    // The halves of a pair may differ here: inside a string the left brace is String, but the
    // right brace is StringCode.
    TokenCategory inString;
};

// Every named token: code, name, spelling, category outside and inside an interpolated string.
const TokenRow TokenTable[] = {
    {0, "END", nullptr, C::Unknown, C::Unknown},
    {33, "T_EXCLAM", u"!", C::Operator, C::Operator},
    {34, "T_DOUBLE_QUOTES", u"\"", C::String, C::String},
    {36, "T_DOLLAR", u"$", C::Operator, C::StringCode},
    {37, "T_PERCENT", u"%", C::Operator, C::Operator},
    {39, "T_SINGLE_QUOTES", u"'", C::Unknown, C::Unknown},
    {40, "T_LPAREN", u"(", C::Delimiter, C::Delimiter},
    {41, "T_RPAREN", u")", C::Delimiter, C::Delimiter},
    {42, "T_MUL", u"*", C::Operator, C::Operator},
    {43, "T_PLUS", u"+", C::Operator, C::Operator},
    {44, "T_COMMA", u",", C::Delimiter, C::Delimiter},
    {45, "T_MINUS", u"-", C::Operator, C::Operator},
    {46, "T_DOT", u".", C::Operator, C::Operator},
    {47, "T_SLASH", u"/", C::Operator, C::Operator},
    {58, "T_COLON", u":", C::Operator, C::Operator},
    {59, "T_SEMI", u";", C::Delimiter, C::Delimiter},
    {60, "T_LT", u"<", C::Operator, C::Operator},
    {61, "T_EQ", u"=", C::Operator, C::Operator},
    {62, "T_GT", u">", C::Operator, C::Operator},
    {63, "T_QUESTION", u"?", C::Operator, C::Operator},
    {64, "T_AT", u"@", C::Operator, C::Operator},
    {91, "T_LBRACKET", u"[", C::Delimiter, C::String},
    {93, "T_RBRACKET", u"]", C::Delimiter, C::String},
    {94, "T_CARET", u"^", C::Operator, C::Operator},
    {96, "T_BACKQUOTE", u"`", C::String, C::String},
    {123, "T_LBRACE", u"{", C::Delimiter, C::String},
    {124, "T_PIPE", u"|", C::Operator, C::Operator},
    {125, "T_RBRACE", u"}", C::Delimiter, C::StringCode},
    {126, "T_TILDE", u"~", C::Operator, C::Operator},
    {128, "PREC_ARROW_FUNCTION", nullptr, C::Unknown, C::Unknown},
    {181, "T_NOELSE", nullptr, C::Unknown, C::Unknown},
    {191, "T_PUBLIC_SET", u"public(set)", C::Unknown, C::Unknown},
    {192, "T_PROTECTED_SET", u"protected(set)", C::Unknown, C::Unknown},
    {193, "T_PRIVATE_SET", u"private(set)", C::Unknown, C::Unknown},
    {257, "T_ERROR", nullptr, C::Unknown, C::Unknown},
    {258, "T_REQUIRE_ONCE", u"require_once", C::Keyword, C::Keyword},
    {259, "T_REQUIRE", u"require", C::Keyword, C::Keyword},
    {260, "T_EVAL", u"eval", C::Keyword, C::Keyword},
    {261, "T_INCLUDE_ONCE", u"include_once", C::Keyword, C::Keyword},
    {262, "T_INCLUDE", u"include", C::Keyword, C::Keyword},
    {263, "T_LOGICAL_OR", u"or", C::Keyword, C::Keyword},
    {264, "T_LOGICAL_XOR", u"xor", C::Keyword, C::Keyword},
    {265, "T_LOGICAL_AND", u"and", C::Keyword, C::Keyword},
    {266, "T_PRINT", u"print", C::Keyword, C::Keyword},
    {267, "T_YIELD", u"yield", C::Keyword, C::Keyword},
    {268, "T_DOUBLE_ARROW", u"=>", C::Operator, C::Operator},
    {269, "T_YIELD_FROM", u"yield from", C::Unknown, C::Unknown},
    {270, "T_PLUS_EQUAL", u"+=", C::Operator, C::Operator},
    {271, "T_MINUS_EQUAL", u"-=", C::Operator, C::Operator},
    {272, "T_SL_EQUAL", u"<<=", C::Operator, C::Operator},
    {273, "T_XOR_EQUAL", u"^=", C::Operator, C::Operator},
    {274, "T_OR_EQUAL", u"|=", C::Operator, C::Operator},
    {275, "T_AND_EQUAL", u"&=", C::Operator, C::Operator},
    {276, "T_MOD_EQUAL", u"%=", C::Operator, C::Operator},
    {277, "T_CONCAT_EQUAL", u".=", C::Operator, C::Operator},
    {278, "T_DIV_EQUAL", u"/=", C::Operator, C::Operator},
    {279, "T_MUL_EQUAL", u"*=", C::Operator, C::Operator},
    {280, "T_SR_EQUAL", u">>=", C::Operator, C::Operator},
    {281, "T_POW_EQUAL", u"**=", C::Operator, C::Operator},
    {282, "T_COALESCE_EQUAL", u"?\?=", C::Operator, C::Operator},
    {283, "T_COALESCE", u"??", C::Operator, C::Operator},
    {284, "T_BOOLEAN_OR", u"||", C::Operator, C::Operator},
    {285, "T_BOOLEAN_AND", u"&&", C::Operator, C::Operator},
    {286, "T_IS_NOT_IDENTICAL", u"!==", C::Operator, C::Operator},
    {287, "T_IS_IDENTICAL", u"===", C::Operator, C::Operator},
    {288, "T_IS_NOT_EQUAL", u"!=", C::Operator, C::Operator},
    {289, "T_IS_EQUAL", u"==", C::Operator, C::Operator},
    {290, "T_SPACESHIP", u"<=>", C::Operator, C::Operator},
    {291, "T_IS_SMALLER_OR_EQUAL", u"<=", C::Operator, C::Operator},
    {292, "T_IS_GREATER_OR_EQUAL", u">=", C::Operator, C::Operator},
    {293, "T_SL", u"<<", C::Operator, C::Operator},
    {294, "T_SR", u">>", C::Operator, C::Operator},
    {295, "T_INSTANCEOF", u"instanceof", C::Keyword, C::Keyword},
    {296, "T_BOOL_CAST", u"(bool)", C::Operator, C::Operator},
    {297, "T_OBJECT_CAST", u"(object)", C::Operator, C::Operator},
    {298, "T_ARRAY_CAST", u"(array)", C::Operator, C::Operator},
    {299, "T_STRING_CAST", u"(string)", C::Operator, C::Operator},
    {300, "T_DOUBLE_CAST", u"(float)", C::Operator, C::Operator},
    {301, "T_INT_CAST", u"(int)", C::Operator, C::Operator},
    {302, "T_DEC", nullptr, C::Operator, C::Operator},
    {303, "T_INC", nullptr, C::Operator, C::Operator},
    {304, "T_UNSET_CAST", u"(unset)", C::Operator, C::Operator},
    {305, "T_POW", u"**", C::Operator, C::Operator},
    {306, "T_NEW", u"new", C::Keyword, C::Keyword},
    {307, "T_CLONE", u"clone", C::Keyword, C::Keyword},
    {308, "T_ELSEIF", u"elseif", C::Keyword, C::Keyword},
    {309, "T_ELSE", u"else", C::Keyword, C::Keyword},
    {310, "T_ENDIF", u"endif", C::Keyword, C::Keyword},
    {311, "T_PUBLIC", u"public", C::Keyword, C::Keyword},
    {312, "T_DNUMBER", nullptr, C::Number, C::Number},
    {313, "T_PRIVATE", u"private", C::Keyword, C::Keyword},
    {314, "T_FINAL", u"final", C::Keyword, C::Keyword},
    {315, "T_ABSTRACT", u"abstract", C::Keyword, C::Keyword},
    {316, "T_ENCAPSED_AND_WHITESPACE", nullptr, C::String, C::String},
    {317, "T_LNUMBER", nullptr, C::Number, C::Number},
    {318, "T_STRING_VARNAME", nullptr, C::Identifier, C::Identifier},
    {319, "T_STRING", nullptr, C::Identifier, C::String},
    {320, "T_VARIABLE", nullptr, C::Variable, C::StringCode},
    {321, "T_INLINE_HTML", nullptr, C::Html, C::Html},
    {322, "T_IF", u"if", C::Keyword, C::Keyword},
    {323, "T_CONSTANT_ENCAPSED_STRING", nullptr, C::String, C::String},
    {324, "T_ECHO", u"echo", C::Keyword, C::Keyword},
    {325, "T_NUM_STRING", nullptr, C::String, C::String},
    {326, "T_EXIT", u"exit", C::Keyword, C::Keyword},
    {327, "T_ENDWHILE", u"endwhile", C::Keyword, C::Keyword},
    {328, "T_FOR", u"for", C::Keyword, C::Keyword},
    {329, "T_DO", u"do", C::Keyword, C::Keyword},
    {330, "T_WHILE", u"while", C::Keyword, C::Keyword},
    {331, "T_ENDFOREACH", u"endforeach", C::Keyword, C::Keyword},
    {332, "T_DECLARE", u"declare", C::Unknown, C::Unknown},
    {333, "T_ENDFOR", u"endfor", C::Keyword, C::Keyword},
    {334, "T_FOREACH", u"foreach", C::Keyword, C::Keyword},
    {335, "T_SWITCH", u"switch", C::Keyword, C::Keyword},
    {336, "T_ENDSWITCH", u"endswitch", C::Keyword, C::Keyword},
    {337, "T_ENDDECLARE", u"enddeclare", C::Unknown, C::Unknown},
    {338, "T_AS", u"as", C::Keyword, C::Keyword},
    {339, "T_BREAK", u"break", C::Keyword, C::Keyword},
    {340, "T_CONTINUE", u"continue", C::Keyword, C::Keyword},
    {341, "T_CASE", u"case", C::Keyword, C::Keyword},
    {342, "T_DEFAULT", u"default", C::Keyword, C::Keyword},
    {343, "T_FN", u"fn", C::Keyword, C::Keyword},
    {344, "T_CONST", u"const", C::Keyword, C::Keyword},
    {345, "T_GOTO", u"goto", C::Keyword, C::Keyword},
    {346, "T_FUNCTION", u"function", C::Keyword, C::Keyword},
    {347, "T_CATCH", u"catch", C::Keyword, C::Keyword},
    {348, "T_RETURN", u"return", C::Keyword, C::Keyword},
    {349, "T_TRY", u"try", C::Keyword, C::Keyword},
    {350, "T_USE", u"use", C::Keyword, C::Keyword},
    {351, "T_FINALLY", u"finally", C::Keyword, C::Keyword},
    {352, "T_THROW", u"throw", C::Keyword, C::Keyword},
    {353, "T_STATIC", u"static", C::Keyword, C::Keyword},
    {354, "T_INSTEADOF", u"insteadof", C::Keyword, C::Keyword},
    {355, "T_GLOBAL", u"global", C::Keyword, C::Keyword},
    {356, "T_VAR", u"var", C::Keyword, C::Keyword},
    {357, "T_PROTECTED", u"protected", C::Keyword, C::Keyword},
    {358, "T_ISSET", u"isset", C::Keyword, C::Keyword},
    {359, "T_EMPTY", u"empty", C::Keyword, C::Keyword},
    {360, "T_UNSET", u"unset", C::Keyword, C::Keyword},
    {361, "T_CLASS", u"class", C::Keyword, C::Keyword},
    {362, "T_TRAIT", u"trait", C::Keyword, C::Keyword},
    {363, "T_HALT_COMPILER", u"__halt_compiler", C::Unknown, C::Unknown},
    {364, "T_EXTENDS", u"extends", C::Keyword, C::Keyword},
    {365, "T_IMPLEMENTS", u"implements", C::Keyword, C::Keyword},
    {366, "T_INTERFACE", u"interface", C::Keyword, C::Keyword},
    {367, "T_LIST", u"list", C::Keyword, C::Keyword},
    {368, "T_ARRAY", u"array", C::Keyword, C::Keyword},
    {369, "T_OBJECT_OPERATOR", u"->", C::Operator, C::StringCode},
    {370, "T_LINE", u"__LINE__", C::Keyword, C::Keyword},
    {371, "T_FILE", u"__FILE__", C::Keyword, C::Keyword},
    {372, "T_CALLABLE", u"callable", C::Keyword, C::Keyword},
    {373, "T_CLASS_C", u"__CLASS__", C::Keyword, C::Keyword},
    {374, "T_TRAIT_C", u"__TRAIT__", C::Keyword, C::Keyword},
    {375, "T_DIR", u"__DIR__", C::Keyword, C::Keyword},
    {376, "T_FUNC_C", u"__FUNCTION__", C::Keyword, C::Keyword},
    {377, "T_COMMENT", nullptr, C::Comment, C::Comment},
    {378, "T_METHOD_C", u"__METHOD__", C::Keyword, C::Keyword},
    {379, "T_OPEN_TAG", u"<?php", C::ScriptTags, C::ScriptTags},
    {380, "T_OPEN_TAG_WITH_ECHO", u"<?=", C::ScriptTags, C::ScriptTags},
    {381, "T_DOC_COMMENT", nullptr, C::Comment, C::Comment},
    {382, "T_WHITESPACE", nullptr, C::WhiteSpace, C::WhiteSpace},
    {383, "T_START_HEREDOC", nullptr, C::String, C::String},
    {384, "T_CLOSE_TAG", u"?>", C::ScriptTags, C::ScriptTags},
    {385, "T_DOLLAR_OPEN_CURLY_BRACES", u"${", C::StringCode, C::StringCode},
    {386, "T_CURLY_OPEN", u"{$", C::StringCode, C::StringCode},
    {387, "T_END_HEREDOC", nullptr, C::String, C::String},
    {388, "T_ENUM", u"enum", C::Keyword, C::Keyword},
    {389, "T_PROPERTY_C", u"__PROPERTY__", C::Unknown, C::Unknown},
    {390, "T_DOUBLE_COLON", u"::", C::Operator, C::Operator},
    {391, "T_NAMESPACE", u"namespace", C::Keyword, C::Keyword},
    {392, "T_NS_C", u"__NAMESPACE__", C::Unknown, C::Unknown},
    {393, "T_NS_SEPARATOR", u"\\", C::Delimiter, C::Delimiter},
    {394, "T_ELLIPSIS", u"...", C::Operator, C::Operator},
    {395, "T_MATCH", u"match", C::Unknown, C::Unknown},
    {396, "T_NULLSAFE_OBJECT_OPERATOR", u"?->", C::Unknown, C::Unknown},
    {397, "T_ATTRIBUTE", u"#[", C::Delimiter, C::Delimiter},
    {398, "T_READONLY", u"readonly", C::Keyword, C::Keyword},
    {399, "T_PIPE_OPERATOR", u"|>", C::Unknown, C::Unknown},
    {400, "T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG", u"&", C::Operator, C::Operator},
    {401, "T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG", u"&", C::Operator, C::Operator},
    {402, "T_VOID_CAST", u"(void)", C::Operator, C::Operator},
};

// Calls GetTokenText for its failure alone and returns the exception's message, or nullopt when
// the call succeeds. Tests compare the result directly with the expected message. An empty
// optional never equals a string, so a token that unexpectedly has a spelling fails the
// comparison.
std::optional<std::string> TextFailure(Tokens token) {
    try {
        // The returned spelling is dropped, as only the throw matters. An exception that isn't an
        // ArgumentException passes through and fails the calling test.
        SyntaxFacts::GetTokenText(token);
    } catch (const quorvale::ArgumentException& e) {
        // The message is copied because what() points to memory tied to the exception object,
        // which is gone once the handler ends.
        return std::string(e.what());
    }
    return std::nullopt;
}

// Takes each row's code, casts it to a token and checks all the answers for it. Starting from the
// number rather than the enumerator also proves that the number maps to the expected name.
TEST(TokensTest, WholeTableOfNamedTokens) {
    // 34 rows lie below 257 and 146 rows run from 257 to 402, which makes 180. A row lost or added
    // by accident stops the test here, before the loop.
    ASSERT_EQ(std::size(TokenTable), 180u);
    for (const auto& row : TokenTable) {
        // Failures in the loop all come from the same few lines, so the trace adds the token's
        // name to tell the rows apart.
        SCOPED_TRACE(row.name);
        auto token = static_cast<Tokens>(row.code);
        EXPECT_EQ(ToString(token), row.name);
        // The two branches exclude each other: a token either has exactly the listed spelling or
        // must throw.
        if (row.text != nullptr) {
            EXPECT_EQ(SyntaxFacts::GetTokenText(token), std::u16string_view(row.text));
        } else {
            // The message has to name the token, not its number: T_VARIABLE gives
            // GetTokenText(T_VARIABLE), although its code is 320.
            EXPECT_EQ(TextFailure(token), "GetTokenText(" + std::string(row.name) + ")");
        }
        // The flag picks the column. For T_VARIABLE, false must give Variable and true must give
        // StringCode.
        EXPECT_EQ(TokensExtension::GetTokenCategory(token, false), row.outside);
        EXPECT_EQ(TokensExtension::GetTokenCategory(token, true), row.inString);
    }
}

// Looks for gaps in the long run of codes and then ties three enumerators to their numbers without
// going through the table.
TEST(TokensTest, NamedCodesAreDenseFrom257To402) {
    // A set merges duplicate codes silently, so a code listed twice isn't reported here; what
    // shows is a code that is absent.
    std::set<int32_t> codes;
    for (const auto& row : TokenTable)
        codes.insert(row.code);
    // Both ends are included, which gives 146 lookups. A new token at 403 would need a row in the
    // table, a higher bound here, a row total of 181, and the removal of 403 from the list of
    // unnamed codes below.
    for (int32_t code = 257; code <= 402; ++code)
        EXPECT_TRUE(codes.count(code)) << code;
    // These compare the enumerators themselves, whereas the rows hold plain numbers. They cover a
    // character code, the start of the long run and zero.
    EXPECT_EQ(static_cast<int32_t>(Tokens::T_SEMI), 59);
    EXPECT_EQ(static_cast<int32_t>(Tokens::T_ERROR), 257);
    EXPECT_EQ(static_cast<int32_t>(Tokens::END), 0);
}

// An unnamed code is still accepted by each function: ToString falls back to the decimal number,
// the category is Unknown, and GetTokenText throws. The list includes the neighbours of named
// codes, such as 127 and 129 around 128, and 256 and 403 around the long run, so an off-by-one
// range shows up.
TEST(TokensTest, UnnamedCodes) {
    // Characters the lexer may return without a name, and codes outside the table.
    for (int32_t code : {35, 38, 48, 57, 65, 92, 95, 97, 127, 129, 200, 256, 403, -1}) {
        SCOPED_TRACE(code);
        auto token = static_cast<Tokens>(code);
        // The sign is kept, so -1 becomes the text "-1".
        EXPECT_EQ(ToString(token), std::to_string(code));
        // The message uses the same fallback as ToString: code 35 gives GetTokenText(35).
        EXPECT_EQ(TextFailure(token), "GetTokenText(" + std::to_string(code) + ")");
        // Both values of the flag are tried, because being inside a string must not give an
        // unnamed code a category.
        EXPECT_EQ(TokensExtension::GetTokenCategory(token, false), C::Unknown);
        EXPECT_EQ(TokensExtension::GetTokenCategory(token, true), C::Unknown);
    }
}

// Names a few unusual spellings through their enumerators, so that these cases stay readable apart
// from the table.
TEST(TokensTest, SpellingEdgeCases) {
    // Two tokens share this spelling, so the text alone can't be mapped back to a single token.
    EXPECT_EQ(SyntaxFacts::GetTokenText(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG), u"&");
    EXPECT_EQ(SyntaxFacts::GetTokenText(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG), u"&");
    // The spelling contains a space, so a spelling isn't necessarily one word.
    EXPECT_EQ(SyntaxFacts::GetTokenText(Tokens::T_YIELD_FROM), u"yield from");
    // A number's text differs from one use to the next, so there is no fixed spelling to return.
    EXPECT_EQ(TextFailure(Tokens::T_LNUMBER), "GetTokenText(T_LNUMBER)");
    // T_INC is in the Operator category and yet has no spelling, so callers can't rely on
    // operators having one.
    EXPECT_EQ(TextFailure(Tokens::T_INC), "GetTokenText(T_INC)");
}

} // namespace
