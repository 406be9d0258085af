// A lazily concatenated sequence: the sources are read in order, only as far
// as the walk goes, and nothing is copied. A list or array source is read by
// index with its count read again at each step, so items it gains before the
// walk reaches it are seen; any other sequence is walked with its own
// iterators.
//
// Sources are held by reference, except arrays handed over by value, which
// the concatenation keeps (shared by its copies). A concatenation must not
// outlive the sequences it refers to, nor be extended while it is walked.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

namespace php::kestrune::language::nodes {

template <class T>
class ConcatEnumerator;

namespace detail {

template <class S>
struct IsConcatEnumerator : std::false_type {};
template <class T>
struct IsConcatEnumerator<ConcatEnumerator<T>> : std::true_type {};

template <class S>
concept IndexedSequence = std::ranges::random_access_range<const S> && std::ranges::sized_range<const S>;

/// Certainly empty: an absent sequence, a sequence that knows its size and
/// has none, or a concatenation without sources. Nothing is walked to find out.
template <class S>
bool CertainlyEmpty(const S& sequence) {
    if constexpr (std::is_pointer_v<S>) {
        return sequence == nullptr || CertainlyEmpty(*sequence);
    } else if constexpr (IsConcatEnumerator<S>::value) {
        return sequence.IsEmptyForSure();
    } else if constexpr (std::ranges::sized_range<const S>) {
        return std::ranges::size(sequence) == 0;
    } else {
        return false;
    }
}

} // namespace detail

template <class T>
class ConcatEnumerator {
    struct Source {
        // Lists and arrays, read by index.
        const void* list = nullptr;
        std::size_t (*count)(const void*) = nullptr;
        T (*at)(const void*, std::size_t) = nullptr;
        // An array handed over by value, kept alive here.
        std::shared_ptr<const std::vector<T>> owned;
        // Any other sequence: a fresh cursor for each walk.
        std::function<std::function<bool(T&)>()> open;
    };

public:
    using value_type = T;

    ConcatEnumerator() = default;

    /// Adds a source at the end: a concatenation contributes its sources, a
    /// certainly empty sequence (a null pointer included) nothing.
    template <class S>
    ConcatEnumerator& AppendEnumerable(S&& sequence) {
        using Plain = std::remove_cvref_t<S>;
        if (detail::CertainlyEmpty(sequence))
            return *this;
        if constexpr (std::is_pointer_v<Plain>) {
            return AppendEnumerable(*sequence);
        } else if constexpr (detail::IsConcatEnumerator<Plain>::value) {
            sources_.insert(sources_.end(), sequence.sources_.begin(), sequence.sources_.end());
        } else {
            sources_.push_back(MakeSource(std::forward<S>(sequence)));
        }
        return *this;
    }

    /// Adds a source at the front, without testing it for emptiness; a
    /// concatenation contributes its sources in their order.
    template <class S>
    ConcatEnumerator& PrependEnumerable(S&& sequence) {
        using Plain = std::remove_cvref_t<S>;
        if constexpr (std::is_pointer_v<Plain>) {
            if (sequence != nullptr)
                PrependEnumerable(*sequence);
        } else if constexpr (detail::IsConcatEnumerator<Plain>::value) {
            sources_.insert(sources_.begin(), sequence.sources_.begin(), sequence.sources_.end());
        } else {
            sources_.insert(sources_.begin(), MakeSource(std::forward<S>(sequence)));
        }
        return *this;
    }

    /// No sources at all.
    bool IsEmptyForSure() const noexcept { return sources_.empty(); }

    class Iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;

        const T& operator*() const noexcept { return current_; }
        const T* operator->() const noexcept { return &current_; }
        Iterator& operator++() {
            MoveNext();
            return *this;
        }
        void operator++(int) { MoveNext(); }
        friend bool operator==(const Iterator& it, std::default_sentinel_t) noexcept { return it.done_; }

    private:
        friend class ConcatEnumerator;
        explicit Iterator(const std::vector<Source>* sources) : sources_(sources), done_(false) { MoveNext(); }

        void MoveNext() {
            for (;;) {
                if (index_ >= 0) {
                    const auto& source = (*sources_)[static_cast<std::size_t>(index_)];
                    if (source.count != nullptr) {
                        if (position_ < source.count(source.list)) {
                            current_ = source.at(source.list, position_++);
                            return;
                        }
                    } else if (cursor_ && cursor_(current_)) {
                        return;
                    }
                }
                if (static_cast<std::size_t>(index_ + 1) >= sources_->size()) {
                    done_ = true;
                    return;
                }
                ++index_;
                position_ = 0;
                current_ = T{};
                const auto& next = (*sources_)[static_cast<std::size_t>(index_)];
                cursor_ = next.count != nullptr ? nullptr : next.open();
            }
        }

        const std::vector<Source>* sources_ = nullptr;
        std::ptrdiff_t index_ = -1;
        std::size_t position_ = 0;
        std::function<bool(T&)> cursor_;
        T current_{};
        bool done_ = true;
    };

    Iterator begin() const { return Iterator(&sources_); }
    std::default_sentinel_t end() const noexcept { return {}; }

private:
    template <class U>
    friend class ConcatEnumerator;

    template <class S>
    static Source MakeSource(S&& sequence) {
        using Plain = std::remove_cvref_t<S>;
        if constexpr (!std::is_lvalue_reference_v<S>) {
            static_assert(std::is_same_v<Plain, std::vector<T>>,
                          "a temporary sequence would dangle: hand over an array by value or a lasting sequence");
            auto owned = std::make_shared<const std::vector<T>>(std::move(sequence));
            Source source = MakeSource(*owned);
            source.owned = std::move(owned);
            return source;
        } else {
            Source source;
            if constexpr (detail::IndexedSequence<Plain>) {
                source.list = &sequence;
                source.count = [](const void* list) -> std::size_t {
                    return static_cast<std::size_t>(std::ranges::size(*static_cast<const Plain*>(list)));
                };
                source.at = [](const void* list, std::size_t i) -> T {
                    return static_cast<T>((*static_cast<const Plain*>(list))[i]);
                };
            } else {
                const Plain* walked = &sequence;
                source.open = [walked]() -> std::function<bool(T&)> {
                    return [it = std::ranges::begin(*walked), end = std::ranges::end(*walked)](T& item) mutable {
                        if (it == end)
                            return false;
                        item = static_cast<T>(*it);
                        ++it;
                        return true;
                    };
                };
            }
            return source;
        }
    }

    std::vector<Source> sources_;
};

} // namespace php::kestrune::language::nodes
