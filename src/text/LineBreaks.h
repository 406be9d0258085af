// The immutable line table of a text, built once from the text.
#pragma once

#include "text/ILineBreaks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

/// Two forms that differ only in the width of the stored entries: nearly every
/// source file has all its line breaks in the first 64 K code units, so the
/// 16-bit form halves its table. Never changes after construction, so it may
/// be read from any thread.
class LineBreaks : public ILineBreaks {
public:
    /// The line table of `text` (CR, LF and CR LF count as line breaks).
    static std::unique_ptr<LineBreaks> Create(std::u16string_view text);
    /// A table from precomputed line ends; a negative `textLength` fails naming
    /// "textLength". The 16-bit form is chosen when the last entry is at most 0xFFFF.
    static std::unique_ptr<LineBreaks> Create(int32_t textLength, std::span<const int32_t> lineEnds);
    /// The table of `text` after one edit of the text `old` describes: the
    /// old units [start, oldEnd) were replaced by `insertedLength` units. Only
    /// the lines around the edit are scanned again; the same table as
    /// `Create(text)` results.
    static std::unique_ptr<LineBreaks> CreateEdited(const ILineBreaks& old, std::u16string_view text, int32_t start,
                                                    int32_t oldEnd, int32_t insertedLength);
    /// Returns the units [from, to) of the new text, in `storage` or in
    /// memory that outlives the call.
    using ReadText = std::function<std::u16string_view(int32_t from, int32_t to, std::u16string& storage)>;
    /// The same for a new text of `textLength` units that is read only
    /// where it is scanned (the lines around the edit) through `read`.
    static std::unique_ptr<LineBreaks> CreateEdited(const ILineBreaks& old, int32_t textLength, const ReadText& read,
                                                    int32_t start, int32_t oldEnd, int32_t insertedLength);

    int32_t TextLength() const final { return textLength_; }
    bool TryGetLineAtPosition(int32_t position, int32_t& line) const final;

protected:
    explicit LineBreaks(int32_t textLength) noexcept : textLength_(textLength) {}

private:
    int32_t textLength_;
};

/// Entries of at most 0xFFFF.
class ShortLineBreaks final : public LineBreaks {
public:
    ShortLineBreaks(int32_t textLength, std::span<const int32_t> lineEnds);

    int32_t Count() const override { return static_cast<int32_t>(lineEnds_.size()); }
    /// An index outside 0..Count()-1 fails with an index error.
    int32_t EndOfLineBreak(int32_t index) const override;
    std::span<const uint16_t> Entries() const noexcept { return lineEnds_; }

private:
    std::vector<uint16_t> lineEnds_;
};

/// Entries that need 32 bits.
class IntLineBreaks final : public LineBreaks {
public:
    IntLineBreaks(int32_t textLength, std::span<const int32_t> lineEnds);

    int32_t Count() const override { return static_cast<int32_t>(lineEnds_.size()); }
    /// An index outside 0..Count()-1 fails with an index error.
    int32_t EndOfLineBreak(int32_t index) const override;
    std::span<const int32_t> Entries() const noexcept { return lineEnds_; }

private:
    std::vector<int32_t> lineEnds_;
};

} // namespace quorvale::php::syntax
