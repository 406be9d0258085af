// The one place library nodes are made: it chooses the documentation
// language whose texts they keep, reads manual books and keeps one node per
// book, builds the merged library of the books a workspace enables, merges
// package stubs, and forwards to the package-stub cache on disk and the
// remote stub cache service.
//
// Every member may be called from any thread.
#pragma once

#include "library/manual/model/Content.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/LibraryNodeFromContent.h"
#include "library/stubs/ICacheWebApi.h"
#include "library/stubs/LibraryNodeContent.h"
#include "library/stubs/StubId.h"
#include "nodes/ProjectExtension.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::library {

class LibraryNodesProvider final : public ICacheWebApi {
public:
    /// Reads one book by name into its content; false when there is none.
    using ContentReader = std::function<bool(std::u16string_view name, manual::model::Content& content)>;

    /// The key of the book cache. The language takes no part in equality:
    /// the cache holds the books of one language at a time.
    struct LibraryName {
        std::u16string Kind;
        std::u16string Name;
        std::u16string Extra;
        std::u16string Language;

        static LibraryName Manual(std::u16string_view name, std::u16string_view language);
        friend bool operator==(const LibraryName& a, const LibraryName& b) noexcept;
        struct Hash {
            std::size_t operator()(const LibraryName& name) const noexcept;
        };
    };

    static LibraryNodesProvider& Instance();

    /// A provider of its own, reading books through `reader` (the manual's
    /// embedded books when none is given).
    explicit LibraryNodesProvider(ContentReader reader = nullptr);

    /// The explicit language, else the documentation culture's language part
    /// in lower case ("de" for de-DE); "en" for the invariant culture.
    std::u16string CurrentLanguageId() const;
    /// An empty value goes back to the documentation culture. A different
    /// language empties the book cache.
    void SetCurrentLanguageId(std::u16string_view language);

    /// The node of one book in the current language, made once; a name
    /// without a book is remembered as such. The empty name gives the core
    /// library "standard" with the console-script globals.
    bool TryGetBook(std::u16string_view name, std::shared_ptr<const LibraryNode>& library);

    /// A new library "manual" of the named books, loaded in parallel on the
    /// shared thread pool (`parallelism` threads at most, the calling one
    /// included; 0 for as many as the machine has) and merged in the order of
    /// the names. The empty name and "default" in any case stand for the
    /// core book, which makes the result the manual's core library with the
    /// console-script globals; the core book is read once however many names
    /// stand for it. Names without a book are skipped.
    std::shared_ptr<const LibraryNode> GetNodeForBooks(std::span<const std::u16string> books,
                                                       std::u16string_view language, unsigned parallelism = 0) const;

    /// The embedded books, by name.
    static std::vector<std::u16string> GetBookNames();
    /// The books that describe PHP extensions: all but the special stubs.
    static std::vector<std::u16string> AllReferencedExtensionsNames();
    /// "wordpress", "composer" and "php-amqp", exactly.
    static bool IsSpecialStub(std::u16string_view name);

    /// Reads one embedded book; the empty name and exactly "default" give
    /// the core book. False for no such book, a malformed one, or `null`.
    static bool TryGetContent(std::u16string_view name, manual::model::Content& content);

    /// Appends the source's declarations, aliases and services to the
    /// target's lists.
    static void Add(LibraryNodeContent& target, const manual::model::Content& source);
    /// Also takes the stub's configuration values (a later one replacing an
    /// earlier of the same key) and Blade components.
    static void Add(LibraryNodeContent& target, const LibraryNodeContent& source);

    /// One library over package stubs, merged in list order. `packageFolder`
    /// is the folder of the package's files.
    std::shared_ptr<const LibraryNodeFromContent>
    Merge(std::span<const std::shared_ptr<const LibraryNodeContent>> contents, std::u16string name,
          std::u16string_view packageFolder, const nodes::tables::ITables* tables) const;

    // The package-stub cache on disk.
    std::optional<std::filesystem::path> PackageCachePath(const StubId& id) const;
    bool TryCacheStub(const StubId& id, const LibraryNodeContent* content) const;
    bool TryCacheStub(const StubId& id, std::string_view json) const;
    /// The cached stub of `id` when it is there and of format `minVersion` or
    /// newer, with its library named by the package.
    bool TryGetCachedStub(const nodes::project::IProjectLogger* logger, const nodes::tables::ITables* tables,
                          std::u16string_view packageFolder, const StubId& id, int32_t minVersion,
                          std::shared_ptr<const LibraryNodeFromContent>& library,
                          std::shared_ptr<const LibraryNodeContent>& content) const;
    int ClearCache(const nodes::project::IProjectLogger* logger) const;

    /// Which of `ids` the remote stub cache service holds.
    std::future<std::optional<std::vector<StubId>>> CheckAsync(std::u16string kind, std::vector<StubId> ids,
                                                               std::stop_token cancel) const override;

private:
    // A book made at most once, by the first thread that asks for it.
    struct Entry {
        std::once_flag Once;
        std::shared_ptr<const LibraryNode> Library;
    };

    std::shared_ptr<const LibraryNode> BuildBook(std::u16string_view name, const std::u16string& language) const;
    bool ReadContent(std::u16string_view name, manual::model::Content& content) const;

    ContentReader reader_;
    mutable std::mutex languageMutex_;
    std::optional<std::u16string> language_;
    mutable std::shared_mutex booksMutex_;
    std::unordered_map<LibraryName, std::shared_ptr<Entry>, LibraryName::Hash> books_;
};

} // namespace quorvale::php::library
