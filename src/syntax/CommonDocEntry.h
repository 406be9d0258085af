// The entry class of the syntax model's own doc block.
#pragma once

#include "syntax/IDocEntry.h"

#include <string>

namespace quorvale::php::syntax {

class CommonDocEntry final : public php::ast::docblock::IDocEntry {
public:
    CommonDocEntry(std::u16string text, syntax::Span span) : text_(std::move(text)), span_(span) {}
    syntax::Span Span() const override { return span_; }
    std::u16string ToString() const override { return text_; }
    const IDocEntry* Next() const override { return next_; }
    const std::u16string& Text() const noexcept { return text_; }

    // Used while the block is parsed, before the entries are published.
    void SetNext(const IDocEntry* next) noexcept { next_ = next; }
    void Append(std::u16string_view line, int32_t end) {
        text_.append(u"\r\n").append(line);
        span_ = syntax::Span(span_.Start(), end - span_.Start());
    }

private:
    std::u16string text_;
    syntax::Span span_;
    const IDocEntry* next_ = nullptr;
};

} // namespace quorvale::php::syntax
