// A map from text to an optional text that keeps its keys in insertion order, so that a stub
// written twice from the same data is the same bytes. Keys compare exactly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::library {

class StubTextMap {
public:
    using Entry = std::pair<std::u16string, std::optional<std::u16string>>;

    /// Adds the key at the end, or replaces the value of a key already there in place.
    void Set(std::u16string key, std::optional<std::u16string> value) {
        auto [it, added] = index_.try_emplace(key, entries_.size());
        if (added)
            entries_.emplace_back(std::move(key), std::move(value));
        else
            entries_[it->second].second = std::move(value);
    }

    /// The value of `key` (which may be an absent text), or null when the key is not there.
    const std::optional<std::u16string>* Find(std::u16string_view key) const {
        auto it = index_.find(std::u16string(key));
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    const std::vector<Entry>& Entries() const noexcept { return entries_; }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    friend bool operator==(const StubTextMap& a, const StubTextMap& b) { return a.entries_ == b.entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::u16string, std::size_t> index_;
};

} // namespace quorvale::php::library
