#include "text/TextSnapOperations.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace quorvale::text::snapshot {
namespace {

// A piece of a text described from the text before the changes: a range
// kept from it or a text the changes put in.
struct Piece {
    int64_t oldStart = 0;
    int64_t oldEnd = 0;
    std::u16string text;
    bool inserted = false;

    int64_t Length() const noexcept { return inserted ? static_cast<int64_t>(text.size()) : oldEnd - oldStart; }
    Piece Part(int64_t from, int64_t length) const {
        if (inserted)
            return Piece{0, 0, text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length)), true};
        return Piece{oldStart + from, oldStart + from + length, {}, false};
    }
};

// The last kept range runs to "the end": longer than any text, so that no
// change reaches past it and lengths need not be known.
constexpr int64_t kEnd = int64_t{std::numeric_limits<int32_t>::max()} * 4;

void Add(std::vector<Piece>& pieces, Piece piece) {
    if (piece.Length() > 0)
        pieces.push_back(std::move(piece));
}

} // namespace

std::vector<TextSnapChange> TextSnapOperations::Compose(std::span<const TextSnapChange> first,
                                                        std::span<const TextSnapChange> second) {
    // The text after `first`, as pieces of the text before it.
    std::vector<Piece> middle;
    int64_t kept = 0;
    for (const TextSnapChange& change : first) {
        Add(middle, Piece{kept, change.Span().Start(), {}, false});
        Add(middle, Piece{0, 0, change.NewText(), true});
        kept = change.Span().End();
    }
    middle.push_back(Piece{kept, kEnd, {}, false});

    // `second` applied to those pieces.
    std::vector<Piece> last;
    std::size_t index = 0;
    int64_t pieceStart = 0; // where middle[index] starts in the text after `first`
    int64_t used = 0;       // how much of middle[index] is taken
    auto moveTo = [&](int64_t to, bool keep) {
        while (pieceStart + used < to) {
            const Piece& piece = middle[index];
            const int64_t take = std::min(piece.Length() - used, to - pieceStart - used);
            if (keep)
                Add(last, piece.Part(used, take));
            used += take;
            if (used == piece.Length()) {
                pieceStart += piece.Length();
                used = 0;
                ++index;
            }
        }
    };
    for (const TextSnapChange& change : second) {
        moveTo(change.Span().Start(), true);
        Add(last, Piece{0, 0, change.NewText(), true});
        moveTo(change.Span().End(), false);
    }
    Add(last, middle[index].Part(used, middle[index].Length() - used));
    for (++index; index < middle.size(); ++index)
        last.push_back(std::move(middle[index]));

    // Every gap between the kept ranges, with the texts put in there, is a change.
    std::vector<TextSnapChange> composed;
    std::u16string put;
    int64_t at = 0;
    for (Piece& piece : last) {
        if (piece.inserted) {
            put += piece.text;
            continue;
        }
        if (piece.oldStart != at || !put.empty())
            composed.emplace_back(php::syntax::Span(static_cast<int32_t>(at), static_cast<int32_t>(piece.oldStart - at)),
                                  std::move(put));
        put.clear();
        at = piece.oldEnd;
    }
    return composed;
}

std::vector<TextSnapChange> TextSnapOperations::GetSortedChanges(std::span<const TextSnapChange> changes) {
    std::vector<TextSnapChange> sorted(changes.begin(), changes.end());
    if (sorted.size() > 1)
        std::stable_sort(sorted.begin(), sorted.end(), [](const TextSnapChange& a, const TextSnapChange& b) {
            return a.Span().Start() < b.Span().Start();
        });
    return sorted;
}

} // namespace quorvale::text::snapshot
