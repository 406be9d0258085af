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
};

} // namespace quorvale::text::snapshot
