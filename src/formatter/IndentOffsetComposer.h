// PHP code inside HTML shifted to the column of its open tag.
#pragma once

#include "formatter/IndentCountingComposer.h"
#include "formatter/helpers/RunTextBuffer.h"

#include <vector>

namespace quorvale::php::formatter {

/// The offset of a PHP block is fixed by its first indented line and then
/// added to every line of that block.
class IndentOffsetComposer final : public IndentCountingComposer {
public:
    IndentOffsetComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                         int32_t tabSize, helpers::RunTextBuffer* texts)
        : IndentCountingComposer(context, inner, whiteSpace, tabSize), texts_(texts) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    struct OpenTagInfo {
        /// The level recorded at the last "?>" when the tag was met.
        int32_t Level = 0;
        /// The indentation of the output line holding the tag.
        int32_t Column = 0;
        bool Computed = false;
        int32_t Offset = 0;
        std::u16string_view Text;
    };

    OpenTagInfo* TryGetCurrentOpenTagInfo();
    void Pass(syntax::Tokens token, std::u16string_view text, syntax::Span span);

    helpers::RunTextBuffer* texts_;
    std::vector<OpenTagInfo> tags_;
    int32_t levelAtClose_ = 0;
    bool passedAny_ = false;
    /// The indentation of the current output line, and whether nothing but
    /// blanks stands on it yet.
    int32_t lineIndent_ = 0;
    bool blanksOnly_ = true;
};

} // namespace quorvale::php::formatter
