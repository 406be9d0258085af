// Helpers over lists of snapshot changes.
#pragma once

#include "text/TextSnapChange.h"

#include <span>
#include <vector>

namespace quorvale::text::snapshot {

class TextSnapOperations {
public:
    /// The changes ordered by span start. Changes with equal starts keep
    /// their given order, so that applying them is deterministic.
    static std::vector<TextSnapChange> GetSortedChanges(std::span<const TextSnapChange> changes);
    /// The changes that do `first` and then `second` in one step: both sorted
    /// by start without overlaps, `second` in the coordinates of the text
    /// `first` made. The result is sorted, in the coordinates of the text
    /// before `first`; changes that touch or overlap become one, so a run of
    /// keystrokes in one place stays one change.
    static std::vector<TextSnapChange> Compose(std::span<const TextSnapChange> first,
                                               std::span<const TextSnapChange> second);
};

} // namespace quorvale::text::snapshot
