// The base of the composers that must know where the output stands: the
// output line and the width of the white space written since the last break.
#pragma once

#include "formatter/WrapperComposer.h"

#include <cstdint>

namespace quorvale::php::formatter {

class IndentCountingComposer : public WrapperComposer {
public:
    IndentCountingComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                           int32_t tabSize)
        : WrapperComposer(context, inner, whiteSpace), tabSize_(tabSize) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

protected:
    int32_t Column() const noexcept { return column_; }
    int32_t Line() const noexcept { return line_; }
    int32_t TabSize() const noexcept { return tabSize_; }
    /// Spaces and tabs up to the first other character, a tab as TabSize columns.
    int32_t LeadingWidth(std::u16string_view text) const noexcept;

private:
    void CountNextColumnAndLine(std::u16string_view text) noexcept;

    int32_t tabSize_;
    int32_t column_ = 0;
    int32_t line_ = 0;
};

} // namespace quorvale::php::formatter
