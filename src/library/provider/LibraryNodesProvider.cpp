/*
 * Turns the content of manual books and package stubs into library nodes along three paths.
 * TryGetBook builds one node per book name and caches it for the current language; GetNodeForBooks
 * reads several books on several threads and merges them into a new, uncached node; Merge and
 * TryGetCachedStub wrap stub content in a node located in a package folder. The language and the
 * book cache have a mutex each, and the two are never held together, so there is no lock order to
 * keep. A book that fails to load counts as missing and raises no exception to the caller.
 */
#include "library/provider/LibraryNodesProvider.h"

#include "library/manual/ManualProvider.h"
#include "library/nodes/ComposerNodesLocation.h"
#include "library/nodes/IgnoreCaseText.h"
#include "library/nodes/ManualNodes.h"
#include "library/nodes/PhpManualDocRefProvider.h"
#include "library/nodes/PhpManualLibrary.h"
#include "library/stubs/LibraryNodeContentContext.h"
#include "library/stubs/PackageStubCache.h"
#include "library/stubs/RemoteStubCacheApi.h"
#include "support/ThreadPool.h"
#include "text/Unicode.h"
#include "text/Processors.h"
#include "text/resources/DocumentationCulture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

namespace quorvale::php::library {

namespace {

using manual::model::Content;

std::u16string ToLower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        c = text::ToLowerSimple(c);
    return lower;
}

// The empty name and "default" in any case stand for the core book.
bool IsCoreName(std::u16string_view name) {
    return name.empty() || text::EqualsIgnoreCase(name, u"default");
}

// Appends copies and leaves the source as it was. A source without a list adds none to the target,
// while an empty list creates an empty one, so absent and empty stay distinct after a merge.
template <class T>
void AppendList(std::optional<std::vector<T>>& target, const std::optional<std::vector<T>>& source) {
    if (!source)
        return;
    if (!target)
        target.emplace();
    target->insert(target->end(), source->begin(), source->end());
}

// The pointers own nothing, so the variable nodes have to stay alive for as long as a library that
// was given them.
std::vector<const nodes::IVariableNode*> ConsoleGlobals() {
    std::vector<const nodes::IVariableNode*> globals;
    for (const auto& variable : ManualNodes::ConsoleAppGlobalVariables())
        globals.push_back(variable.get());
    return globals;
}

// The books of one `GetNodeForBooks` call, loaded by whichever threads take
// them: the calling thread and pool workers each take the next name until
// none is left, so the caller never waits for a task that has not started.
struct BookLoad {
    std::function<bool(std::u16string_view, Content&)> Read;
    std::vector<std::u16string_view> Names;
    std::vector<std::optional<Content>> Contents;
    std::atomic<std::size_t> Next{0};
    std::mutex Mutex;
    std::condition_variable AllDone;
    std::size_t Done = 0;

    void Work() {
        // Each index goes to one thread. Relaxed order is enough because results are published
        // through the mutex below, not through this counter. With 3 names the indexes 0, 1 and 2
        // are worked on; a thread that draws 3 or more leaves without calling Read, even if it
        // starts after the caller has gone.
        for (std::size_t index; (index = Next.fetch_add(1, std::memory_order_relaxed)) < Names.size();) {
            try {
                Content content;
                if (Read(Names[index], content))
                    Contents[index] = std::move(content);
            } catch (...) {
                // A book that fails to load is skipped.
            }
            // Missing and failed books are counted too, or the caller would wait forever. Taking
            // the mutex after the slot is written also makes that slot visible to the caller once
            // it has seen the count.
            std::lock_guard lock(Mutex);
            if (++Done == Names.size())
                AllDone.notify_all();
        }
    }
};

} // namespace

LibraryNodesProvider::LibraryName LibraryNodesProvider::LibraryName::Manual(std::u16string_view name,
                                                                            std::u16string_view language) {
    return LibraryName{u"ext", std::u16string(name), std::u16string(), std::u16string(language)};
}

bool operator==(const LibraryNodesProvider::LibraryName& a, const LibraryNodesProvider::LibraryName& b) noexcept {
    return text::EqualsIgnoreCase(a.Kind, b.Kind) && text::EqualsIgnoreCase(a.Name, b.Name) &&
           text::EqualsIgnoreCase(a.Extra, b.Extra);
}

// Ignores case as operator== does, since equal keys must have equal hashes. Kind and Language are
// left out: keys that differ in Kind alone merely collide, and Language is no part of equality.
std::size_t LibraryNodesProvider::LibraryName::Hash::operator()(const LibraryName& name) const noexcept {
    return HashIgnoreCase(name.Name) ^ HashIgnoreCase(name.Extra);
}

LibraryNodesProvider& LibraryNodesProvider::Instance() {
    static LibraryNodesProvider instance;
    return instance;
}

LibraryNodesProvider::LibraryNodesProvider(ContentReader reader) : reader_(std::move(reader)) {
    books_.reserve(31);
}

std::u16string LibraryNodesProvider::CurrentLanguageId() const {
    {
        std::lock_guard lock(languageMutex_);
        if (language_)
            return *language_;
    }
    std::shared_ptr<const std::u16string> culture = resources::DocumentationCulture::Current();
    if (!culture || culture->empty())
        return u"en";
    std::u16string_view name(*culture);
    // Without a hyphen, find gives npos and the whole name is kept, so pt-BR and pt both become
    // pt. An explicit language isn't cut this way: pt-BR set by hand stays pt-br.
    return ToLower(name.substr(0, name.find(u'-')));
}

void LibraryNodesProvider::SetCurrentLanguageId(std::u16string_view language) {
    std::optional<std::u16string> value;
    if (!language.empty())
        value = ToLower(language);
    {
        std::lock_guard lock(languageMutex_);
        // Compares the settings, not the resulting ids. Setting DE over de changes nothing, since
        // both are stored in lower case, but going back from an explicit de to the culture empties
        // the cache even when the culture is de-DE.
        if (value == language_)
            return;
        language_ = std::move(value);
    }
    // The old books die outside the lock, once no caller holds them.
    decltype(books_) old;
    {
        std::unique_lock lock(booksMutex_);
        old.swap(books_);
    }
}

bool LibraryNodesProvider::ReadContent(std::u16string_view name, Content& content) const {
    // GetNodeForBooks calls this from several threads at once, so a reader given to the
    // constructor has to cope with concurrent calls.
    return reader_ ? reader_(name, content) : TryGetContent(name, content);
}

std::shared_ptr<const LibraryNode> LibraryNodesProvider::BuildBook(std::u16string_view name,
                                                                   const std::u16string& language) const {
    try {
        Content content;
        if (!ReadContent(name, content))
            return nullptr;
        auto location = std::make_shared<const PhpManualDocRefProvider>();
        // Only the empty name yields the core library with globals here. TryGetContent reads the
        // same book for the name default, but that one becomes a plain node called default.
        if (name.empty()) {
            auto library = std::make_shared<PhpManualLibrary>(content, u"standard", language, std::move(location));
            library->SetGlobalVars(ConsoleGlobals());
            return library;
        }
        return std::make_shared<const LibraryNodeFromContent>(content, std::u16string(name), language,
                                                              std::move(location));
    } catch (...) {
        // A book that fails to build counts as missing.
        return nullptr;
    }
}

bool LibraryNodesProvider::TryGetBook(std::u16string_view name, std::shared_ptr<const LibraryNode>& library) {
    std::u16string language = CurrentLanguageId();
    LibraryName key = LibraryName::Manual(name, language);
    std::shared_ptr<Entry> entry;
    {
        std::shared_lock lock(booksMutex_);
        // Key equality ignores the language, so it is compared separately; a book in another
        // language counts as not found here and is replaced under the exclusive lock.
        if (auto found = books_.find(key); found != books_.end() && found->first.Language == language)
            entry = found->second;
    }
    if (!entry) {
        std::unique_lock lock(booksMutex_);
        // Looked up again, because another thread may have added or replaced the entry between the
        // two locks.
        auto found = books_.find(key);
        // A book stored by a caller that read the language before it changed
        // is made again in the language now in force.
        if (found != books_.end() && found->first.Language != language) {
            books_.erase(found);
            found = books_.end();
        }
        if (found == books_.end())
            found = books_.emplace(std::move(key), std::make_shared<Entry>()).first;
        // The shared pointer keeps the entry alive while its book is built, even if a language
        // change removes it from the map meanwhile.
        entry = found->second;
    }
    // Runs with the map unlocked, so a slow book holds up only callers that ask for the same
    // entry. BuildBook lets no exception out and returns null on failure, which call_once takes as
    // done: a missing book isn't read again until its entry is dropped.
    std::call_once(entry->Once, [&] { entry->Library = BuildBook(name, language); });
    library = entry->Library;
    return library != nullptr;
}

std::shared_ptr<const LibraryNode> LibraryNodesProvider::GetNodeForBooks(std::span<const std::u16string> books,
                                                                         std::u16string_view language,
                                                                         unsigned parallelism) const {
    // Shared with the queued tasks, because one may start after this method has returned; it then
    // finds no index left but still has to read the counter and the number of names.
    auto load = std::make_shared<BookLoad>();
    load->Read = [this](std::u16string_view name, Content& content) { return ReadContent(name, content); };
    bool core = false;
    for (const std::u16string& name : books) {
        if (IsCoreName(name)) {
            // Whatever the spelling, the core book is read once, where it is
            // first named.
            if (core)
                continue;
            core = true;
            // TryGetContent knows only this exact spelling and the empty name, so a name such as
            // DEFAULT has to be replaced before reading.
            load->Names.emplace_back(u"default");
        } else {
            load->Names.emplace_back(name);
        }
    }
    load->Contents.resize(load->Names.size());

    // With no names the subtraction below would wrap from 0 to a huge number of helpers. With 3
    // names and 8 threads it gives 2 helpers, the calling thread being the third worker.
    if (!load->Names.empty()) {
        unsigned threads = parallelism ? parallelism : static_cast<unsigned>(text::ProcessorCount());
        std::size_t helpers = std::min<std::size_t>(threads, load->Names.size()) - 1;
        for (std::size_t i = 0; i < helpers; ++i)
            languageserver::jsonrpc::ThreadPool::Shared().Queue([load] { load->Work(); });
        load->Work();
        std::unique_lock lock(load->Mutex);
        load->AllDone.wait(lock, [&] { return load->Done == load->Names.size(); });
    }

    // Merged in the order of the names, so equal names keep their order
    // whichever book finished loading first.
    LibraryNodeContent merged;
    for (const std::optional<Content>& content : load->Contents)
        if (content)
            Add(merged, *content);

    std::u16string languageId(language);
    auto location = std::make_shared<const PhpManualDocRefProvider>();
    if (core) {
        auto library = std::make_shared<PhpManualLibrary>(merged, u"manual", languageId, std::move(location));
        library->SetGlobalVars(ConsoleGlobals());
        return library;
    }
    return std::make_shared<const LibraryNodeFromContent>(merged, u"manual", languageId, std::move(location));
}

std::vector<std::u16string> LibraryNodesProvider::GetBookNames() {
    std::vector<std::u16string> names;
    for (const std::u16string& name : manual::ManualProvider::GetBookNames())
        names.push_back(name);
    return names;
}

std::vector<std::u16string> LibraryNodesProvider::AllReferencedExtensionsNames() {
    std::vector<std::u16string> names = GetBookNames();
    std::erase_if(names, [](const std::u16string& name) { return IsSpecialStub(name); });
    return names;
}

bool LibraryNodesProvider::IsSpecialStub(std::u16string_view name) {
    return name == u"wordpress" || name == u"composer" || name == u"php-amqp";
}

bool LibraryNodesProvider::TryGetContent(std::u16string_view name, Content& content) {
    try {
        std::optional<std::u16string_view> book;
        if (!name.empty() && name != u"default")
            book = name;
        auto stream = manual::ManualProvider::GetManualJsonStream(book);
        std::string json = stream->ReadToEnd();
        stream->Close();
        std::optional<Content> read = LibraryNodeContentContext::ReadContent(std::move(json));
        if (!read)
            return false;
        // Assigned only after a successful read, so when there is no book the caller's content
        // stays as it was.
        content = std::move(*read);
        return true;
    } catch (...) {
        // No such book, or one that does not read.
        return false;
    }
}

void LibraryNodesProvider::Add(LibraryNodeContent& target, const Content& source) {
    AppendList(target.Functions, source.Functions);
    AppendList(target.Types, source.Types);
    AppendList(target.Constants, source.Constants);
    AppendList(target.ClassAliases, source.ClassAliases);
    AppendList(target.Services, source.Services);
}

void LibraryNodesProvider::Add(LibraryNodeContent& target, const LibraryNodeContent& source) {
    // The cast selects the overload for plain content; without it this method would call itself
    // without end.
    Add(target, static_cast<const Content&>(source));
    if (source.configs && !source.configs->empty()) {
        if (!target.configs)
            target.configs.emplace();
        for (const auto& [key, value] : source.configs->Entries())
            target.configs->Set(key, value);
    }
    AppendList(target.Components, source.Components);
}

std::shared_ptr<const LibraryNodeFromContent>
LibraryNodesProvider::Merge(std::span<const std::shared_ptr<const LibraryNodeContent>> contents, std::u16string name,
                            std::u16string_view packageFolder, const nodes::tables::ITables* tables) const {
    LibraryNodeContent merged;
    for (const auto& content : contents)
        if (content)
            Add(merged, *content);
    // Null contents were skipped above, so an empty list, or one of nulls alone, still gives a
    // library, just one without declarations from stubs.
    return std::make_shared<const LibraryNodeFromContent>(
        merged, std::move(name), CurrentLanguageId(),
        std::make_shared<const ComposerNodesLocation>(std::u16string(packageFolder)), tables);
}

std::optional<std::filesystem::path> LibraryNodesProvider::PackageCachePath(const StubId& id) const {
    return PackageStubCache::Instance().PackageCachePath(id);
}

bool LibraryNodesProvider::TryCacheStub(const StubId& id, const LibraryNodeContent* content) const {
    return PackageStubCache::Instance().TryCacheStub(id, content);
}

bool LibraryNodesProvider::TryCacheStub(const StubId& id, std::string_view json) const {
    return PackageStubCache::Instance().TryCacheStub(id, json);
}

bool LibraryNodesProvider::TryGetCachedStub(const nodes::project::IProjectLogger* logger,
                                            const nodes::tables::ITables* tables, std::u16string_view packageFolder,
                                            const StubId& id, int32_t minVersion,
                                            std::shared_ptr<const LibraryNodeFromContent>& library,
                                            std::shared_ptr<const LibraryNodeContent>& content) const {
    library.reset();
    content.reset();
    std::shared_ptr<LibraryNodeContent> read;
    if (!PackageStubCache::Instance().TryReadCachedStub(logger, id, minVersion, read) || !read)
        return false;
    // Has to be built before the pointer to the content is moved out below. A stub id without a
    // name gives a library with an empty name.
    library = std::make_shared<const LibraryNodeFromContent>(
        *read, id.name.value_or(u""), CurrentLanguageId(),
        std::make_shared<const ComposerNodesLocation>(std::u16string(packageFolder)), tables);
    content = std::move(read);
    return true;
}

int LibraryNodesProvider::ClearCache(const nodes::project::IProjectLogger* logger) const {
    return PackageStubCache::Instance().ClearCache(logger);
}

std::future<std::optional<std::vector<StubId>>>
LibraryNodesProvider::CheckAsync(std::u16string kind, std::vector<StubId> ids, std::stop_token cancel) const {
    return RemoteStubCacheApi::Instance().CheckAsync(std::move(kind), std::move(ids), std::move(cancel));
}

// Names without a book are left out, so positions in the result need not match those in the names:
// if the second of three names has no book, the node of the third stands at index 1.
std::vector<std::shared_ptr<const LibraryNode>> ManualNodes::GetBookNodes(std::span<const std::u16string_view> names) {
    std::vector<std::shared_ptr<const LibraryNode>> libraries;
    for (std::u16string_view name : names) {
        std::shared_ptr<const LibraryNode> library;
        if (LibraryNodesProvider::Instance().TryGetBook(name, library))
            libraries.push_back(std::move(library));
    }
    return libraries;
}

} // namespace quorvale::php::library
