/*
 * Keeps two tables for a project, the composer.json entries by folder and the nodes read from
 * installed.json files, each a snapshot that writers copy and replace whole. A file event goes
 * through TryHandle: a changed composer.json is reloaded first, then the path is matched against
 * the known vendor folders, and then either the installed.json node is re-read or the file is
 * filtered, before vendor-file subscribers hear of it. Lookups load composer.json files lazily,
 * walking from a root down towards a path. Initialize subscribes and does the first read, and
 * needs an object owned by a shared_ptr; Dispose undoes the subscription and disposes the nodes.
 */
#include "project/composer/ComposerNodesCollection.h"

#include "library/nodes/LibraryNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/ProjectExtension.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "project/composer/IWorkspaceFileEvents.h"
#include "project/container/ProjectContainer.h"
#include "project/filesystem/PathUtils.h"
#include "project/nodes/FolderContentService.h"
#include "project/tables/ProjectTablesWithReferences.h"
#include "text/Exceptions.h"
#include "text/FolderContentChangedEventArgs.h"
#include "text/SplitStringExtension.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/LaravelNames.h"
#include "types/PathUtils.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

namespace quorvale::php::nodes::project {

namespace {

namespace fs = std::filesystem;
using controlflow::PathUtils;

constexpr std::u16string_view kSeparators = u"/\\";

bool IsSeparator(char16_t c) noexcept {
    return c == u'/' || c == u'\\';
}

fs::path ToFsPath(std::u16string_view path) {
    return fs::path(text::Utf16ToUtf8(path));
}

/// The next segment of a path that names a folder: empty segments and "."
/// say nothing, so "a//b" and "./a/b" walk like "a/b".
bool NextSegment(text::SplitStringEnumerator& segments, std::u16string_view& segment) noexcept {
    while (segments.MoveNext()) {
        segment = segments.Current();
        if (!segment.empty() && segment != u".")
            return true;
    }
    return false;
}

/// Moves `at` over separators and "." segments.
std::size_t SkipEmptySegments(std::u16string_view path, std::size_t at) noexcept {
    for (;;) {
        while (at < path.size() && IsSeparator(path[at]))
            ++at;
        // A dot counts as an empty segment only when a separator or the end follows, so ".git" and
        // ".." stop the walk and are compared as ordinary names. For "././a" the position goes 0,
        // 2, 4 and the result is 4, the index of "a".
        if (at < path.size() && path[at] == u'.' && (at + 1 == path.size() || IsSeparator(path[at + 1])))
            ++at;
        else
            return at;
    }
}

std::size_t SegmentEnd(std::u16string_view path, std::size_t at) noexcept {
    while (at < path.size() && !IsSeparator(path[at]))
        ++at;
    return at;
}

// Compares single UTF-16 units, so no buffer or locale is needed. Setting bit 0x20 folds ASCII
// letters but also pairs up other characters, such as "@" (0x40) with the backtick (0x60); the
// range test from "a" to "z" turns those pairs away. As soon as one side is outside ASCII, the
// simple upper-case forms decide.
bool SameIgnoringCase(char16_t a, char16_t b) noexcept {
    if (a == b)
        return true;
    if (a < 0x80 && b < 0x80)
        return (a | 0x20) == (b | 0x20) && (a | 0x20) >= u'a' && (a | 0x20) <= u'z';
    return text::ToUpperSimple(a) == text::ToUpperSimple(b);
}

/// Whether `path` is `folder` or lies below it, segment by segment ignoring
/// case (empty and "." segments skipped on both sides); `rest` views the part
/// of `path` after the folder. An empty folder holds every path. Both are
/// local paths (no file scheme). It runs on every file event and for every
/// known composer.json, so it walks the characters once and never allocates.
bool ContainsPath(std::u16string_view folder, std::u16string_view path, std::u16string_view& rest) noexcept {
    folder = PathUtils::TrimSlash(folder);
    // This is what lets an autoload rule with an empty path match everything below its
    // composer.json. Callers for which an empty folder means "unknown" must test for it first, as
    // IsVendorFileInRoot does.
    if (folder.empty()) {
        rest = path;
        return true;
    }
    // An absolute folder holds only absolute paths.
    if (IsSeparator(folder.front()) != (!path.empty() && IsSeparator(path.front())))
        return false;
    std::size_t i = 0, j = 0;
    for (;;) {
        i = SkipEmptySegments(folder, i);
        j = SkipEmptySegments(path, j);
        // The folder is used up, so the path lies in it or is the folder itself. The position in
        // the path has already moved past separators and "." segments, so the rest starts at a
        // real segment: folder "/srv/app" and path "/srv/App/./src/a.php" give "src/a.php", and a
        // path equal to the folder gives an empty rest.
        if (i == folder.size())
            break;
        if (j == path.size())
            return false;
        std::size_t folderEnd = SegmentEnd(folder, i), pathEnd = SegmentEnd(path, j);
        // Case is folded unit by unit, so segments of different length cannot match. This is also
        // what keeps "/srv/app" from holding "/srv/application": the lengths are 3 and 11.
        if (folderEnd - i != pathEnd - j)
            return false;
        for (; i < folderEnd; ++i, ++j)
            if (!SameIgnoringCase(folder[i], path[j]))
                return false;
    }
    while (j < path.size() && IsSeparator(path[j]))
        ++j;
    rest = path.substr(j);
    return true;
}

bool ContainsPath(std::u16string_view folder, std::u16string_view path) noexcept {
    std::u16string_view rest;
    return ContainsPath(folder, path, rest);
}

/// Already in the form of the composer.json keys: absolute, "/"-separated,
/// nothing to resolve, no trailing separator.
bool IsKeyForm(std::u16string_view path) noexcept {
    // Every test here must be at least as strict as the rewriting in FolderKey, because a path
    // that passes is used as a map key unchanged. A path let through with "..", a doubled
    // separator or a backslash would give one folder two keys.
    if (path.empty() || path.front() != u'/')
        return false;
    if (path.size() == 1)
        return true;
    if (path.back() == u'/')
        return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(kSeparators, start);
        if (end == std::u16string_view::npos)
            end = path.size();
        std::u16string_view segment = path.substr(start, end - start);
        // A backslash is found at the end of the segment it closes, so "/a\b" fails on its first
        // segment, while "/a/b" passes both and leaves the loop when start moves beyond the size.
        if (segment.empty() || segment == u"." || segment == u".." || (end < path.size() && path[end] == u'\\'))
            return false;
        start = end + 1;
    }
    return true;
}

/// The key form of a local folder path; views `path` when it is in that
/// form already, else `buffer`.
std::u16string_view FolderKey(std::u16string_view path, std::u16string& buffer) {
    // The result views either the argument or the buffer, so both must outlive it. The common case
    // costs one scan and no allocation.
    if (IsKeyForm(path))
        return path;
    buffer.assign(path);
    for (char16_t& c : buffer)
        if (c == u'\\')
            c = u'/';
    buffer = utils::filesystem::GetFullPath(buffer);
    return buffer;
}

std::u16string Join(std::u16string_view folder, std::u16string_view name) {
    return utils::filesystem::Combine(folder, name);
}

/// `folder` joined with a configured relative or absolute folder, made full;
/// `fallback` for a setting that is null, empty or white space.
text::SharedString ConfiguredFolder(std::u16string_view folder, const text::SharedString& setting,
                                    std::u16string_view fallback) {
    std::u16string_view value = setting.View();
    // A null setting gives an empty view, so the loop does not run and blank stays true; null,
    // empty and white space thus share one path to the fallback.
    bool blank = true;
    for (char16_t c : value)
        if (!text::IsWhiteSpace(c))
            blank = false;
    if (blank)
        value = fallback;
    // A leading separator marks the setting as absolute and drops the folder. With the folder
    // "/p", the setting "lib/deps" gives "/p/lib/deps", "/opt/deps" stays as it is, and "../deps"
    // is joined first and then resolved by GetFullPath.
    std::u16string joined = !value.empty() && IsSeparator(value.front()) ? std::u16string(value) : Join(folder, value);
    for (char16_t& c : joined)
        if (c == u'\\')
            c = u'/';
    return text::SharedString::Make(utils::filesystem::GetFullPath(joined));
}

// A path without a separator is returned whole, and one that ends in a separator gives an empty
// name.
std::u16string_view FileName(std::u16string_view path) noexcept {
    std::size_t last = path.find_last_of(kSeparators);
    return last == std::u16string_view::npos ? path : path.substr(last + 1);
}

// The error_code overload reports a missing or unreadable path as false instead of throwing. A
// folder of that name is also false, since only a regular file counts.
bool FileExists(std::u16string_view path) {
    std::error_code error;
    return fs::is_regular_file(ToFsPath(path), error);
}

// On failure the time is not meaningful, so callers must look at the result before they compare
// it.
bool TryLastWriteTime(std::u16string_view path, fs::file_time_type& time) {
    std::error_code error;
    time = fs::last_write_time(ToFsPath(path), error);
    return !error;
}

/// The whole file, or false with a message.
bool ReadWholeFile(std::u16string_view path, std::string& text, std::string& error) {
    fs::path file = ToFsPath(path);
    std::error_code code;
    std::uintmax_t size = fs::file_size(file, code);
    if (code) {
        error = code.message();
        return false;
    }
    // The size is tested before the buffer is made, so an oversized file costs no memory.
    if (size > ComposerNodesCollection::kMaxFileSize) {
        error = "The file is larger than 64 MiB.";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "The file could not be opened.";
        return false;
    }
    // Read no more than the cap even when the file grows meanwhile.
    text.resize(static_cast<std::size_t>(size) + 1);
    // One byte more than the measured size is asked for, so a file that has not changed ends in a
    // short read, which sets eofbit and failbit. That is the expected end and not an error, which
    // is why only bad() is tested.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = "The file could not be read.";
        return false;
    }
    // gcount cuts the buffer to what was really read, which drops the extra byte and also covers a
    // file that shrank after it was measured. A file of exactly the cap that grew meanwhile fills
    // the extra byte and is refused by the next test.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > ComposerNodesCollection::kMaxFileSize) {
        error = "The file is larger than 64 MiB.";
        return false;
    }
    return true;
}

/// The text after a UTF-8 byte-order mark and leading white space.
std::string_view SkipLeadingWhiteSpace(std::string_view text) noexcept {
    // substr clamps its length, so a text shorter than three bytes compares unequal and does not
    // throw.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n' || text.front() == '\f' || text.front() == '\v'))
        text.remove_prefix(1);
    return text;
}

/// One attempt: false with a message on a read or JSON failure.
bool ReadComposerFile(std::u16string_view path, std::shared_ptr<const ComposerJsonModel>& model, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error))
        return false;
    // The first significant byte chooses the layout, so the byte-order mark and white space have
    // to go before it is looked at. The view points into bytes, which lives until both readers
    // below have returned.
    std::string_view text = SkipLeadingWhiteSpace(bytes);
    if (!text.empty() && text.front() == '[') {
        // installed.json of the older layout: a bare array of packages.
        auto result = std::make_shared<ComposerJsonModel>();
        if (!ComposerJsonModelContext::ReadPackageList(text, result->Packages, error))
            return false;
        model = std::move(result);
        return true;
    }
    return ComposerJsonModelContext::ReadModel(text, model, error);
}

/// Calls `f(root)` for each root folder of the project that has a path, in
/// order, until it answers true.
template <class F>
bool AnyRoot(const IProjectFolder* project, F&& f) {
    // The buffer for the decoded root is declared outside the loop because the root view handed to
    // f may rest on it. It is reused in the next step, so f must not keep the view.
    ProjectExtension::ProjectRootDirsEnumerator roots(project, true);
    std::u16string decoded;
    while (roots.MoveNext()) {
        std::u16string_view root = PathUtils::TrimFileScheme(roots.Current().View(), decoded);
        if (f(root))
            return true;
    }
    return false;
}

} // namespace

// --- ComposerJsonNode -----------------------------------------------------------------------

ComposerJsonNode ComposerJsonNode::Create(std::shared_ptr<const ComposerJsonModel> model, std::u16string_view folder) {
    ComposerJsonNode node;
    node.Folder = text::SharedString::Make(folder);
    node.ComposerJsonPath = text::SharedString::Make(Join(folder, u"composer.json"));
    // Folder and ComposerJsonPath are set above this line, so they are filled even without a
    // model; the vendor folders, the installed.json path and the rules stay empty. Readers tell
    // such a node by its null VendorDir.
    if (!model)
        return node;
    // The pointer reaches into the model, so the model may be moved into the node only after the
    // folders and rules have been taken from it. An absent "config" passes a null setting, which
    // ConfiguredFolder turns into the fallback.
    const ConfigModel* config = model->Config ? &*model->Config : nullptr;
    node.VendorDir = ConfiguredFolder(folder, config ? config->VendorDir : text::SharedString(), u"vendor");
    node.BinDir = ConfiguredFolder(folder, config ? config->BinDir : text::SharedString(), u"vendor/bin");
    node.InstalledJsonPath =
        text::SharedString::Make(Join(Join(node.VendorDir.View(), u"composer"), u"installed.json"));
    node.PsrRules = model->PsrAutoloadRules();
    node.Model = std::move(model);
    return node;
}

// --- Construction -----------------------------------------------------------------------------

ComposerNodesCollection::ComposerNodesCollection(const containers::ProjectContainer* project)
    : project_(project), composerJsons_(std::make_shared<const ComposerJsonMap>()),
      nodes_(std::make_shared<const ComposerNodeList>()) {
    // Both tables begin as empty snapshots rather than null, so readers can dereference them from
    // the start. The project is kept as a plain pointer and is not owned; after disposal the
    // methods that would use it check the flag first.
    if (!project)
        throw ArgumentNullException("project");
}

ComposerNodesCollection::~ComposerNodesCollection() {
    Dispose();
}

void ComposerNodesCollection::Initialize() {
    // The exchange lets one caller through, however many threads arrive; later calls return at
    // once, without waiting for the first one to finish.
    if (initialized_.exchange(true, std::memory_order_acq_rel) || IsDisposed())
        return;
    std::shared_ptr<IProjectFolderContentService> service = project_->ContentService();
    if (service) {
        // The handler holds a weak reference, so the subscription does not keep the collection
        // alive, and an event that arrives during its destruction finds nothing to lock.
        // weak_from_this is empty unless a shared_ptr owns the object, and then events would be
        // dropped.
        std::weak_ptr<ComposerNodesCollection> weak = weak_from_this();
        auto forward = [weak](const FolderContentChangedEventArgs& e) {
            if (auto self = weak.lock())
                self->FileEvent(e);
        };
        std::lock_guard lock(subscriptionLock_);
        // The flag is tested under subscriptionLock_, which Dispose takes after it has set the
        // flag. Either this block sees the flag and does not subscribe, or Dispose comes later and
        // finds the service and token to remove.
        if (!IsDisposed()) {
            // The workspace takes its file events from the editor; any other
            // project watches its folder.
            if (auto* workspace = dynamic_cast<IWorkspaceFileEvents*>(service.get())) {
                fileEventToken_ = workspace->_file_event().Add(forward);
                contentService_ = service;
            } else if (auto* folder = dynamic_cast<FolderContentService*>(service.get())) {
                folder->EnsureFsWatcher();
                fileEventToken_ = folder->_file_event().Add(
                    [forward](FolderContentService&, const FolderContentChangedEventArgs& e) { forward(e); });
                contentService_ = service;
            }
        }
    }

    std::u16string decoded;
    std::u16string_view dir = PathUtils::TrimFileScheme(project_->ProjectDir().View(), decoded);
    if (dir.empty())
        return;
    std::u16string installed = Join(Join(Join(PathUtils::TrimSlash(dir), u"vendor"), u"composer"), u"installed.json");
    // The subscription is already in place here, so a change made while the first read runs still
    // arrives as an event. Passing false keeps this from reloading composer.json or raising a
    // vendor-file event.
    TryHandle(installed, false);
    // A root whose composer.json moves the vendor folder has its installed.json there.
    std::u16string keyBuffer;
    std::u16string_view key = FolderKey(PathUtils::TrimSlash(dir), keyBuffer);
    // The snapshot is taken after the first TryHandle because the walk inside that call is what
    // loads the root's composer.json. For "/p" with the vendor-dir "lib", the default
    // "/p/vendor/composer/installed.json" lies in no vendor folder and is turned down, and
    // "/p/lib/composer/installed.json" is tried next. When both paths are equal the second call is
    // left out.
    std::shared_ptr<const ComposerJsonMap> jsons = ComposerJsons();
    auto root = jsons->find(key);
    if (root != jsons->end() && !root->second->InstalledJsonPath.IsNull() &&
        !FilePathComparer::Equals(root->second->InstalledJsonPath.View(), installed))
        TryHandle(root->second->InstalledJsonPath.View(), false);
}

void ComposerNodesCollection::Dispose() {
    // Setting the flag comes before all else: the other methods test it, and those that test it
    // under a lock rely on it being visible before Dispose takes that lock.
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    nodeChanged_.Clear();
    vendorFileChanged_.Clear();
    std::shared_ptr<IProjectFolderContentService> service;
    uint64_t token = 0;
    {
        std::lock_guard lock(subscriptionLock_);
        service = std::move(contentService_);
        token = fileEventToken_;
    }
    if (auto* workspace = dynamic_cast<IWorkspaceFileEvents*>(service.get()))
        workspace->_file_event().Remove(token);
    else if (auto* folder = dynamic_cast<FolderContentService*>(service.get()))
        folder->_file_event().Remove(token);

    std::shared_ptr<const ComposerNodeList> nodes;
    {
        // HandleInstalledJsonChanged tests the flag while holding this lock, so once the list is
        // emptied here no later call can add a node that nobody would dispose.
        std::lock_guard lock(nodesLock_);
        nodes = nodes_.Load();
        nodes_.Store(std::make_shared<const ComposerNodeList>());
    }
    // Callers that still hold an older snapshot keep their nodes alive and learn from the flag
    // that these are out of date.
    for (const auto& node : *nodes)
        node->Dispose();
    composerJsons_.Store(std::make_shared<const ComposerJsonMap>());
}

// The fallback is installed for the whole process and not for one collection, so call_once lets
// any number of projects ask for it. It captures nothing: the project comes in as an argument, and
// projects without composer packages get null before the shared "composer" book is looked up.
void ComposerNodesCollection::InstallTablesFallback() {
    static std::once_flag once;
    std::call_once(once, [] {
        containers::ProjectTablesWithReferences::SetComposerFallback(
            [](const containers::ProjectContainer& project,
               const syntax::QualifiedName& name) -> std::shared_ptr<const tables::ITableType> {
                if (!project.HasComposerPackages())
                    return nullptr;
                std::shared_ptr<const library::LibraryNode> book;
                if (!library::LibraryNodesProvider::Instance().TryGetBook(u"composer", book) || !book)
                    return nullptr;
                return book->GetClass(name);
            });
    });
}

// --- Reading ------------------------------------------------------------------------------------

bool ComposerNodesCollection::TryParseJson(const IProject* project, std::u16string_view path,
                                           std::shared_ptr<const ComposerJsonModel>& model) {
    // A file event can arrive while the file is still being written, so a failure is tried again
    // after 10 ms, for three attempts and at most two pauses. Each failed attempt is logged.
    constexpr int kAttempts = 3;
    for (int attempt = 0;; ++attempt) {
        model.reset();
        // Existence is tested on every attempt, so a missing file, or one deleted between
        // attempts, ends the loop without a log entry.
        if (!FileExists(path))
            return false;
        std::string error;
        try {
            // A file that holds the JSON literal null reads without error but gives no model. That
            // is a final false and is not tried again.
            if (ReadComposerFile(path, model, error))
                return model != nullptr;
        } catch (const std::exception& e) {
            error = e.what();
        }
        model.reset();
        ProjectExtension::LogError(project,
                                   u"Parsing '" + std::u16string(path) + u"' errored: " + text::Utf8ToUtf16(error));
        if (attempt + 1 >= kAttempts)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ComposerNodesCollection::TryParseJson(std::u16string_view path,
                                           std::shared_ptr<const ComposerJsonModel>& model) const {
    // After disposal the project pointer is no longer used; null is passed in its place.
    return TryParseJson(IsDisposed() ? nullptr : project_, path, model);
}

void ComposerNodesCollection::LogError(std::u16string_view message) const {
    if (!IsDisposed())
        ProjectExtension::LogError(project_, message);
}

// The time is kept as a bare tick count in an atomic, so events on several threads can set it
// without a lock.
void ComposerNodesCollection::Touch() noexcept {
    lastChange_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
}

// --- composer.json entries ----------------------------------------------------------------

bool ComposerNodesCollection::GetOrUpdateComposerJson(std::u16string_view folder, bool force, ComposerJsonNode& node) {
    std::shared_ptr<const ComposerJsonNode> found = FindOrLoad(folder, force);
    node = found ? *found : ComposerJsonNode();
    return found != nullptr;
}

bool ComposerNodesCollection::GetOrUpdateComposerJson(std::u16string_view root, std::u16string_view relativePath,
                                                      ComposerJsonNode& node) {
    std::shared_ptr<const ComposerJsonNode> found = FindOrLoadOnTheWay(root, relativePath);
    node = found ? *found : ComposerJsonNode();
    return found != nullptr;
}

// Answers from the table unless force is set, else reads the file and publishes the outcome. A
// miss is not recorded, so a composer.json created later is found by the next lookup even without
// an event. Two threads may read the same folder at once; the later update then replaces an equal
// entry.
std::shared_ptr<const ComposerJsonNode> ComposerNodesCollection::FindOrLoad(std::u16string_view folder, bool force) {
    std::u16string decoded;
    folder = PathUtils::TrimFileScheme(folder, decoded);
    if (folder.empty() || IsDisposed())
        return nullptr;
    std::u16string keyBuffer;
    // The key may view the folder argument or the buffer. Both outlive the update callbacks below,
    // which turn it into an owned string for the map.
    std::u16string_view key = FolderKey(folder, keyBuffer);
    if (!force) {
        std::shared_ptr<const ComposerJsonMap> jsons = ComposerJsons();
        auto found = jsons->find(key);
        if (found != jsons->end())
            return found->second;
    }
    std::shared_ptr<const ComposerJsonModel> model;
    if (TryParseJson(Join(key, u"composer.json"), model)) {
        auto node = std::make_shared<const ComposerJsonNode>(ComposerJsonNode::Create(std::move(model), key));
        // The callback copies the table and changes the copy, so a thread walking an older
        // snapshot is not disturbed. It copies the node pointer and does not move it, so running
        // it again from a newer table gives the right result too.
        composerJsons_.Update([&](const std::shared_ptr<const ComposerJsonMap>& old) {
            auto next = std::make_shared<ComposerJsonMap>(*old);
            (*next)[std::u16string(key)] = node;
            return next;
        });
        return node;
    }
    // The file is gone or unreadable, so an entry from an earlier read must not keep answering.
    // The count test spares a copy of the table in the usual case, where the folder was not known.
    if (ComposerJsons()->count(key) != 0)
        composerJsons_.Update([&](const std::shared_ptr<const ComposerJsonMap>& old) {
            auto next = std::make_shared<ComposerJsonMap>(*old);
            next->erase(std::u16string(key));
            return next;
        });
    return nullptr;
}

std::shared_ptr<const ComposerJsonNode> ComposerNodesCollection::FindOrLoadOnTheWay(std::u16string_view root,
                                                                                    std::u16string_view relativePath) {
    std::u16string decoded;
    root = PathUtils::TrimFileScheme(root, decoded);
    // Without a root there is nowhere to start: the walk would begin at the
    // file system's root and let a composer.json there answer.
    if (root.empty())
        return nullptr;
    std::u16string keyBuffer;
    std::u16string_view rootKey = FolderKey(PathUtils::TrimSlash(root), keyBuffer);
    text::SplitStringEnumerator segments(relativePath, kSeparators);
    std::u16string_view segment;
    // The root's own composer.json usually answers: no copy of the root then.
    if (!NextSegment(segments, segment))
        return nullptr;
    // The outermost composer.json wins, and the walk goes deeper only when a folder has none. For
    // "src/a/b.php" it tries the root, then root/src, then root/src/a. The last segment is taken
    // as the file's own name and not tried as a folder.
    if (auto found = FindOrLoad(rootKey, false))
        return found;
    std::u16string folder(rootKey);
    for (;;) {
        // A ".." would lead back out of the folder built so far, so the walk ends there:
        // "src/../b.php" tries the root and root/src and then gives up.
        if (segment == u"..")
            return nullptr;
        // The root "/" already ends in a separator. Adding another would give "//srv", which is
        // not in key form and would need a buffer and a full resolve on each step.
        if (folder.size() > 1)
            folder += u'/';
        folder += segment;
        if (!NextSegment(segments, segment))
            return nullptr;
        if (auto found = FindOrLoad(folder, false))
            return found;
    }
}

// --- Questions ------------------------------------------------------------------------------

bool ComposerNodesCollection::IsVendorFileInRoot(std::u16string_view root, std::u16string_view path,
                                                 text::SharedString& installedJsonPath, text::SharedString& vendorDir) {
    installedJsonPath = {};
    vendorDir = {};
    std::u16string_view rest;
    // ContainsPath lets an empty folder hold every path, so an empty root has to be refused before
    // it is asked.
    if (root.empty() || !ContainsPath(root, path, rest))
        return false;
    // Called for its side effect: it brings the composer.json on the way into the table. The
    // snapshot must be taken afterwards, or a first question about a project would find no vendor
    // folder.
    FindOrLoadOnTheWay(root, rest);
    std::shared_ptr<const ComposerJsonMap> jsons = ComposerJsons();
    // All known entries are tried and not just the one found on the way, since a nested
    // composer.json has a vendor folder of its own. Both outputs come from the same entry and so
    // belong together.
    for (const auto& [folder, entry] : *jsons) {
        if (!entry->VendorDir.IsNull() && ContainsPath(entry->VendorDir.View(), path)) {
            installedJsonPath = entry->InstalledJsonPath;
            vendorDir = entry->VendorDir;
            return true;
        }
    }
    return false;
}

bool ComposerNodesCollection::IsVendorFile(std::u16string_view root, std::u16string_view path,
                                           text::SharedString& installedJsonPath, text::SharedString& vendorDir) {
    std::u16string decodedRoot, decodedPath;
    return IsVendorFileInRoot(PathUtils::TrimFileScheme(root, decodedRoot),
                              PathUtils::TrimFileScheme(path, decodedPath), installedJsonPath, vendorDir);
}

bool ComposerNodesCollection::IsVendorFile(std::u16string_view path, text::SharedString& installedJsonPath,
                                           text::SharedString& vendorDir) {
    installedJsonPath = {};
    vendorDir = {};
    if (IsDisposed())
        return false;
    std::u16string decoded;
    std::u16string_view trimmed = PathUtils::TrimFileScheme(path, decoded);
    return AnyRoot(project_, [&](std::u16string_view root) {
        return IsVendorFileInRoot(root, trimmed, installedJsonPath, vendorDir);
    });
}

bool ComposerNodesCollection::IsComposerCachePath(std::u16string_view path) {
    controlflow::PathSegmentEnumerator segments = PathUtils::EnumerateSegments(path);
    bool vendor = false, composer = false;
    while (segments.MoveNext()) {
        std::u16string_view segment = segments.Current();
        // The segment is judged before the flags are updated, so the eight lower-case hex digits
        // must come right after "vendor/composer". "vendor/composer/1a2b3c4d/x.php" answers true;
        // in "vendor/acme/composer/1a2b3c4d" the segment "acme" clears the flag, so "composer"
        // does not count.
        if (composer && segment.size() == 8) {
            bool hex = true;
            for (char16_t c : segment)
                if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
                    hex = false;
            if (hex)
                return true;
        }
        if (segment == u"vendor") {
            vendor = true;
        } else if (vendor && segment == u"composer") {
            composer = true;
        } else {
            vendor = false;
            composer = false;
        }
    }
    return false;
}

bool ComposerNodesCollection::IsInstallPathIgnored(const IProjectFolder& project, std::u16string_view vendorDir,
                                                   std::u16string_view installPath) {
    std::u16string decodedVendor, decodedPath;
    std::u16string_view path = PathUtils::TrimFileScheme(installPath, decodedPath);
    // A package is ignored in two cases: it lies in the vendor folder, or it lies outside every
    // project root. What remains, such as a path package at "/p/packages/lib" in the project "/p",
    // is not ignored.
    if (ContainsPath(PathUtils::TrimFileScheme(vendorDir, decodedVendor), path))
        return true;
    return !AnyRoot(&project, [&](std::u16string_view root) { return ContainsPath(root, path); });
}

bool ComposerNodesCollection::IsPackageIgnored(std::u16string_view vendorName,
                                               std::u16string_view projectName) noexcept {
    return vendorName == u"phpstan" && projectName == u"php-8-stubs";
}

bool ComposerNodesCollection::TryGetPsrRule(std::u16string_view filePath, text::SharedString& composerDir,
                                            PsrRule& rule) const {
    composerDir = {};
    rule = PsrRule();
    std::shared_ptr<const ComposerJsonMap> jsons = ComposerJsons();
    // Works from the entries already loaded and reads no file, so it can be const; a composer.json
    // nobody has asked about yet is not considered.
    if (jsons->empty() || IsDisposed())
        return false;
    std::u16string decodedDir, decodedPath;
    std::size_t rootLength =
        PathUtils::TrimSlash(PathUtils::TrimFileScheme(project_->ProjectDir().View(), decodedDir)).size();
    std::u16string_view file = PathUtils::TrimFileScheme(filePath, decodedPath);
    std::u16string_view folder = file;
    const ComposerJsonNode* entry = nullptr;
    // Climbs from the file to the project folder and stops at the nearest entry. With the project
    // "/p" and an entry there, "/p/src/A/B.php" is cut to "/p/src/A", "/p/src" and "/p", whose
    // length 2 still passes the test. The nearest entry decides alone: if none of its rules fits,
    // folders further up are not asked.
    while (folder.size() >= rootLength) {
        auto found = jsons->find(folder);
        if (found != jsons->end()) {
            // The raw pointer stays valid because the snapshot in jsons holds the entry until the
            // method returns.
            entry = found->second.get();
            break;
        }
        std::size_t last = folder.find_last_of(kSeparators);
        if (last == std::u16string_view::npos)
            return false;
        folder = folder.substr(0, last);
    }
    std::u16string_view rest;
    if (!entry || !ContainsPath(folder, file, rest))
        return false;
    // Rules are tried in the order the model lists them and the first whose folder holds the file
    // is returned. Rule paths are relative to the composer.json, so they are compared with the
    // rest, here "src/A/B.php", and not with the full path.
    for (const PsrRule& candidate : entry->PsrRules) {
        if (ContainsPath(candidate.Path.View(), rest)) {
            composerDir = entry->Folder;
            rule = candidate;
            return true;
        }
    }
    return false;
}

// --- File events -------------------------------------------------------------------------

void ComposerNodesCollection::FileEvent(const FolderContentChangedEventArgs& e) {
    TryHandle(e.FullPath, true);
}

bool ComposerNodesCollection::TryHandle(std::u16string_view pathOrUri, bool fileEvent) {
    if (IsDisposed())
        return false;
    std::u16string decoded;
    std::u16string_view path = PathUtils::TrimFileScheme(pathOrUri, decoded);
    std::u16string_view name = FileName(path);
    // The reload has to come before the vendor test below: when an edit moves vendor-dir, the path
    // must be judged by the new folder and not by the entry read earlier.
    if (fileEvent && name == u"composer.json")
        FindOrLoad(PathUtils::GetDirectoryName(path), true);

    text::SharedString installedJsonPath, vendorDir;
    if (!AnyRoot(project_, [&](std::u16string_view root) {
            return IsVendorFileInRoot(root, path, installedJsonPath, vendorDir);
        }))
        return false;
    // Comes before the filters below, so a vendor file that is then passed over still moves the
    // time of the last change.
    Touch();

    // An event can name the vendor folder itself, for example when it is deleted or renamed as a
    // whole; the installed.json in it is then checked as if it had been named. The paths come from
    // the matching entry and not from the event.
    if (name == u"installed.json" || name == u"vendor") {
        HandleInstalledJsonChanged(installedJsonPath, vendorDir);
    } else {
        // Files of no package: IDE helpers, composer's own scripts, and
        // packages linked in from elsewhere, which the workspace indexes.
        if (name == u".phpstorm.meta.php" || name == u"ide.json")
            return false;
        std::u16string_view rest;
        if (ContainsPath(vendorDir.View(), path, rest)) {
            text::SplitStringEnumerator segments(rest, kSeparators);
            std::u16string_view first, second;
            // The second segment is looked for only when there is a first. Both stay empty if the
            // rest is too short, and the tests below allow for that.
            if (NextSegment(segments, first))
                NextSegment(segments, second);
            if (first == u"_laravel_idea" || first == controlflow::LaravelNames::MarkerText())
                return false;
            // Skips files directly in vendor/composer, such as "autoload_real.php", by the dot
            // inside the second segment. An empty second segment contains no dot, so front() is
            // not reached for it.
            if (text::EqualsIgnoreCase(first, u"composer") && second.find(u'.') != std::u16string_view::npos &&
                second.front() != u'.')
                return false;
            std::u16string target;
            if (!first.empty() && !second.empty() &&
                PathUtils::TryResolveLinkTarget(Join(Join(vendorDir.View(), first), second), target))
                return false;
        }
    }

    if (fileEvent && !vendorFileChanged_.Empty()) {
        std::shared_ptr<ComposerNode> node;
        // The node is looked up again after the handling above, so subscribers get the one just
        // created and not the one it replaced. A vendor folder whose installed.json has no node
        // raises nothing.
        if (TryGetNode(*Nodes(), installedJsonPath.View(), node)) {
            // A failing subscriber is logged here, so its exception does not reach the source of
            // the file event.
            try {
                vendorFileChanged_.Raise(*this, VendorFileChangeEventArgs(node, std::u16string(pathOrUri)));
            } catch (const std::exception& error) {
                LogError(u"Handling file change: " + text::Utf8ToUtf16(error.what()));
            }
        }
    }
    return true;
}

void ComposerNodesCollection::ForceRefresh() {
    ComposerReferencesSetup::SetOnlineCacheEnabled(false);
    std::shared_ptr<const IProjectLogger> logger =
        IsDisposed() ? nullptr : ProjectExtension::TryGetProjectLogger(project_);
    library::LibraryNodesProvider::Instance().ClearCache(logger.get());
    Touch();
    // Runs last, so that subscribers who ask again find the cache cleared and the change time
    // moved. No file is read and no node is replaced; the same node stands on both sides of the
    // event, which marks a refresh.
    std::shared_ptr<const ComposerNodeList> nodes = Nodes();
    for (const auto& node : *nodes)
        FireNodeChanged(node, node);
}

// --- installed.json nodes -----------------------------------------------------------------

void ComposerNodesCollection::HandleInstalledJsonChanged(const text::SharedString& installedJsonPath,
                                                         const text::SharedString& vendorDir) {
    if (installedJsonPath.IsEmpty())
        return;
    bool exists = FileExists(installedJsonPath.View());
    std::shared_ptr<ComposerNode> oldNode, newNode;
    bool changed = false;
    {
        // The lock is held over the compare, the read and the store, so two events for one file
        // cannot both add a node. The price is that other updates wait while the file is parsed,
        // retries included.
        std::lock_guard lock(nodesLock_);
        if (IsDisposed())
            return;
        std::shared_ptr<const ComposerNodeList> nodes = nodes_.Load();
        TryGetNode(*nodes, installedJsonPath.View(), oldNode);
        fs::file_time_type written;
        // Saving one file often raises several events; a time stamp not newer than the node's ends
        // the later ones here. If the time cannot be read, the test fails and the file is handled
        // as changed.
        if (oldNode && exists && TryLastWriteTime(installedJsonPath.View(), written) &&
            written <= oldNode->LastWriteTimeUtc())
            return;
        if (exists)
            TryCreateNode(installedJsonPath, vendorDir, newNode);
        // Works on a copy, which is stored only when something changed. Without an old node, a
        // successful read adds one and a failed read changes nothing. With an old node, a
        // successful read replaces it, and a missing or unreadable file removes it.
        auto next = std::make_shared<ComposerNodeList>(*nodes);
        if (!oldNode) {
            if (newNode) {
                next->push_back(newNode);
                changed = true;
            }
        } else {
            changed = UpdateNodeNoLock(*next, oldNode, newNode);
        }
        if (changed)
            nodes_.Store(std::move(next));
    }
    // Raised after the lock is released, so a subscriber may call back into the collection.
    if (changed)
        FireNodeChanged(oldNode, newNode);
}

bool ComposerNodesCollection::TryGetNode(const ComposerNodeList& nodes, std::u16string_view installedJsonPath,
                                         std::shared_ptr<ComposerNode>& node) {
    for (const auto& candidate : nodes) {
        if (FilePathComparer::Equals(candidate->Path().View(), installedJsonPath)) {
            node = candidate;
            return true;
        }
    }
    // Clears the output on a miss, so a caller may ignore the result and test the pointer, as
    // HandleInstalledJsonChanged does.
    node.reset();
    return false;
}

bool ComposerNodesCollection::TryCreateNode(const text::SharedString& installedJsonPath,
                                            const text::SharedString& vendorDir,
                                            std::shared_ptr<ComposerNode>& node) const {
    node.reset();
    // The time stamp is taken before reading, so that a write during the
    // read makes the next event read again.
    fs::file_time_type written;
    if (!TryLastWriteTime(installedJsonPath.View(), written))
        return false;
    std::shared_ptr<const ComposerJsonModel> model;
    if (!TryParseJson(installedJsonPath.View(), model))
        return false;
    node = std::make_shared<ComposerNode>(installedJsonPath, vendorDir, std::move(model), written);
    return true;
}

// Expects the caller to hold nodesLock_ and to pass its own copy of the list, not the published
// one. The old node is found by identity and not by path, and it is disposed before the new list
// is stored, so holders of the earlier list can already see that it is out of date.
bool ComposerNodesCollection::UpdateNodeNoLock(ComposerNodeList& nodes, const std::shared_ptr<ComposerNode>& oldNode,
                                               const std::shared_ptr<ComposerNode>& newNode) {
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (*it != oldNode)
            continue;
        oldNode->Dispose();
        if (newNode)
            *it = newNode;
        else
            nodes.erase(it);
        // Returning at once matters after the erase, which leaves the iterator invalid.
        return true;
    }
    return false;
}

void ComposerNodesCollection::FireNodeChanged(const std::shared_ptr<ComposerNode>& oldNode,
                                              const std::shared_ptr<ComposerNode>& newNode) {
    // The pair tells the kind of change: a null old node means added, a null new node means gone
    // or unreadable, and two different nodes mean read again.
    if (!nodeChanged_.Empty())
        nodeChanged_.Raise(*this, ComposerNodeChangeEventArgs{oldNode, newNode});
}

} // namespace quorvale::php::nodes::project
