// Block and doc comments whose continuation lines follow the comment's new column.
#pragma once

#include "formatter/IndentCountingComposer.h"
#include "formatter/helpers/RunTextBuffer.h"

#include <string>

namespace quorvale::php::formatter {

/// A comment written with stars keeps each "*" one column right of the
/// opening "/"; one without keeps its lines' shape, shifted with the comment.
class CommentComposer final : public IndentCountingComposer {
public:
    CommentComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                    int32_t tabSize, std::u16string_view sourceText, helpers::RunTextBuffer* texts)
        : IndentCountingComposer(context, inner, whiteSpace, tabSize), sourceText_(sourceText), texts_(texts) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    /// The comment's column in the source, a tab counting TabSize columns.
    int32_t SourceColumn(syntax::Span span) const;

    std::u16string_view sourceText_;
    helpers::RunTextBuffer* texts_;
    std::u16string rebuilt_;
};

} // namespace quorvale::php::formatter
