/*
 * Keeps the selected manual books and translates between library nodes and generated PHP pages.
 * SetStubs builds a new Selection and swaps it in under lock_, so readers keep working on the
 * snapshot they copied. TryGetPhpManualUri derives a page address from a node's help address and
 * can remember the generated page; TryGetNode answers from that page, or searches the selected
 * roots and generates the code again. Both directions rely on ManualUriPath to bring addresses to
 * a common form. The map from functions to books is independent of the selection, built on first
 * use and guarded by its own lock.
 */
#include "server/manual/PhpManualCollection.h"

#include "library/manual/ManualProvider.h"
#include "library/nodes/LibraryVariableNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "project/filesystem/PathUtils.h"
#include "server/ServerOptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <algorithm>
#include <span>

namespace quorvale::php::languageserver {

namespace {

using library::BaseLibraryNode;
using library::LibraryNode;
using nodes::INode;

// Whether the page name (the address's last part) starts with the kind
// word. Anywhere else the word is part of a class name: the methods of
// ReflectionFunction are on pages "reflectionfunction.*".
bool PageStartsWith(std::u16string_view address, std::u16string_view word) {
    // For "en/function.strlen.php" the page is "function.strlen.php"; an address without a slash
    // is a page name as a whole.
    std::size_t slash = address.rfind(u'/');
    std::u16string_view page = slash == std::u16string_view::npos ? address : address.substr(slash + 1);
    return page.size() >= word.size() && text::EqualsIgnoreCase(page.substr(0, word.size()), word);
}

// Erases in place and resumes the search at the cut, so text that has moved up into that position
// is examined too.
void RemoveAll(std::u16string& text, std::u16string_view part) {
    for (std::size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

// The first node of `nodes` that names the page, shared with its root.
template <class T>
std::shared_ptr<const INode> FirstWithUri(const LibraryNode& root, std::span<const T* const> nodes,
                                          std::u16string_view uri) {
    for (const T* node : nodes)
        if (PhpManualCollection::HasUri(node, uri))
            return root.Share<INode>(node);
    return nullptr;
}

// For lists whose elements are already shared pointers: the element itself is returned, and no
// root is needed to share ownership.
template <class T>
std::shared_ptr<const INode> FirstWithUri(const nodes::NodeList<T>& nodes, std::u16string_view uri) {
    for (const auto& node : nodes)
        if (PhpManualCollection::HasUri(node.get(), uri))
            return node;
    return nullptr;
}

// Empty text counts as blank, since all_of holds for an empty range.
bool IsBlank(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return text::IsWhiteSpace(c); });
}

} // namespace

PhpManualCollection& PhpManualCollection::Instance() {
    // call_once lets concurrent first callers wait for one construction. If the constructor
    // throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    static std::unique_ptr<PhpManualCollection> instance;
    std::call_once(once, [] {
        instance = std::make_unique<PhpManualCollection>(library::LibraryNodesProvider::Instance(),
                                                         library::PackageStubCache::Instance());
    });
    return *instance;
}

// The cache's folder at this moment becomes the default that SetCacheLocation returns to, so the
// collection has to be created before anything changes that folder. The provider and the cache are
// held by reference and must outlive the collection.
PhpManualCollection::PhpManualCollection(library::LibraryNodesProvider& provider, library::PackageStubCache& cache)
    : provider_(provider), cache_(cache), defaultCacheFolder_(cache.CacheFolder()) {}

// Copies the pointer under the lock and lets go at once. The caller's copy keeps its snapshot
// alive even if SetStubs replaces the selection meanwhile, so a method should fetch it once and
// work on that copy.
std::shared_ptr<const PhpManualCollection::Selection> PhpManualCollection::CurrentSelection() const {
    std::lock_guard lock(lock_);
    return selection_;
}

// Returns whether a new selection was installed. Names are compared exactly and in order, so the
// same books in another order cause a rebuild; force rebuilds even for equal names, as a language
// change needs.
bool PhpManualCollection::SetStubs(std::vector<std::u16string> names, bool force) {
    {
        // Held for the whole build so that two callers cannot interleave their comparison and
        // replacement. Readers take lock_ alone and are not held up while books load.
        std::lock_guard building(setStubsLock_);
        std::shared_ptr<const Selection> current = CurrentSelection();
        if (!force && current && current->StubNames == names)
            return false;
        auto next = std::make_shared<Selection>();
        // The names are used here before they are moved into the selection on the next line. A
        // null root still yields a selection, with its names but no roots.
        std::shared_ptr<const LibraryNode> root = provider_.GetNodeForBooks(names, provider_.CurrentLanguageId());
        next->StubNames = std::move(names);
        if (root) {
            // The reference is taken before root is moved away, as the pointer is empty
            // afterwards.
            next->References.push_back(root->AsReference());
            next->Roots.push_back(std::move(root));
        }
        // Taken for the swap alone, and after CurrentSelection has released the same lock. Anyone
        // who needs both locks must take setStubsLock_ first.
        std::lock_guard lock(lock_);
        selection_ = std::move(next);
    }
    // Raised outside the locks: subscribers read the new roots at once.
    referencesChanged_.Raise(nodes::project::ReferencesChangedEventArgs{});
    return true;
}

std::vector<std::u16string> PhpManualCollection::StubNames() const {
    auto selection = CurrentSelection();
    return selection ? selection->StubNames : std::vector<std::u16string>();
}

bool PhpManualCollection::HasRoots() const {
    // True once any selection was installed, even one whose list of roots is empty because the
    // provider returned no node.
    return CurrentSelection() != nullptr;
}

std::vector<std::shared_ptr<const LibraryNode>> PhpManualCollection::Roots() const {
    auto selection = CurrentSelection();
    return selection ? selection->Roots : std::vector<std::shared_ptr<const LibraryNode>>();
}

nodes::project::ReferenceList PhpManualCollection::RootReferences() const {
    auto selection = CurrentSelection();
    return selection ? selection->References : nodes::project::ReferenceList();
}

// Blank text, text with a NUL, and text made up of quotes and blanks alone all restore the default
// folder. Anything else is trimmed and made a full path.
void PhpManualCollection::SetCacheLocation(std::u16string_view path) {
    // NUL is the one character a Linux path cannot hold.
    if (IsBlank(path) || path.find(u'\0') != std::u16string_view::npos) {
        cache_.SetCacheFolder(text::Utf8ToUtf16(defaultCacheFolder_.string()));
        return;
    }
    // Quotes and blanks are stripped from both ends in any mix and need not pair up: a quoted
    // "/tmp/cache" with spaces around it becomes /tmp/cache.
    auto trimmed = [](char16_t c) { return c == u'\t' || c == u' ' || c == u'"' || c == u'\''; };
    while (!path.empty() && trimmed(path.front()))
        path.remove_prefix(1);
    while (!path.empty() && trimmed(path.back()))
        path.remove_suffix(1);
    // Needed besides the blank test above, because a value of two quotes is not blank but leaves
    // nothing after trimming.
    if (path.empty()) {
        cache_.SetCacheFolder(text::Utf8ToUtf16(defaultCacheFolder_.string()));
        return;
    }
    cache_.SetCacheFolder(utils::filesystem::GetFullPath(path));
}

// The address is cleared first, so it is empty whenever the result is false. Nodes without help,
// and nodes that do not come from the library, have no page. A help address whose part after the
// scheme is "en/function.strlen" gives UriScheme followed by "en/function.strlen.php".
bool PhpManualCollection::TryGetPhpManualUri(const INode* node, std::u16string& uri) {
    uri.clear();
    if (!node || !node->AsNodeWithHelp() || !dynamic_cast<const BaseLibraryNode*>(node))
        return false;
    text::SharedString help = node->AsNodeWithHelp()->F1HelpUrl();
    if (help.IsEmpty())
        return false;
    std::u16string address(help.View());
    RemoveAll(address, u"http://");
    RemoveAll(address, u"https://");
    // The extra 4 leaves room for ".php".
    uri.reserve(UriScheme.size() + address.size() + 4);
    uri.append(UriScheme).append(address);
    if (!std::u16string_view(uri).ends_with(u".php"))
        uri.append(u".php");
    return true;
}

bool PhpManualCollection::TryGetPhpManualUri(const INode* node, std::u16string& uri, int32_t& line) {
    line = 0;
    if (!TryGetPhpManualUri(node, uri))
        return false;
    auto page = std::make_shared<Page>();
    page->Uri = uri;
    page->Code = GenerateCode(node, page->Line).value_or(std::u16string());
    line = page->Line;
    // Locked after the code has been generated, so readers wait for no more than the pointer swap.
    std::lock_guard lock(lock_);
    lastPage_ = std::move(page);
    return true;
}

std::shared_ptr<const PhpManualCollection::Page> PhpManualCollection::LastPage() const {
    std::lock_guard lock(lock_);
    return lastPage_;
}

bool PhpManualCollection::TryGetNode(std::u16string_view uri, std::u16string& code, int32_t& line) const {
    // The remembered page is answered without consulting the selection. One with empty code is
    // passed over, so the lookup below decides whether the address has a page.
    if (auto page = LastPage(); page && !page->Code.empty() && text::EqualsIgnoreCase(page->Uri, uri)) {
        code = page->Code;
        line = page->Line;
        return true;
    }
    // The temporary shared pointer lives until the end of this statement and so keeps the node
    // alive while its code is generated. On failure GenerateCode has already set the line to 0.
    std::optional<std::u16string> generated = GenerateCode(TryGetNode(uri).get(), line);
    code = generated.value_or(std::u16string());
    return generated.has_value();
}

// Returns null for a foreign scheme, before any selection, or when no node matches. The result
// shares ownership, so it stays valid after the selection is replaced.
std::shared_ptr<const INode> PhpManualCollection::TryGetNode(std::u16string_view uri) const {
    if (uri.size() < UriScheme.size() || !text::EqualsIgnoreAsciiCase(uri.substr(0, UriScheme.size()), UriScheme))
        return nullptr;
    std::u16string_view rest = uri.substr(UriScheme.size());
    // One snapshot serves the whole search, so every kind of node is looked up in the same roots.
    std::shared_ptr<const Selection> selection = CurrentSelection();
    if (!selection)
        return nullptr;
    const auto& roots = selection->Roots;
    // The page name tells the kind of declaration; a class page never
    // answers a function of the same name.
    auto search = [&](auto&& collection) -> std::shared_ptr<const INode> {
        for (const auto& root : roots)
            if (auto found = FirstWithUri(*root, collection(*root), rest))
                return found;
        return nullptr;
    };
    auto functions = [](const LibraryNode& root) { return root.Functions(); };
    auto types = [](const LibraryNode& root) { return root.Types(); };
    auto constants = [](const LibraryNode& root) { return root.Constants(); };
    auto variables = [](const LibraryNode& root) { return root.GlobalVars(); };
    // The search ends here even without a match: "en/function.strlen.php" is compared with
    // functions and nothing else. The dot belongs to the prefix, so a page named "functional.x"
    // does not qualify.
    if (PageStartsWith(rest, u"function."))
        return search(functions);
    if (PageStartsWith(rest, u"class."))
        return search(types);
    if (PageStartsWith(rest, u"constant."))
        return search(constants);
    // A page without one of the three prefixes may belong to a type member, so methods, fields and
    // constants of each type are tried first. The top-level kinds follow as a fallback, with
    // global variables last.
    for (const auto& root : roots) {
        for (const nodes::ITypeNode* type : root->Types()) {
            if (auto found = FirstWithUri(type->Methods(), rest))
                return found;
            if (auto found = FirstWithUri(type->Fields(), rest))
                return found;
            if (auto found = FirstWithUri(type->Constants(), rest))
                return found;
        }
    }
    if (auto found = search(functions))
        return found;
    if (auto found = search(types))
        return found;
    if (auto found = search(constants))
        return found;
    return search(variables);
}

std::shared_ptr<const INode> PhpManualCollection::LookupNodeByUri(const nodes::NodeList<INode>& nodes,
                                                                  std::u16string_view uri) {
    return FirstWithUri(nodes, uri);
}

// Asks the selector for a list from each root in turn and returns the first match; an empty
// selector finds nothing.
std::shared_ptr<const INode> PhpManualCollection::LookupNodeByUri(const NodeSelector& selector,
                                                                  std::u16string_view uri) const {
    if (!selector)
        return nullptr;
    for (const auto& root : Roots())
        if (auto found = LookupNodeByUri(selector(*root), uri))
            return found;
    return nullptr;
}

bool PhpManualCollection::HasUri(const INode* node, std::u16string_view uri) {
    const nodes::INodeWithHelp* help = node ? node->AsNodeWithHelp() : nullptr;
    if (!help)
        return false;
    // Kept in a local because ManualUriPath returns a view into this text. Nodes with an empty
    // help address match nothing, not even an empty address.
    text::SharedString address = help->F1HelpUrl();
    return !address.IsEmpty() && text::EqualsIgnoreCase(ManualUriPath(address.View()), ManualUriPath(uri));
}

// Drops everything up to and including "://" and one trailing ".php", so a help address and a page
// address can be compared: "en/function.strlen.php" becomes "en/function.strlen". The result
// points into the argument and must not outlive its text.
std::u16string_view PhpManualCollection::ManualUriPath(std::u16string_view text) {
    if (std::size_t scheme = text.find(u"://"); scheme != std::u16string_view::npos)
        text.remove_prefix(scheme + 3);
    if (text.ends_with(u".php"))
        text.remove_suffix(4);
    return text;
}

std::u16string PhpManualCollection::GeneratedHeader() {
    return u"<?php // generated by " + text::Utf8ToUtf16(ServerOptions::ProgramNameAndVersion());
}

// A type member is shown within its declaring type, so the parent generates the page. If the
// parent is no library node, the member stands for itself.
const BaseLibraryNode* PhpManualCollection::GetRootNode(const BaseLibraryNode& node) {
    constexpr auto member = static_cast<int32_t>(nodes::NodeKind::IsTypeMember);
    if ((static_cast<int32_t>(node.Kind()) & member) != 0)
        if (const auto* parent = dynamic_cast<const BaseLibraryNode*>(node.Parent()))
            return parent;
    return &node;
}

// Yields nothing for null, for nodes outside the library and for library variables.
std::optional<std::u16string> PhpManualCollection::GenerateCode(const INode* node, int32_t& line) {
    line = 0;
    const auto* declaration = dynamic_cast<const BaseLibraryNode*>(node);
    if (!declaration || dynamic_cast<const library::LibraryVariableNode*>(node))
        return std::nullopt;
    std::vector<std::u16string> lines{GeneratedHeader(), std::u16string()};
    // The root writes the page, but the requested node is passed along with the line, so a
    // method's page holds its type while the line can still refer to the method.
    GetRootNode(*declaration)->GenerateCode(lines, node, line);
    std::size_t size = 0;
    // Two characters per line cover the "\r\n" separators and slightly overshoot, since none
    // follows the last line: lengths 10, 0 and 5 reserve 21 and use 19.
    for (const std::u16string& text : lines)
        size += text.size() + 2;
    std::u16string code;
    code.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            code.append(u"\r\n");
        code.append(lines[i]);
    }
    return code;
}

std::shared_ptr<const PhpManualCollection::FunctionBooksMap> PhpManualCollection::FunctionBooks() const {
    {
        // The lock is released before the build, so reading the manuals does not block other
        // callers. Two threads may then build at the same time.
        std::lock_guard lock(functionBooksLock_);
        if (functionBooks_)
            return functionBooks_;
    }
    auto built = std::make_shared<FunctionBooksMap>();
    for (const std::u16string& book : library::LibraryNodesProvider::GetBookNames()) {
        try {
            std::optional<manual::model::Content> content = manual::ManualProvider::GetManual(book);
            if (!content || !content->Functions)
                continue;
            // A function listed in several books ends up with the last one in GetBookNames order,
            // because each assignment overwrites the one before.
            for (const auto& function : *content->Functions)
                (*built)[syntax::QualifiedName::Parse(function.Name.value_or(std::u16string()), true)] = book;
        } catch (const std::exception&) {
            // A book that cannot be read adds nothing; the others still do.
        }
    }
    // Checked again because another thread may have stored its map in the meantime; the first map
    // stays and the later one is dropped, so all callers share one.
    std::lock_guard lock(functionBooksLock_);
    if (!functionBooks_)
        functionBooks_ = std::move(built);
    return functionBooks_;
}

} // namespace quorvale::php::languageserver
