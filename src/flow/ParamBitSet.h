// A set of parameter or argument indexes for binding one call: one word
// inline, more words only for a callee with more than 64 parameters.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvale::php::controlflow::analysis {

/// Indexes below 64 never allocate; higher ones grow a word list, so a
/// routine of 70 parameters is counted exactly.
class ParamBitSet {
public:
    static constexpr int32_t InlineCapacity = 64;

    ParamBitSet() noexcept = default;

    /// The set of the indexes in [0, count).
    static ParamBitSet FirstN(int32_t count) {
        ParamBitSet set;
        set.SetRange(0, count);
        return set;
    }

    void Set(int32_t index) {
        if (index < 0)
            return;
        if (index < InlineCapacity) {
            low_ |= uint64_t{1} << index;
            return;
        }
        const std::size_t word = static_cast<std::size_t>(index / 64 - 1);
        if (high_.size() <= word)
            high_.resize(word + 1, 0);
        high_[word] |= uint64_t{1} << (index % 64);
    }
    /// Adds the indexes in [from, to).
    void SetRange(int32_t from, int32_t to) {
        from = std::max(from, 0);
        for (; from < to && from < InlineCapacity; ++from)
            low_ |= uint64_t{1} << from;
        for (; from < to; ++from)
            Set(from);
    }
    bool Test(int32_t index) const noexcept {
        if (index < 0)
            return false;
        if (index < InlineCapacity)
            return ((low_ >> index) & 1u) != 0;
        const std::size_t word = static_cast<std::size_t>(index / 64 - 1);
        return word < high_.size() && ((high_[word] >> (index % 64)) & 1u) != 0;
    }
    /// Removes every index of `other`.
    void Remove(const ParamBitSet& other) noexcept {
        low_ &= ~other.low_;
        for (std::size_t i = 0; i < high_.size() && i < other.high_.size(); ++i)
            high_[i] &= ~other.high_[i];
    }
    bool Empty() const noexcept {
        return low_ == 0 && std::all_of(high_.begin(), high_.end(), [](uint64_t word) { return word == 0; });
    }
    int32_t Count() const noexcept {
        int32_t count = std::popcount(low_);
        for (uint64_t word : high_)
            count += std::popcount(word);
        return count;
    }
    /// The indexes in ascending order, each given to `action`.
    template <class Action>
    void ForEach(Action&& action) const {
        for (uint64_t bits = low_; bits; bits &= bits - 1)
            action(std::countr_zero(bits));
        for (std::size_t i = 0; i < high_.size(); ++i)
            for (uint64_t bits = high_[i]; bits; bits &= bits - 1)
                action(static_cast<int32_t>((i + 1) * 64) + std::countr_zero(bits));
    }
    void Clear() noexcept {
        low_ = 0;
        std::fill(high_.begin(), high_.end(), 0);
    }

private:
    uint64_t low_ = 0;
    std::vector<uint64_t> high_;
};

} // namespace quorvale::php::controlflow::analysis
