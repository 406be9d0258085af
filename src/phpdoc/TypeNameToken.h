// Token kinds of a PHPDoc type expression.
#pragma once

#include <cstdint>

namespace quorvale::php::doccomments {

enum class TypeNameToken : int32_t {
    // End of the text, and the kind of an empty token. (Not "EOF": that is a C macro.)
    Eof = 0,
    PIPE = 1,
    AMP = 2,
    COMMA = 3,
    COLON = 4,
    QUESTION = 5,
    LPAREN = 6,
    RPAREN = 7,
    LBRACE = 8,
    RBRACE = 9,
    LBRACKET = 10,
    RBRACKET = 11,
    LT = 12,
    GT = 13,
    EQ = 14,
    DOLLAR = 15,
    ELLIPSIS = 16,
    ASTERISK = 17,
    EXCLAMATION = 18,
    // A run of spaces and tabs.
    Whitespace = 19,
    // "//" up to the end of the line.
    Comment = 20,
    DoubleColon = 21,
    // A line break together with the " * " gutter of the next doc-comment line.
    DocCommentNewLine = 22,
    // A name, keyword or namespaced name.
    Identifier = 23,
    NumberLiteral = 24,
    // Quotes included.
    StringLiteral = 25,

    Union = PIPE,
    Intersection = AMP,
};

} // namespace quorvale::php::doccomments
