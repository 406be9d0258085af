// Walking sequences and merging dictionaries.
#pragma once

#include <utility>

namespace quorvale::php::syntax {

struct CollectionUtils {
    /// Calls `action` with each element, walking the sequence once.
    template <class Sequence, class Action>
    static void Foreach(Sequence&& sequence, Action&& action) {
        for (auto&& element : sequence)
            action(element);
    }

    /// Copies every key and value of `source` into `target`; a key that
    /// `target` already holds gets the source's value.
    template <class Target, class Source>
    static void Add(Target& target, const Source& source) {
        for (const auto& [key, value] : source)
            target.insert_or_assign(key, value);
    }
};

} // namespace quorvale::php::syntax
