// A set of exclusion globs ("files.exclude", "search.exclude"): names excluded
// wherever they stand as a path segment, and path matchers.
#pragma once

#include "services/ReadOnlySpanCharSet.h"
#include "services/SubPathMatchFactory.h"
#include "text/SharedSlot.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver::utils {

/// Read from any thread while the owner rebuilds it on its settings thread:
/// the names and matchers are one immutable state replaced as a whole, so a
/// reader never sees a half-changed list. `Rebuild` replaces it in one step;
/// `Clear` followed by `AddExcludes` lets readers see the base names alone
/// meanwhile.
class ExcludeCollection {
public:
    explicit ExcludeCollection(std::vector<std::u16string> baseNames = {});

    /// The names a workspace folder never indexes.
    static const std::vector<std::u16string>& DefaultIgnoredNames();

    /// Ignores the empty text, "." and ".."; expands "{a,b}" alternatives
    /// (an unclosed "{" adds nothing); "**/name" adds the name to the name
    /// set; every other glob, and "**/name" too, adds its matcher.
    void AddExclude(std::u16string_view glob);
    void AddExcludes(std::initializer_list<std::u16string_view> globs);
    template <class Globs>
    void AddExcludes(const Globs& globs) {
        state_.Update([&](const std::shared_ptr<const State>& current) {
            auto next = std::make_shared<State>(*current);
            for (const auto& glob : globs)
                Add(*next, std::u16string_view(glob));
            return next;
        });
    }
    /// Back to the base names.
    void Clear();
    /// `Clear` and `AddExcludes` as one change.
    template <class Globs>
    void Rebuild(const Globs& globs) {
        auto next = Fresh();
        for (const auto& glob : globs)
            Add(*next, std::u16string_view(glob));
        Publish(std::move(next));
    }

    /// A segment of the path is an excluded name, or a matcher accepts the path.
    bool IsExcluded(std::u16string_view relativePath) const;

private:
    // A copy of a state shares its name set: the set only grows between
    // clears, and it may be extended while read.
    struct State {
        std::shared_ptr<ReadOnlySpanCharSet> Names;
        std::vector<SubPathMatcher> Matchers;
    };

    /// The base names alone.
    std::shared_ptr<State> Fresh() const;
    void Publish(std::shared_ptr<State> state) { state_.Store(std::move(state)); }
    static void Add(State& state, std::u16string_view glob);

    std::vector<std::u16string> baseNames_;
    text::SharedSlot<State> state_;
};

/// The files of `Exclude`, filtered lazily as they are walked.
template <class Files, class RelativePath>
class ExcludedFiles {
    using Inner = decltype(std::begin(std::declval<const Files&>()));
    using InnerEnd = decltype(std::end(std::declval<const Files&>()));

public:
    ExcludedFiles(const Files& files, RelativePath relativePath, const ExcludeCollection& exclusions,
                  std::u16string_view keepFile)
        : files_(files), relativePath_(std::move(relativePath)), exclusions_(exclusions), keepFile_(keepFile) {}

    class Iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = std::remove_cvref_t<decltype(*std::declval<Inner>())>;

        Iterator(const ExcludedFiles* owner, Inner at, InnerEnd end) : owner_(owner), at_(at), end_(end) { Skip(); }
        decltype(auto) operator*() const { return *at_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return at_ == end_; }

    private:
        void Skip() {
            while (at_ != end_ && !owner_->Keeps(*at_))
                ++at_;
        }
        const ExcludedFiles* owner_;
        Inner at_;
        InnerEnd end_;
    };

    Iterator begin() const { return Iterator(this, std::begin(files_), std::end(files_)); }
    std::default_sentinel_t end() const { return {}; }

private:
    template <class File>
    bool Keeps(const File& file) const {
        const std::u16string_view path(file);
        if (!keepFile_.empty() && path == keepFile_)
            return true;
        const std::optional<std::u16string> relative = relativePath_(path);
        return !relative || !exclusions_.IsExcluded(*relative);
    }

    const Files& files_;
    RelativePath relativePath_;
    const ExcludeCollection& exclusions_;
    std::u16string_view keepFile_;
};

struct ExcludeCollectionExtensions {
    /// The files, lazily and in order, without those that lie in a workspace
    /// folder and whose path relative to it is excluded; `keepFile` and files
    /// outside the folders always stay. `relativePath(path)` gives the path
    /// relative to its workspace folder, or none outside every folder. The
    /// files, the collection and the kept file's text must outlive the walk.
    template <class Files, class RelativePath>
    static ExcludedFiles<Files, RelativePath> Exclude(const Files& files, RelativePath relativePath,
                                                      const ExcludeCollection& exclusions,
                                                      std::u16string_view keepFile = {}) {
        return ExcludedFiles<Files, RelativePath>(files, std::move(relativePath), exclusions, keepFile);
    }
};

} // namespace quorvale::php::languageserver::utils
