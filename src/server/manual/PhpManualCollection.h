// The process's one selection of built-in manual books (the "php.stubs"
// setting): a single library node named "manual" that every project gets as
// a reference. It also turns a built-in declaration into a virtual PHP page,
// a "phpmanual://" address with generated PHP code, and sets the folder of
// the package-stub cache.
//
// Threads: the server's handlers select books and ask for pages while the
// projects' analysis reads the roots. The selection (stub names and roots)
// and the last generated page are each one immutable record, replaced as a
// whole under a brief lock, so a reader never sees the names of one
// selection with the roots of another, or one page's address with another's
// code.
#pragma once

#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/LibraryNode.h"
#include "syntax/QualifiedName.h"
#include "text/EventSource.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::library {
class LibraryNodesProvider;
class PackageStubCache;
} // namespace quorvale::php::library

namespace quorvale::php::languageserver {

class PhpManualCollection {
public:
    using LibraryNode = library::LibraryNode;
    using FunctionBooksMap = std::unordered_map<syntax::QualifiedName, std::u16string>;
    using ReferencesChangedEvent = quorvale::utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>;
    /// The nodes of one kind of one root, for `LookupNodeByUri`.
    using NodeSelector = std::function<nodes::NodeList<nodes::INode>(const LibraryNode& root)>;

    static constexpr std::u16string_view UriScheme = u"phpmanual://";

    /// A generated page: its address, its code and the 0-based line that
    /// declares the node it was made for.
    struct Page {
        std::u16string Uri;
        std::u16string Code;
        int32_t Line = 0;
    };

    /// One selection: the book names and the library built from them.
    struct Selection {
        std::vector<std::u16string> StubNames;
        std::vector<std::shared_ptr<const LibraryNode>> Roots;
        nodes::project::ReferenceList References;
    };

    /// The process-wide collection over the shared library provider and
    /// stub cache, made on first use.
    static PhpManualCollection& Instance();

    /// A collection of its own (tests, benchmarks).
    PhpManualCollection(library::LibraryNodesProvider& provider, library::PackageStubCache& cache);
    PhpManualCollection(const PhpManualCollection&) = delete;
    PhpManualCollection& operator=(const PhpManualCollection&) = delete;

    /// Selects the books. The same names in the same order answer false
    /// without `force` once there is a selection; otherwise the library of
    /// the books is built in the provider's current language, published and
    /// `ReferencesChanged` raised.
    bool SetStubs(std::vector<std::u16string> names, bool force);
    /// The current selection as one record; null before the first.
    std::shared_ptr<const Selection> CurrentSelection() const;
    /// The book names of the current selection (empty before the first).
    std::vector<std::u16string> StubNames() const;
    /// Whether a selection was made.
    bool HasRoots() const;
    /// The selected library (one node), empty before the first selection.
    std::vector<std::shared_ptr<const LibraryNode>> Roots() const;
    /// The roots as project references.
    nodes::project::ReferenceList RootReferences() const;
    ReferencesChangedEvent& ReferencesChanged() noexcept { return referencesChanged_; }

    /// An empty or blank path, or one with a character no path may hold,
    /// restores the cache folder the collection started with. Otherwise the
    /// path, trimmed of tabs, spaces and quotes at both ends and made
    /// absolute, becomes the folder; a failure of that conversion throws.
    void SetCacheLocation(std::u16string_view path);
    const std::filesystem::path& DefaultCacheFolder() const noexcept { return defaultCacheFolder_; }

    /// The "phpmanual://" address of a built-in declaration with a help
    /// address: the help address without "http://" and "https://", ".php"
    /// appended unless it ends so. False for any other node.
    static bool TryGetPhpManualUri(const nodes::INode* node, std::u16string& uri);
    /// The same, and on success the page is generated and kept as the last
    /// page; `line` is its declaration line (0 on false).
    bool TryGetPhpManualUri(const nodes::INode* node, std::u16string& uri, int32_t& line);
    /// The page of an address: the last page when the address is its own
    /// (ignoring case), else generated for the node the address leads to.
    bool TryGetNode(std::u16string_view uri, std::u16string& code, int32_t& line) const;
    /// The declaration of the selected books a "phpmanual://" address names.
    std::shared_ptr<const nodes::INode> TryGetNode(std::u16string_view uri) const;
    /// The last page generated by `TryGetPhpManualUri`, or null.
    std::shared_ptr<const Page> LastPage() const;

    /// The PHP code of a built-in declaration (a member gives its whole
    /// type), lines joined with "\r\n"; none for a global variable and for a
    /// node not from the built-in library.
    static std::optional<std::u16string> GenerateCode(const nodes::INode* node, int32_t& line);
    /// The declaring type of a type member, else the node itself.
    static const library::BaseLibraryNode* GetRootNode(const library::BaseLibraryNode& node);
    /// The first line of every page.
    static std::u16string GeneratedHeader();

    /// The first node with `HasUri`; null for none.
    static std::shared_ptr<const nodes::INode> LookupNodeByUri(const nodes::NodeList<nodes::INode>& nodes,
                                                               std::u16string_view uri);
    /// The first node of the selected collection of each root with `HasUri`.
    std::shared_ptr<const nodes::INode> LookupNodeByUri(const NodeSelector& selector, std::u16string_view uri) const;
    /// Whether the node's help address and `uri` name the same page.
    static bool HasUri(const nodes::INode* node, std::u16string_view uri);
    /// The address without its scheme (up to the first "://") and without a
    /// final ".php".
    static std::u16string_view ManualUriPath(std::u16string_view text);

    /// Which book declares each built-in function; built on first use, and
    /// when two threads race, one map is kept for both.
    std::shared_ptr<const FunctionBooksMap> FunctionBooks() const;

private:
    library::LibraryNodesProvider& provider_;
    library::PackageStubCache& cache_;
    const std::filesystem::path defaultCacheFolder_;
    ReferencesChangedEvent referencesChanged_;

    // Serialises selections: a slow build never publishes over a newer one.
    std::mutex setStubsLock_;
    // Guards the two published records below; held only to copy or swap them.
    mutable std::mutex lock_;
    std::shared_ptr<const Selection> selection_;
    std::shared_ptr<const Page> lastPage_;

    mutable std::mutex functionBooksLock_;
    mutable std::shared_ptr<const FunctionBooksMap> functionBooks_;
};

} // namespace quorvale::php::languageserver
