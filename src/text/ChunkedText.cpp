/*
 * Stores a text as slices of shared, immutable buffers, with a parallel table of start positions
 * that turns a position into a piece by binary search. Reads locate their first piece and walk on
 * from there, and View and ToString use existing storage directly where they can. Edited walks the
 * old text and the edits side by side and feeds a Builder, which shares long untouched pieces and
 * gathers everything else into new buffers. The source text is never changed. Positions and
 * lengths are int32_t counts of UTF-16 units.
 */
#include "text/ChunkedText.h"

#include <algorithm>
#include <cstring>

namespace quorvale::text {
namespace {

// A piece shorter than this is copied into its neighbour when an edit comes
// near it, so that typing at one place never leaves a trail of tiny pieces.
constexpr int32_t MinPieceLength = ChunkedText::ChunkLength / 4;

} // namespace

// Collects the pieces of an edited text in order: whole pieces of the old
// text are shared; parts of pieces, inserted text and short pieces go into
// one new buffer, cut into pieces when a shared piece (or the end) follows.
class ChunkedText::Builder {
public:
    explicit Builder(ChunkedText& out) : out_(out) {}

    // Takes an untouched piece of the old text. One below MinPieceLength is copied, so it merges
    // with its neighbours instead of surviving as a fragment.
    void Whole(const Piece& piece) {
        if (piece.Length < MinPieceLength) {
            pending_.append(piece.View());
            return;
        }
        if (!pending_.empty()) {
            // The gathered text is too short to stand alone, so the old piece is copied onto it: 5
            // pending units and a piece of 4096 become one piece of 4101.
            if (static_cast<int32_t>(pending_.size()) < MinPieceLength) {
                pending_.append(piece.View());
                Flush();
                return;
            }
            // Pending text comes before this piece, so it must be written out first to keep the
            // order.
            Flush();
        }
        out_.Append(piece);
    }

    void Units(std::u16string_view units) { pending_.append(units); }

    void Finish() { Flush(); }

private:
    void Flush() {
        if (pending_.empty())
            return;
        auto buffer = std::make_shared<const std::u16string>(std::move(pending_));
        // A moved-from string has an unspecified value; a fresh one makes sure that the next run
        // starts empty.
        pending_ = std::u16string();
        const auto length = static_cast<int32_t>(buffer->size());
        // 6000 units are cut into 4096 and 1904. For 5000 the remainder of 904 is below 1024, so
        // all of them form one piece.
        for (int32_t offset = 0; offset < length;) {
            int32_t piece = std::min(ChunkLength, length - offset);
            // A short remainder joins the piece before it.
            if (length - offset - piece < MinPieceLength)
                piece = length - offset;
            out_.Append(Piece{buffer, offset, piece});
            offset += piece;
        }
    }

    ChunkedText& out_;
    std::u16string pending_;
};

// All pieces slice the one buffer that takes over the string, so no units are copied per piece. An
// empty string yields no pieces and leaves starts_ empty.
ChunkedText::ChunkedText(std::u16string text) {
    const auto length = static_cast<int32_t>(text.size());
    auto buffer = std::make_shared<const std::u16string>(std::move(text));
    pieces_.reserve(static_cast<std::size_t>(length / ChunkLength + 1));
    starts_.reserve(pieces_.capacity() + 1);
    for (int32_t offset = 0; offset < length;) {
        int32_t piece = std::min(ChunkLength, length - offset);
        if (length - offset - piece < MinPieceLength)
            piece = length - offset;
        Append(Piece{buffer, offset, piece});
        offset += piece;
    }
}

void ChunkedText::Append(Piece piece) {
    // The leading 0 is added with the first piece; from then on starts_ has one entry more than
    // pieces_, and its last entry is the text length.
    if (starts_.empty())
        starts_.push_back(0);
    starts_.push_back(starts_.back() + piece.Length);
    pieces_.push_back(std::move(piece));
}

std::size_t ChunkedText::PieceAt(int32_t position) const noexcept {
    // The last entry is the total length, not a piece start, so it is left out of the search. With
    // starts 0, 4096 and 6000, position 4095 gives piece 0 and 4096 gives piece 1. There must be
    // at least one piece.
    auto end = starts_.end() - 1;
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), end, position) - starts_.begin() - 1);
}

char16_t ChunkedText::At(int32_t position) const {
    std::size_t index = PieceAt(position);
    const Piece& piece = pieces_[index];
    return (*piece.Buffer)[static_cast<std::size_t>(piece.Offset + position - starts_[index])];
}

void ChunkedText::CopyTo(int32_t start, int32_t length, char16_t* out) const {
    // Returning here also keeps PieceAt from being called on a text without pieces.
    if (length <= 0)
        return;
    const int32_t end = start + length;
    for (std::size_t index = PieceAt(start); start < end; ++index) {
        // With starts 0, 4096 and 6000, copying 20 units from 4090 takes 6 from the first piece
        // and 14 from the second.
        const int32_t upTo = std::min(end, starts_[index + 1]);
        const Piece& piece = pieces_[index];
        std::memcpy(out, piece.Buffer->data() + piece.Offset + (start - starts_[index]),
                    static_cast<std::size_t>(upTo - start) * sizeof(char16_t));
        out += upTo - start;
        start = upTo;
    }
}

std::u16string ChunkedText::Substring(int32_t start, int32_t length) const {
    std::u16string result(static_cast<std::size_t>(std::max(length, 0)), u'\0');
    CopyTo(start, length, result.data());
    return result;
}

std::u16string ChunkedText::ToString() const {
    if (const std::u16string* whole = Contiguous())
        return *whole;
    return Substring(0, Length());
}

std::u16string_view ChunkedText::View(int32_t start, int32_t length, std::u16string& storage) const {
    if (length <= 0)
        return {};
    std::size_t index = PieceAt(start);
    // The next start is an exclusive end, so a range that stops exactly there still needs no copy.
    if (start + length <= starts_[index + 1])
        return pieces_[index].View().substr(static_cast<std::size_t>(start - starts_[index]),
                                            static_cast<std::size_t>(length));
    // Reusing the same storage for another call overwrites what an earlier copied view refers to.
    storage.resize(static_cast<std::size_t>(length));
    CopyTo(start, length, storage.data());
    return storage;
}

const std::u16string* ChunkedText::Contiguous() const noexcept {
    static const std::u16string empty;
    if (pieces_.empty())
        return &empty;
    const std::shared_ptr<const std::u16string>& buffer = pieces_.front().Buffer;
    // Equal length matters even with a single buffer: deleting units 4096 to 8192 of a 12288-unit
    // text leaves two of its pieces, 8192 units in all, so the buffer is no longer the text.
    if (pieces_.front().Offset != 0 || static_cast<int32_t>(buffer->size()) != Length() ||
        pieces_.back().Buffer != buffer)
        return nullptr;
    // Pieces of one buffer keep their order, so the text is the buffer when
    // every piece comes from it and the lengths add up to it.
    for (const Piece& piece : pieces_)
        if (piece.Buffer != buffer)
            return nullptr;
    return buffer.get();
}

ChunkedText ChunkedText::Edited(std::span<const Edit> edits) const {
    ChunkedText result;
    result.pieces_.reserve(pieces_.size() + edits.size() + 2);
    result.starts_.reserve(result.pieces_.capacity() + 1);
    Builder builder(result);
    // Passes on the old units in [from, to): a piece covered completely goes in as a whole, a
    // partly covered one as copied units.
    auto keep = [&](int32_t from, int32_t to) {
        if (from >= to)
            return;
        for (std::size_t index = PieceAt(from); from < to; ++index) {
            const int32_t start = starts_[index];
            const int32_t end = starts_[index + 1];
            const Piece& piece = pieces_[index];
            if (from == start && to >= end)
                builder.Whole(piece);
            else
                builder.Units(piece.View().substr(static_cast<std::size_t>(from - start),
                                                  static_cast<std::size_t>(std::min(to, end) - from)));
            from = std::min(to, end);
        }
    };
    int32_t copied = 0;
    // copied is the old position up to which the text is dealt with. Replacing 2 units at 5000 by
    // "abc" in three pieces of 4096 shares the first, gathers 904 + 3 + 3190 units into one piece
    // of 4097, and shares the third.
    for (const Edit& edit : edits) {
        keep(copied, edit.Start);
        builder.Units(edit.NewText);
        copied = edit.Start + edit.OldLength;
    }
    keep(copied, Length());
    // Builder has no destructor that flushes, so without this call text still pending at the end
    // would be lost.
    builder.Finish();
    return result;
}

std::vector<int32_t> ChunkedText::PieceLengths() const {
    std::vector<int32_t> lengths;
    lengths.reserve(pieces_.size());
    for (const Piece& piece : pieces_)
        lengths.push_back(piece.Length);
    return lengths;
}

} // namespace quorvale::text
