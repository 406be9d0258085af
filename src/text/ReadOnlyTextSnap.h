// A text that is only read, never edited (a file inside an archive): its
// line table, and the text kept compressed.
#pragma once

#include "text/CompressedString.h"
#include "text/ITextSnap.h"
#include "text/LineBreaks.h"

#include <memory>
#include <string>

namespace quorvale::text::snapshot {

class ReadOnlyTextSnap final : public ITextSnap {
public:
    explicit ReadOnlyTextSnap(std::u16string text);

    /// Always null: a read-only text belongs to no document.
    const TextSnapOwnerHandle* Owner() const noexcept override { return nullptr; }
    const compression::CompressedString& Text() const noexcept { return text_; }
    /// The characters of `span`, inflated as far as needed.
    compression::CompressedString::Chars GetText(php::syntax::Span span) const { return text_.AsSpan(span); }
    const php::syntax::LineBreaks& LineMap() const noexcept { return *lineBreaks_; }

    /// Fails with a not-supported error: the text cannot be edited.
    std::shared_ptr<ITextSnap> CreateNext(std::span<const TextSnapChange> changes, int32_t version) override;

    int32_t Count() const override { return lineBreaks_->Count(); }
    int32_t TextLength() const override { return lineBreaks_->TextLength(); }
    int32_t EndOfLineBreak(int32_t index) const override { return lineBreaks_->EndOfLineBreak(index); }
    bool TryGetLineAtPosition(int32_t position, int32_t& line) const override {
        return lineBreaks_->TryGetLineAtPosition(position, line);
    }

private:
    std::unique_ptr<php::syntax::LineBreaks> lineBreaks_;
    compression::CompressedString text_;
};

} // namespace quorvale::text::snapshot
