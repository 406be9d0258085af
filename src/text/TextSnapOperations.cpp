#include "text/TextSnapOperations.h"

#include <algorithm>

namespace quorvale::text::snapshot {

std::vector<TextSnapChange> TextSnapOperations::GetSortedChanges(std::span<const TextSnapChange> changes) {
    std::vector<TextSnapChange> sorted(changes.begin(), changes.end());
    if (sorted.size() > 1)
        std::stable_sort(sorted.begin(), sorted.end(), [](const TextSnapChange& a, const TextSnapChange& b) {
            return a.Span().Start() < b.Span().Start();
        });
    return sorted;
}

} // namespace quorvale::text::snapshot
