// An immutable UTF-16 text held as pieces of shared buffers, so that an edit
// copies only the pieces it touches and shares the rest with the text it was
// made from.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::text {

/// Pieces are slices of immutable buffers shared between texts; a text made
/// from one string keeps that string as its only buffer. Every piece but the
/// last holds at least `ChunkLength / 4` units, and none more than
/// `ChunkLength * 5 / 4`. A piece may end
/// between the two halves of a surrogate pair or of "\r\n": readers that need
/// a run of text whole ask for a `View`. Immutable, so any thread may read it.
class ChunkedText {
public:
    /// One replacement: `oldLength` units at `start` become `newText`.
    struct Edit {
        int32_t Start = 0;
        int32_t OldLength = 0;
        std::u16string_view NewText;
    };

    static constexpr int32_t ChunkLength = 4096;

    ChunkedText() = default;
    explicit ChunkedText(std::u16string text);

    int32_t Length() const noexcept { return starts_.empty() ? 0 : starts_.back(); }
    /// The unit at `position`, which must lie in the text.
    char16_t At(int32_t position) const;
    /// The units of [start, start + length), which must lie in the text,
    /// copied to `out`.
    void CopyTo(int32_t start, int32_t length, char16_t* out) const;
    std::u16string Substring(int32_t start, int32_t length) const;
    /// The whole text as one new string.
    std::u16string ToString() const;
    /// The units of [start, start + length) without a copy when one piece
    /// holds them, else copied into `storage`; valid while both live.
    std::u16string_view View(int32_t start, int32_t length, std::u16string& storage) const;
    /// The one string that holds the whole text in order, or null when the
    /// text is spread over pieces.
    const std::u16string* Contiguous() const noexcept;

    /// This text with `edits` applied. The edits are sorted by start, do not
    /// overlap and lie in the text (the caller checks). Costs the edits'
    /// lengths plus a few pieces' copies, plus a pass over the piece list.
    ChunkedText Edited(std::span<const Edit> edits) const;

    int32_t PieceCount() const noexcept { return static_cast<int32_t>(pieces_.size()); }
    /// The length of every piece, in order (for tests of the piece rules).
    std::vector<int32_t> PieceLengths() const;

private:
    struct Piece {
        std::shared_ptr<const std::u16string> Buffer;
        int32_t Offset = 0;
        int32_t Length = 0;
        std::u16string_view View() const noexcept {
            return std::u16string_view(*Buffer).substr(static_cast<std::size_t>(Offset),
                                                       static_cast<std::size_t>(Length));
        }
    };
    class Builder;

    /// The index of the piece that holds `position` (0 <= position < Length()).
    std::size_t PieceAt(int32_t position) const noexcept;
    void Append(Piece piece);

    std::vector<Piece> pieces_;
    /// The start of each piece, then the length of the text (empty for the
    /// empty text without pieces).
    std::vector<int32_t> starts_;
};

} // namespace quorvale::text
