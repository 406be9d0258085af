/*
 * Keeps one compile-time table that ties each named token code to its name and its fixed spelling,
 * and answers lookups in both directions. From code to entry, a second array indexed by the code
 * gives the position in the table, so no search is needed; turning a token into text goes this way
 * and falls back to the number when there is no entry. From name to code, the table itself is
 * scanned. Both arrays are constants that are ready before any run-time initialisation and never
 * change, so lookups need no lock and no set-up call.
 */
#include "syntax/Tokens.h"
#include "syntax/TokenTable.h"

#include <array>

namespace quorvale::php::syntax {
namespace detail {
namespace {

// Ordered by code; the spellings are the lower-case canonical forms.
constexpr TokenEntry Entries[] = {
    {Tokens::END, "END", nullptr},
    {Tokens::T_EXCLAM, "T_EXCLAM", u"!"},
    {Tokens::T_DOUBLE_QUOTES, "T_DOUBLE_QUOTES", u"\""},
    {Tokens::T_DOLLAR, "T_DOLLAR", u"$"},
    {Tokens::T_PERCENT, "T_PERCENT", u"%"},
    {Tokens::T_SINGLE_QUOTES, "T_SINGLE_QUOTES", u"'"},
    {Tokens::T_LPAREN, "T_LPAREN", u"("},
    {Tokens::T_RPAREN, "T_RPAREN", u")"},
    {Tokens::T_MUL, "T_MUL", u"*"},
    {Tokens::T_PLUS, "T_PLUS", u"+"},
    {Tokens::T_COMMA, "T_COMMA", u","},
    {Tokens::T_MINUS, "T_MINUS", u"-"},
    {Tokens::T_DOT, "T_DOT", u"."},
    {Tokens::T_SLASH, "T_SLASH", u"/"},
    {Tokens::T_COLON, "T_COLON", u":"},
    {Tokens::T_SEMI, "T_SEMI", u";"},
    {Tokens::T_LT, "T_LT", u"<"},
    {Tokens::T_EQ, "T_EQ", u"="},
    {Tokens::T_GT, "T_GT", u">"},
    {Tokens::T_QUESTION, "T_QUESTION", u"?"},
    {Tokens::T_AT, "T_AT", u"@"},
    {Tokens::T_LBRACKET, "T_LBRACKET", u"["},
    {Tokens::T_RBRACKET, "T_RBRACKET", u"]"},
    {Tokens::T_CARET, "T_CARET", u"^"},
    {Tokens::T_BACKQUOTE, "T_BACKQUOTE", u"`"},
    {Tokens::T_LBRACE, "T_LBRACE", u"{"},
    {Tokens::T_PIPE, "T_PIPE", u"|"},
    {Tokens::T_RBRACE, "T_RBRACE", u"}"},
    {Tokens::T_TILDE, "T_TILDE", u"~"},
    {Tokens::PREC_ARROW_FUNCTION, "PREC_ARROW_FUNCTION", nullptr},
    {Tokens::T_NOELSE, "T_NOELSE", nullptr},
    {Tokens::T_PUBLIC_SET, "T_PUBLIC_SET", u"public(set)"},
    {Tokens::T_PROTECTED_SET, "T_PROTECTED_SET", u"protected(set)"},
    {Tokens::T_PRIVATE_SET, "T_PRIVATE_SET", u"private(set)"},
    {Tokens::T_ERROR, "T_ERROR", nullptr},
    {Tokens::T_REQUIRE_ONCE, "T_REQUIRE_ONCE", u"require_once"},
    {Tokens::T_REQUIRE, "T_REQUIRE", u"require"},
    {Tokens::T_EVAL, "T_EVAL", u"eval"},
    {Tokens::T_INCLUDE_ONCE, "T_INCLUDE_ONCE", u"include_once"},
    {Tokens::T_INCLUDE, "T_INCLUDE", u"include"},
    {Tokens::T_LOGICAL_OR, "T_LOGICAL_OR", u"or"},
    {Tokens::T_LOGICAL_XOR, "T_LOGICAL_XOR", u"xor"},
    {Tokens::T_LOGICAL_AND, "T_LOGICAL_AND", u"and"},
    {Tokens::T_PRINT, "T_PRINT", u"print"},
    {Tokens::T_YIELD, "T_YIELD", u"yield"},
    {Tokens::T_DOUBLE_ARROW, "T_DOUBLE_ARROW", u"=>"},
    {Tokens::T_YIELD_FROM, "T_YIELD_FROM", u"yield from"},
    {Tokens::T_PLUS_EQUAL, "T_PLUS_EQUAL", u"+="},
    {Tokens::T_MINUS_EQUAL, "T_MINUS_EQUAL", u"-="},
    {Tokens::T_SL_EQUAL, "T_SL_EQUAL", u"<<="},
    {Tokens::T_XOR_EQUAL, "T_XOR_EQUAL", u"^="},
    {Tokens::T_OR_EQUAL, "T_OR_EQUAL", u"|="},
    {Tokens::T_AND_EQUAL, "T_AND_EQUAL", u"&="},
    {Tokens::T_MOD_EQUAL, "T_MOD_EQUAL", u"%="},
    {Tokens::T_CONCAT_EQUAL, "T_CONCAT_EQUAL", u".="},
    {Tokens::T_DIV_EQUAL, "T_DIV_EQUAL", u"/="},
    {Tokens::T_MUL_EQUAL, "T_MUL_EQUAL", u"*="},
    {Tokens::T_SR_EQUAL, "T_SR_EQUAL", u">>="},
    {Tokens::T_POW_EQUAL, "T_POW_EQUAL", u"**="},
    {Tokens::T_COALESCE_EQUAL, "T_COALESCE_EQUAL", u"?\?="},
    {Tokens::T_COALESCE, "T_COALESCE", u"??"},
    {Tokens::T_BOOLEAN_OR, "T_BOOLEAN_OR", u"||"},
    {Tokens::T_BOOLEAN_AND, "T_BOOLEAN_AND", u"&&"},
    {Tokens::T_IS_NOT_IDENTICAL, "T_IS_NOT_IDENTICAL", u"!=="},
    {Tokens::T_IS_IDENTICAL, "T_IS_IDENTICAL", u"==="},
    {Tokens::T_IS_NOT_EQUAL, "T_IS_NOT_EQUAL", u"!="},
    {Tokens::T_IS_EQUAL, "T_IS_EQUAL", u"=="},
    {Tokens::T_SPACESHIP, "T_SPACESHIP", u"<=>"},
    {Tokens::T_IS_SMALLER_OR_EQUAL, "T_IS_SMALLER_OR_EQUAL", u"<="},
    {Tokens::T_IS_GREATER_OR_EQUAL, "T_IS_GREATER_OR_EQUAL", u">="},
    {Tokens::T_SL, "T_SL", u"<<"},
    {Tokens::T_SR, "T_SR", u">>"},
    {Tokens::T_INSTANCEOF, "T_INSTANCEOF", u"instanceof"},
    {Tokens::T_BOOL_CAST, "T_BOOL_CAST", u"(bool)"},
    {Tokens::T_OBJECT_CAST, "T_OBJECT_CAST", u"(object)"},
    {Tokens::T_ARRAY_CAST, "T_ARRAY_CAST", u"(array)"},
    {Tokens::T_STRING_CAST, "T_STRING_CAST", u"(string)"},
    {Tokens::T_DOUBLE_CAST, "T_DOUBLE_CAST", u"(float)"},
    {Tokens::T_INT_CAST, "T_INT_CAST", u"(int)"},
    {Tokens::T_DEC, "T_DEC", nullptr},
    {Tokens::T_INC, "T_INC", nullptr},
    {Tokens::T_UNSET_CAST, "T_UNSET_CAST", u"(unset)"},
    {Tokens::T_POW, "T_POW", u"**"},
    {Tokens::T_NEW, "T_NEW", u"new"},
    {Tokens::T_CLONE, "T_CLONE", u"clone"},
    {Tokens::T_ELSEIF, "T_ELSEIF", u"elseif"},
    {Tokens::T_ELSE, "T_ELSE", u"else"},
    {Tokens::T_ENDIF, "T_ENDIF", u"endif"},
    {Tokens::T_PUBLIC, "T_PUBLIC", u"public"},
    {Tokens::T_DNUMBER, "T_DNUMBER", nullptr},
    {Tokens::T_PRIVATE, "T_PRIVATE", u"private"},
    {Tokens::T_FINAL, "T_FINAL", u"final"},
    {Tokens::T_ABSTRACT, "T_ABSTRACT", u"abstract"},
    {Tokens::T_ENCAPSED_AND_WHITESPACE, "T_ENCAPSED_AND_WHITESPACE", nullptr},
    {Tokens::T_LNUMBER, "T_LNUMBER", nullptr},
    {Tokens::T_STRING_VARNAME, "T_STRING_VARNAME", nullptr},
    {Tokens::T_STRING, "T_STRING", nullptr},
    {Tokens::T_VARIABLE, "T_VARIABLE", nullptr},
    {Tokens::T_INLINE_HTML, "T_INLINE_HTML", nullptr},
    {Tokens::T_IF, "T_IF", u"if"},
    {Tokens::T_CONSTANT_ENCAPSED_STRING, "T_CONSTANT_ENCAPSED_STRING", nullptr},
    {Tokens::T_ECHO, "T_ECHO", u"echo"},
    {Tokens::T_NUM_STRING, "T_NUM_STRING", nullptr},
    {Tokens::T_EXIT, "T_EXIT", u"exit"},
    {Tokens::T_ENDWHILE, "T_ENDWHILE", u"endwhile"},
    {Tokens::T_FOR, "T_FOR", u"for"},
    {Tokens::T_DO, "T_DO", u"do"},
    {Tokens::T_WHILE, "T_WHILE", u"while"},
    {Tokens::T_ENDFOREACH, "T_ENDFOREACH", u"endforeach"},
    {Tokens::T_DECLARE, "T_DECLARE", u"declare"},
    {Tokens::T_ENDFOR, "T_ENDFOR", u"endfor"},
    {Tokens::T_FOREACH, "T_FOREACH", u"foreach"},
    {Tokens::T_SWITCH, "T_SWITCH", u"switch"},
    {Tokens::T_ENDSWITCH, "T_ENDSWITCH", u"endswitch"},
    {Tokens::T_ENDDECLARE, "T_ENDDECLARE", u"enddeclare"},
    {Tokens::T_AS, "T_AS", u"as"},
    {Tokens::T_BREAK, "T_BREAK", u"break"},
    {Tokens::T_CONTINUE, "T_CONTINUE", u"continue"},
    {Tokens::T_CASE, "T_CASE", u"case"},
    {Tokens::T_DEFAULT, "T_DEFAULT", u"default"},
    {Tokens::T_FN, "T_FN", u"fn"},
    {Tokens::T_CONST, "T_CONST", u"const"},
    {Tokens::T_GOTO, "T_GOTO", u"goto"},
    {Tokens::T_FUNCTION, "T_FUNCTION", u"function"},
    {Tokens::T_CATCH, "T_CATCH", u"catch"},
    {Tokens::T_RETURN, "T_RETURN", u"return"},
    {Tokens::T_TRY, "T_TRY", u"try"},
    {Tokens::T_USE, "T_USE", u"use"},
    {Tokens::T_FINALLY, "T_FINALLY", u"finally"},
    {Tokens::T_THROW, "T_THROW", u"throw"},
    {Tokens::T_STATIC, "T_STATIC", u"static"},
    {Tokens::T_INSTEADOF, "T_INSTEADOF", u"insteadof"},
    {Tokens::T_GLOBAL, "T_GLOBAL", u"global"},
    {Tokens::T_VAR, "T_VAR", u"var"},
    {Tokens::T_PROTECTED, "T_PROTECTED", u"protected"},
    {Tokens::T_ISSET, "T_ISSET", u"isset"},
    {Tokens::T_EMPTY, "T_EMPTY", u"empty"},
    {Tokens::T_UNSET, "T_UNSET", u"unset"},
    {Tokens::T_CLASS, "T_CLASS", u"class"},
    {Tokens::T_TRAIT, "T_TRAIT", u"trait"},
    {Tokens::T_HALT_COMPILER, "T_HALT_COMPILER", u"__halt_compiler"},
    {Tokens::T_EXTENDS, "T_EXTENDS", u"extends"},
    {Tokens::T_IMPLEMENTS, "T_IMPLEMENTS", u"implements"},
    {Tokens::T_INTERFACE, "T_INTERFACE", u"interface"},
    {Tokens::T_LIST, "T_LIST", u"list"},
    {Tokens::T_ARRAY, "T_ARRAY", u"array"},
    {Tokens::T_OBJECT_OPERATOR, "T_OBJECT_OPERATOR", u"->"},
    {Tokens::T_LINE, "T_LINE", u"__LINE__"},
    {Tokens::T_FILE, "T_FILE", u"__FILE__"},
    {Tokens::T_CALLABLE, "T_CALLABLE", u"callable"},
    {Tokens::T_CLASS_C, "T_CLASS_C", u"__CLASS__"},
    {Tokens::T_TRAIT_C, "T_TRAIT_C", u"__TRAIT__"},
    {Tokens::T_DIR, "T_DIR", u"__DIR__"},
    {Tokens::T_FUNC_C, "T_FUNC_C", u"__FUNCTION__"},
    {Tokens::T_COMMENT, "T_COMMENT", nullptr},
    {Tokens::T_METHOD_C, "T_METHOD_C", u"__METHOD__"},
    {Tokens::T_OPEN_TAG, "T_OPEN_TAG", u"<?php"},
    {Tokens::T_OPEN_TAG_WITH_ECHO, "T_OPEN_TAG_WITH_ECHO", u"<?="},
    {Tokens::T_DOC_COMMENT, "T_DOC_COMMENT", nullptr},
    {Tokens::T_WHITESPACE, "T_WHITESPACE", nullptr},
    {Tokens::T_START_HEREDOC, "T_START_HEREDOC", nullptr},
    {Tokens::T_CLOSE_TAG, "T_CLOSE_TAG", u"?>"},
    {Tokens::T_DOLLAR_OPEN_CURLY_BRACES, "T_DOLLAR_OPEN_CURLY_BRACES", u"${"},
    {Tokens::T_CURLY_OPEN, "T_CURLY_OPEN", u"{$"},
    {Tokens::T_END_HEREDOC, "T_END_HEREDOC", nullptr},
    {Tokens::T_ENUM, "T_ENUM", u"enum"},
    {Tokens::T_PROPERTY_C, "T_PROPERTY_C", u"__PROPERTY__"},
    {Tokens::T_DOUBLE_COLON, "T_DOUBLE_COLON", u"::"},
    {Tokens::T_NAMESPACE, "T_NAMESPACE", u"namespace"},
    {Tokens::T_NS_C, "T_NS_C", u"__NAMESPACE__"},
    {Tokens::T_NS_SEPARATOR, "T_NS_SEPARATOR", u"\\"},
    {Tokens::T_ELLIPSIS, "T_ELLIPSIS", u"..."},
    {Tokens::T_MATCH, "T_MATCH", u"match"},
    {Tokens::T_NULLSAFE_OBJECT_OPERATOR, "T_NULLSAFE_OBJECT_OPERATOR", u"?->"},
    {Tokens::T_ATTRIBUTE, "T_ATTRIBUTE", u"#["},
    {Tokens::T_READONLY, "T_READONLY", u"readonly"},
    {Tokens::T_PIPE_OPERATOR, "T_PIPE_OPERATOR", u"|>"},
    {Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, "T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG", u"&"},
    {Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG, "T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG", u"&"},
    {Tokens::T_VOID_CAST, "T_VOID_CAST", u"(void)"},
};

// The highest code in the table; it sets the size of the index and the upper bound of the lookup.
// When a token with a higher code is added to the entries, this constant has to move to it.
// Otherwise the index builder would write past its array, which a constant expression does not
// allow, so the build stops.
constexpr int32_t MaxCode = static_cast<int32_t>(Tokens::T_VOID_CAST);

// Index from code to entry, built at compile time (codes are dense enough).
constexpr auto Index = [] {
    // One slot per code from 0 to the highest code inclusive, hence the + 1. A slot holds a
    // position in the entry table, not a code, and 16 bits are enough for a table of this length.
    std::array<int16_t, MaxCode + 1> index{};
    // Marks every code as unnamed before the named ones are filled in. The marker must be negative
    // because 0 is a real position, that of END: with slots left at 0, each gap between the codes
    // would be reported as END.
    index.fill(-1);
    // END is entry 0 and T_EXCLAM entry 1, so the slot at the code of T_EXCLAM receives 1. The
    // position is taken from the loop, so lookups by code would work with the entries in any
    // order; the order by code matters to readers of the whole table and has to be kept by hand.
    // Each code may be listed only once: a second entry with the same code would overwrite the
    // slot, and the first could then be found by its name but not by its code.
    for (std::size_t i = 0; i < std::size(Entries); ++i)
        index[static_cast<std::size_t>(Entries[i].code)] = static_cast<int16_t>(i);
    return index;
}();

} // namespace

// The span points straight at the constant table and takes its length from the array, so nothing
// is copied, the view stays valid for the whole run, and a new entry shows up here without another
// change.
std::span<const TokenEntry> AllTokenEntries() noexcept {
    return Entries;
}

// The returned pointer refers to the constant table, so it stays valid and must not be freed. A
// found entry has a name in every case, but its text is null for tokens such as T_VARIABLE or
// T_INC, so test the text separately before using it. Spellings are not unique either: both
// ampersand tokens carry "&", so a spelling alone does not identify a token.
const TokenEntry* FindTokenEntry(Tokens token) noexcept {
    auto code = static_cast<int32_t>(token);
    // An enum variable can hold numbers that no enumerator has, so the range is tested before the
    // code is used as an index. A negative code would otherwise become a huge unsigned index in
    // the cast below.
    if (code < 0 || code > MaxCode)
        return nullptr;
    auto i = Index[static_cast<std::size_t>(code)];
    // Inside the range there can still be codes without a name, and these hold the -1 marker.
    // Position 0 is valid, so the test is for below zero, not for zero.
    return i < 0 ? nullptr : &Entries[i];
}

} // namespace detail

// Gives the enumerator's name, not its spelling: T_IF becomes "T_IF", not "if". This does not fail
// for an unnamed code, which is written as a decimal number, so a code of -1 gives "-1".
std::string ToString(Tokens token) {
    if (auto* entry = detail::FindTokenEntry(token))
        return entry->name;
    return std::to_string(static_cast<int32_t>(token));
}

// The reverse of the conversion to text, but for names only. The match is exact and respects
// letter case: "T_IF" is found, while "t_if" and the spelling "if" are not. The decimal text
// produced for an unnamed code is not read back, so "-1" gives no value, and neither does an empty
// name.
std::optional<Tokens> TryParseTokenName(std::string_view name) noexcept {
    // A linear search: callers resolve rule texts once per process, never per token.
    for (const auto& entry : detail::AllTokenEntries())
        if (name == entry.name)
            return entry.code;
    return std::nullopt;
}

} // namespace quorvale::php::syntax
