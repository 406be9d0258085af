// The start conditions of the lexer.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax {

/// The lexer's start conditions. Token classification needs them before and
/// apart from the lexer itself, so they live at namespace level; the lexer
/// refers to this type as its own `LexicalStates`.
enum class LexicalStates : int32_t {
    INITIAL = 0,                 // text outside PHP tags
    ST_IN_SCRIPTING = 1,         // PHP code
    ST_DOUBLE_QUOTES = 2,        // inside a double-quoted string
    ST_SINGLE_QUOTES = 3,        // inside a single-quoted string
    ST_BACKQUOTE = 4,            // inside a backquoted (shell) string
    ST_HEREDOC = 5,              // inside a heredoc body
    ST_NEWDOC = 6,               // never entered
    ST_LOOKING_FOR_PROPERTY = 7, // after "->" or "?->"
    ST_LOOKING_FOR_VARNAME = 8,  // after "${" inside a string
    ST_DOC_COMMENT = 9,          // inside "/**" ... "*/"
    ST_COMMENT = 10,             // inside "/*" ... "*/"
    ST_ONE_LINE_COMMENT = 11,    // after "#" or "//"
    ST_VAR_OFFSET = 12,          // inside square brackets after a variable in a string
    ST_END_HEREDOC = 13,         // at the closing label of a heredoc or nowdoc
    ST_NOWDOC = 14,              // inside a nowdoc body
    ST_HALT_COMPILER1 = 15,      // after "__halt_compiler", before "("
    ST_HALT_COMPILER2 = 16,      // before ")"
    ST_HALT_COMPILER3 = 17,      // before ";"
    ST_IN_STRING = 18,           // at an interpolation inside a double-quoted string
    ST_IN_SHELL = 19,            // at an interpolation inside a backquoted string
    ST_IN_HEREDOC = 20,          // at an interpolation inside a heredoc
};

} // namespace quorvale::php::syntax
