// A concatenation of candidate sequences that can be walked more than once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::codesense::completion {

/// The item list walks its candidates twice (names, then aliases), so every
/// source must give the same elements on each walk. A lazy source is
/// computed when a walk first reaches it and kept, so what it costs is paid
/// only when something reads that far, and the second walk sees the very
/// same objects. Used by one request thread at a time.
template <class T>
class EnumerableMany {
public:
    using Producer = std::function<std::vector<T>()>;

    /// An empty sequence is not kept.
    void Add(std::vector<T> items) {
        if (!items.empty())
            sources_.push_back(std::make_shared<Source>(Source{{}, std::move(items)}));
    }
    /// Computed on the first walk that reaches it; an empty producer is ignored.
    void AddLazy(Producer producer) {
        if (producer)
            sources_.push_back(std::make_shared<Source>(Source{std::move(producer), std::nullopt}));
    }
    /// Every source of `other`, sharing their lazy results.
    void Add(const EnumerableMany& other) {
        sources_.insert(sources_.end(), other.sources_.begin(), other.sources_.end());
    }

    /// Calls `visit` for each element in order; a `visit` returning bool stops
    /// the walk with false. True when the walk went to the end.
    template <class F>
    bool ForEach(F&& visit) const {
        for (const std::shared_ptr<Source>& source : sources_) {
            if (!source->items) {
                source->items = source->producer();
                source->producer = nullptr;
            }
            for (const T& item : *source->items) {
                if constexpr (std::is_same_v<std::invoke_result_t<F&, const T&>, bool>) {
                    if (!visit(item))
                        return false;
                } else {
                    visit(item);
                }
            }
        }
        return true;
    }

    /// The number of kept sources (lazy ones included, computed or not).
    std::size_t SourceCount() const noexcept { return sources_.size(); }
    /// How many lazy sources have been computed so far.
    std::size_t ComputedLazySources() const noexcept {
        std::size_t count = 0;
        for (const std::shared_ptr<Source>& source : sources_)
            count += source->items && source->lazy ? 1 : 0;
        return count;
    }

private:
    struct Source {
        Source(Producer p, std::optional<std::vector<T>> i)
            : producer(std::move(p)), items(std::move(i)), lazy(!items.has_value()) {}
        Producer producer;
        std::optional<std::vector<T>> items;
        bool lazy;
    };
    std::vector<std::shared_ptr<Source>> sources_;
};

} // namespace quorvale::php::codesense::completion
