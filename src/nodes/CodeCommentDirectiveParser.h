// Recognises the directives of line comments.
#pragma once

#include "nodes/CodeCommentDirective.h"
#include "text/SplitStringExtension.h"

#include <string_view>

namespace quorvale::php::nodes {

class CodeCommentDirectiveParser {
public:
    CodeCommentDirectiveParser() = delete;

    struct DirectiveDef {
        std::u16string_view Prefix;
        quorvale::text::StringComparison Comparison;
        int32_t Kind;
        /// The prefix must stand as a whole word, not only start the text.
        bool WholeWord;
    };

    /// Tries the table in order on the comment's text without its leading
    /// "/", "#", blanks and tabs; fewer than 4 remaining characters are no
    /// directive.
    static bool TryParser(std::u16string_view commentText, syntax::Span commentSpan, CodeCommentDirective& directive);
};

} // namespace quorvale::php::nodes
