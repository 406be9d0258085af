/*
 * Makes one installed composer package answer symbol lookups, either from a cached library or from
 * a folder of files parsed here. `ReadFiles` tries the cache first, then publishes a new folder
 * and fills it with several threads. Lookups copy the current answer under `lock_` and forward to
 * its node without holding the lock. Later file changes are only collected, until
 * `UpdateDirtyFiles` reads them into the same folder. `lock_` guards the answer, the content, the
 * dirty paths and the archives, while disposal is an atomic flag that long operations keep
 * checking. The object must be owned by a `shared_ptr` before `ReadFiles` runs.
 */
#include "project/packages/ComposerPackageProject.h"

#include "library/nodes/LibraryNodeFromContent.h"
#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"
#include "project/composer/ComposerNodesCollection.h"
#include "project/composer/ComposerReferencesSetup.h"
#include "project/nodes/FolderContentService.h"
#include "project/packages/ComposerPackageFolder.h"
#include "project/packages/ComposerPharFile.h"
#include "project/packages/PackageSourceFiles.h"
#include "project/phar/PharFile.h"
#include "project/serialization/ProjectContainerSerializer.h"
#include "support/ThreadPool.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/PathUtils.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <set>
#include <vector>

namespace quorvale::php::nodes::project::packages {

namespace fs = std::filesystem;
using controlflow::PathUtils;

// The model is copied, so the caller's object need not outlive the call. The owner is held weakly,
// but its logger is kept, so logging does not depend on the owner still being alive.
ComposerPackageProject::ComposerPackageProject(const std::shared_ptr<containers::ProjectContainer>& owner,
                                               std::shared_ptr<ComposerNode> composerNode, const PackageModel* model)
    : composerNode_(std::move(composerNode)) {
    if (!composerNode_)
        throw ArgumentNullException("composerNode");
    if (!model)
        throw ArgumentNullException("model");
    if (!owner)
        throw ArgumentNullException("owner");
    owner_ = owner;
    logger_ = owner->Logger();
    model_ = *model;
    fullPath_ = ResolveFullPackagePath(*composerNode_, model_);
    std::u16string relative;
    // Packages installed outside the vendor folder are never cached.
    if (!PathUtils::IsSubPath(composerNode_->VendorPath().View(), fullPath_, relative,
                              text::StringComparison::OrdinalIgnoreCase))
        cacheableOverride_.store(0, std::memory_order_relaxed);
}

ComposerPackageProject::~ComposerPackageProject() = default;

// For `/app/vendor/composer/installed.json` and the install path `../acme/log`, the joined path is
// `/app/vendor/composer/installed.json/../../acme/log`, which normalises to
// `/app/vendor/acme/log`. An absolute install path replaces the base altogether. Without an
// install path the result is the vendor folder plus the package name.
std::u16string ComposerPackageProject::ResolveFullPackagePath(const ComposerNode& composerNode,
                                                              const PackageModel& model) {
    fs::path path;
    if (!model.InstallPath.IsNull() && !model.InstallPath.IsEmpty())
        // Composer writes install paths relative to the folder of installed.json.
        path = fs::path(text::Utf16ToUtf8(composerNode.Path().View())) / ".." /
               text::Utf16ToUtf8(model.InstallPath.View());
    else
        path = fs::path(text::Utf16ToUtf8(composerNode.VendorPath().View())) / text::Utf16ToUtf8(model.Name.View());
    std::error_code ec;
    path = fs::absolute(path, ec);
    if (ec || path.empty())
        throw ArgumentException("path");
    // Purely textual, so the `..` after the file name cancels that name without the disk being
    // asked and without symbolic links being followed.
    path = path.lexically_normal();
    std::string text = path.string();
    // Normalising keeps a trailing slash, which is cut here so that one folder has one spelling;
    // the root `/` stays as it is.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text::Utf8ToUtf16(text);
}

// A path outside the package is accepted and flagged through `outside`, without the test-path
// check. Inside, only the part below the package folder is judged: for the package
// `/app/tests/acme` and the file `/app/tests/acme/src/A.php` that is `src/A.php`, so the `tests`
// above the package does not count.
bool ComposerPackageProject::IsIncludedPath(std::u16string_view packageFolder, std::u16string_view path,
                                            bool& outside) {
    outside = false;
    std::u16string rest;
    if (!PathUtils::IsSubPath(packageFolder, path, rest, text::StringComparison::OrdinalIgnoreCase)) {
        outside = true;
        return true;
    }
    std::u16string_view trimmed = rest;
    while (!trimmed.empty() && (trimmed.front() == u'/' || trimmed.front() == u'\\'))
        trimmed.remove_prefix(1);
    return !PackageSourceFiles::IsTestPath(trimmed);
}

// `GetReferencesForModel` looks packages up by this key, so a `PackagesByName` map must be filled
// with keys folded the same way.
std::u16string ComposerPackageProject::NameKey(std::u16string_view name) {
    std::u16string key(name);
    for (char16_t& c : key)
        c = text::ToLowerSimple(c);
    return key;
}

std::optional<std::u16string> ComposerPackageProject::DistType() const {
    if (!model_.Dist || model_.Dist->Type.IsNull())
        return std::nullopt;
    return std::u16string(model_.Dist->Type.View());
}

library::StubId ComposerPackageProject::AsStubId() const {
    library::StubId id;
    if (!model_.Name.IsNull())
        id.name = std::u16string(model_.Name.View());
    if (!model_.Version.IsNull())
        id.version = std::u16string(model_.Version.View());
    return id;
}

// The copy holds shared pointers, so a caller can go on using the node after another thread has
// replaced or disposed the answer.
ComposerPackageProject::Answer ComposerPackageProject::Current() const {
    std::lock_guard lock(lock_);
    return answer_;
}

// The generation moves once the new answer is in place. `Version` mixes it in, so a change of
// answer shows even when the old and new nodes report the same version.
void ComposerPackageProject::SetAnswer(Answer answer) {
    {
        std::lock_guard lock(lock_);
        answer_ = std::move(answer);
    }
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

// The shared `Empty()` library counts as not cached, just like no library at all.
bool ComposerPackageProject::IsCached() const {
    std::lock_guard lock(lock_);
    return answer_.Library && answer_.Library != library::LibraryNodeFromContent::Empty();
}

// An override of 0 or 1 decides alone, and -1 leaves the decision to the model. Then a missing
// version, one with `#`, one that `IsNonCacheableVersion` names, a `dev-` prefix or the dist type
// `path` each rule caching out. `dev-main` fails by its prefix; `1.2.3` with the dist type `path`
// passes the version checks but fails at the end.
bool ComposerPackageProject::IsCacheableVersion() const {
    const int8_t forced = cacheableOverride_.load(std::memory_order_acquire);
    if (forced >= 0)
        return forced != 0;
    if (model_.Version.IsNull())
        return false;
    const std::u16string_view version = model_.Version.View();
    if (version.find(u'#') != std::u16string_view::npos || ComposerReferencesSetup::IsNonCacheableVersion(version) ||
        version.substr(0, 4) == u"dev-")
        return false;
    // A package without a dist type passes, since an empty optional differs from any string.
    return DistType() != u"path";
}

// `nullopt` stores -1 and so brings the model's rules back. It also wipes a 0 set by the
// constructor or by `ReadFile` for files outside the package.
void ComposerPackageProject::SetCacheableOverride(std::optional<bool> value) {
    cacheableOverride_.store(value ? static_cast<int8_t>(*value) : int8_t(-1), std::memory_order_release);
}

std::shared_ptr<const library::LibraryNodeContent> ComposerPackageProject::Content() const {
    std::lock_guard lock(lock_);
    return content_;
}

std::shared_ptr<ComposerPackageFolder> ComposerPackageProject::Folder() const {
    std::lock_guard lock(lock_);
    return answer_.Folder;
}

std::shared_ptr<const library::LibraryNodeFromContent> ComposerPackageProject::CachedLibrary() const {
    std::lock_guard lock(lock_);
    return answer_.Library;
}

void ComposerPackageProject::Log(bool isError, const std::u16string& message) const {
    if (logger_)
        logger_->Log(isError, message);
}

// True means the answer comes from a library, whether loaded now or earlier. A call that finds one
// already in place does not ask the provider again.
bool ComposerPackageProject::TryGetComposerPackageFromCache(library::LibraryNodesProvider& provider) {
    if (IsCached())
        return true;
    if (!IsCacheableVersion())
        return false;
    // The owner may already be gone; the provider then gets null tables.
    auto owner = owner_.lock();
    std::shared_ptr<const tables::ITables> tables = owner ? owner->Tables() : nullptr;
    std::shared_ptr<const library::LibraryNodeFromContent> library;
    std::shared_ptr<const library::LibraryNodeContent> content;
    if (provider.TryGetCachedStub(logger_.get(), tables.get(), fullPath_, AsStubId(),
                                  library::LibraryNodeContent::CurrentVersion, library, content) &&
        library && !IsDisposed()) {
        // The reference has to be taken first, because `library` is null once it has been moved
        // into the answer.
        auto node = library->AsReference();
        SetAnswer(Answer{std::move(node), nullptr, std::move(library)});
        // `SetAnswer` locks `lock_` itself, so the lock for the content is taken only after it
        // returns.
        std::lock_guard lock(lock_);
        content_ = std::move(content);
        return true;
    }
    // A miss also drops content left from before, so `Content()` does not offer a stub that the
    // cache no longer confirms.
    std::lock_guard lock(lock_);
    content_.reset();
    return false;
}

// Default manual books come first, then the requirements in the order of the model's map.
// Extensions or packages that cannot be found are left out without an error.
ReferenceList ComposerPackageProject::GetReferencesForModel(library::LibraryNodesProvider& provider,
                                                            const PackagesByName& byName) const {
    ReferenceList references;
    // Holds the addresses of libraries and packages alike, so a book that is both a default and a
    // required extension is added once.
    std::set<const void*> seen;
    auto addLibrary = [&](const std::shared_ptr<const library::LibraryNode>& library) {
        if (library && seen.insert(library.get()).second)
            references.push_back(library->AsReference());
    };
    for (const auto& book : library::ManualNodes::GetBookNodes(library::ManualNodes::DefaultBooks()))
        addLibrary(book);
    if (!model_.Require)
        return references;
    for (const auto& [key, constraint] : *model_.Require) {
        if (key.substr(0, 4) == u"ext-") {
            std::shared_ptr<const library::LibraryNode> book;
            // The prefix is cut before the lookup: `ext-json` asks for the book `json`.
            if (provider.TryGetBook(std::u16string_view(key).substr(4), book))
                addLibrary(book);
            continue;
        }
        if (key == u"php")
            continue;
        auto found = byName.find(NameKey(key));
        // A package does not reference itself, and two spellings of one name that lead to the same
        // package add it once.
        if (found != byName.end() && found->second.get() != this && seen.insert(found->second.get()).second)
            references.push_back(found->second);
    }
    return references;
}

// Blocks until the started reads have ended. On a cache hit no folder is made and no file is
// parsed.
void ComposerPackageProject::ReadFiles(library::LibraryNodesProvider& provider, const PackagesByName& byName) {
    if (TryGetComposerPackageFromCache(provider) || IsDisposed())
        return;
    auto folder = ComposerPackageFolder::Create(shared_from_this(), GetReferencesForModel(provider, byName));
    // Published before the first file is read, so lookups made meanwhile see a partly filled
    // folder, and `Dispose` can find it.
    SetAnswer(Answer{folder, folder, nullptr});
    // `Dispose` may have emptied the answer just before the folder was published and would then
    // miss it. It sets its flag before it takes the lock, so either this check sees the flag or
    // `Dispose` finds the folder.
    if (IsDisposed()) {
        folder->Dispose();
        return;
    }

    auto files = std::make_shared<std::vector<std::u16string>>();
    {
        FolderContentService content(fullPath_, false);
        for (const std::u16string& file : content.EnumerateFiles(u"")) {
            if (IsDisposed())
                return;
            // Tested before adding, so exactly `MaxFiles` paths are kept and the message appears
            // only when there is one more. Files of every type count here, since `ReadFile` sorts
            // them out later.
            if (files->size() == MaxFiles) {
                Log(true, u"Reading package " + Name() + u" stopped after " +
                              text::Utf8ToUtf16(std::to_string(MaxFiles)) + u" files.");
                break;
            }
            files->push_back(file);
        }
    }

    // The calling thread and up to ParallelReads - 1 pool workers take the
    // files in turn; a disposed package starts no further file.
    struct Reads {
        std::atomic<std::size_t> Next{0};
        std::mutex Lock;
        std::condition_variable Done;
        unsigned Running = 0;
    };
    // Shared with the workers rather than kept on the stack: the last one still has to release the
    // mutex when the waiting thread may already be returning.
    auto reads = std::make_shared<Reads>();
    auto self = shared_from_this();
    auto work = [self, folder, files, reads] {
        // `fetch_add` gives each index to one thread only. The disposal check stands first, so a
        // disposed package does not even take an index.
        for (std::size_t i; !self->IsDisposed() && (i = reads->Next.fetch_add(1)) < files->size();) {
            // Caught per file, so one failing file does not end the loop, and the count of running
            // workers below is still lowered.
            try {
                self->ReadFile(folder, (*files)[i]);
            } catch (const std::exception& error) {
                self->Log(true, text::Utf8ToUtf16(error.what()));
            }
        }
        std::lock_guard lock(reads->Lock);
        if (--reads->Running == 0)
            reads->Done.notify_all();
    };
    // One helper fewer than there are files, because the calling thread takes part: one file needs
    // none and three files at most two. The test for more than one file also keeps `size() - 1`
    // from wrapping around for an empty list.
    const unsigned helpers =
        static_cast<unsigned>(std::min<std::size_t>(ParallelReads - 1, files->size() > 1 ? files->size() - 1 : 0));
    {
        std::lock_guard lock(reads->Lock);
        // Set before anything is queued; a quick helper would otherwise lower a count that does
        // not include it yet.
        reads->Running = helpers + 1;
    }
    for (unsigned i = 0; i < helpers; ++i)
        languageserver::jsonrpc::ThreadPool::Shared().Queue(work);
    // The calling thread reads too, so files progress even while the pool is busy. The wait below
    // still needs each queued helper to have run, even one that finds no file left.
    work();
    std::unique_lock lock(reads->Lock);
    reads->Done.wait(lock, [&] { return reads->Running == 0; });
}

bool ComposerPackageProject::IsIncludedFile(const std::shared_ptr<ComposerPackageFolder>& folder,
                                            std::u16string_view path, bool& outside) const {
    outside = false;
    // Packages nested in the package's own vendor folder are theirs, not this one's.
    if (auto nested = folder->OwnComposerNodes()) {
        text::SharedString installed, vendor;
        if (nested->IsVendorFile(fullPath_, path, installed, vendor))
            return false;
    }
    return IsIncludedPath(fullPath_, path, outside);
}

// True only when a PHP file was handed on for parsing. Skipped files give false, and so do
// archives, even when they were loaded.
bool ComposerPackageProject::ReadFile(const std::shared_ptr<ComposerPackageFolder>& folder, std::u16string_view path) {
    bool outside = false;
    if (PackageSourceFiles::HasPhpFileExtension(path)) {
        if (!IsIncludedFile(folder, path, outside))
            return false;
        // A package that reads files from elsewhere cannot be stored as a stub of its own.
        if (outside)
            cacheableOverride_.store(0, std::memory_order_release);
        const auto text = PackageSourceFiles::TryReadFileContent(logger_.get(), path);
        PackageSourceFiles::UpdateNode(folder, path, text, logger_.get());
        lastFileChange_.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
        return true;
    }
    if (!PackageSourceFiles::HasPharFileExtension(path) || !IsIncludedFile(folder, path, outside))
        return false;
    try {
        std::vector<std::uint8_t> bytes;
        // An empty archive is passed over like an unreadable one, before anything is logged.
        if (!PackageSourceFiles::TryReadFileContent(logger_.get(), path, bytes) || bytes.empty())
            return false;
        // Information: an archive in a vendor folder is no error of the workspace.
        Log(false, u"Processing PHAR file '" + std::u16string(path) + u"' ...");
        const phar::PharFile archive = phar::PharFile::OpenPharFile(bytes, std::u16string(path));
        // The archive is opened and its project built without `lock_`, so lookups are not held up
        // by it.
        std::shared_ptr<containers::ProjectContainer> project =
            ComposerPharFile::Create(shared_from_this(), folder, archive);
        std::shared_ptr<containers::ProjectContainer> replaced;
        {
            std::lock_guard lock(lock_);
            // Checked again under the lock, because `Dispose` sets the flag first and then empties
            // the map under the same lock. Either this entry is in the map in time to be disposed
            // there, or it is not stored.
            if (!IsDisposed()) {
                auto& slot = pharFiles_[std::u16string(path)];
                replaced = std::move(slot);
                slot = project;
                // Emptied once the map owns the project; a pointer still set after the block marks
                // one that was refused and must be disposed here.
                project.reset();
            }
        }
        if (replaced)
            replaced->Dispose();
        if (project)
            project->Dispose();
    } catch (const std::exception& error) {
        Log(true, u"Processing PHAR file '" + std::u16string(path) + u"' errored: " + text::Utf8ToUtf16(error.what()));
    }
    return false;
}

// The path must match the one given to `ReadFile` character for character, unlike the folder
// comparisons, which ignore case.
std::shared_ptr<const IPharProject> ComposerPackageProject::GetPharFile(std::u16string_view path) const {
    std::lock_guard lock(lock_);
    auto found = pharFiles_.find(std::u16string(path));
    if (found == pharFiles_.end())
        return nullptr;
    return std::dynamic_pointer_cast<const IPharProject>(found->second);
}

// False when nothing was waiting or the folder was disposed midway, in which case the remaining
// paths are dropped. Otherwise true, even if no path led to a parse.
bool ComposerPackageProject::UpdateDirtyFiles() {
    std::unordered_set<std::u16string> taken;
    std::shared_ptr<ComposerPackageFolder> folder;
    {
        std::lock_guard lock(lock_);
        if (dirtyFiles_.empty())
            return false;
        // The whole set is taken at once, so changes reported during the reads below wait for the
        // next call.
        taken.swap(dirtyFiles_);
        folder = answer_.Folder;
    }
    if (!folder || IsDisposed())
        return true; // taken while nothing parsed answers: dropped
    std::vector<std::u16string> paths(taken.begin(), taken.end());
    // The set has no defined order; sorting makes the order of the reads repeatable.
    std::sort(paths.begin(), paths.end());
    for (const std::u16string& path : paths) {
        if (folder->IsDisposed())
            return false;
        std::error_code ec;
        // A deleted path is not a directory, so it still goes on to `ReadFile`.
        if (fs::is_directory(text::Utf16ToUtf8(path), ec))
            continue;
        ReadFile(folder, path);
    }
    return true;
}

// Only notes the path, and repeated changes to one file merge into one entry. A package answered
// by a library ignores changes, since it has no parsed folder to update.
void ComposerPackageProject::OnFileChanged(std::u16string_view pathOrUri) {
    if (IsCached() || IsDisposed())
        return;
    std::u16string path = PathUtils::TrimFileScheme(pathOrUri);
    std::lock_guard lock(lock_);
    dirtyFiles_.insert(std::move(path));
}

std::size_t ComposerPackageProject::DirtyFileCount() const {
    std::lock_guard lock(lock_);
    return dirtyFiles_.size();
}

// The result tells whether content exists, not whether it was made now: after a cache hit there is
// no folder, but the content loaded with the stub gives true.
bool ComposerPackageProject::TrySerializeAstToContentModel() {
    if (!IsDisposed() && IsCacheableVersion()) {
        if (auto folder = Folder()) {
            // Serialised before the lock is taken; `folder` keeps the object alive meanwhile.
            auto content = std::make_shared<const library::LibraryNodeContent>(
                serialization::ProjectContainerSerializer::Serialize(folder.get()));
            std::lock_guard lock(lock_);
            content_ = std::move(content);
        }
    }
    return Content() != nullptr;
}

int32_t ComposerPackageProject::Version() const {
    const Answer answer = Current();
    const int32_t generation = generation_.load(std::memory_order_acquire);
    const int32_t version = answer.Node ? answer.Node->Version() : 0;
    // Generation 2 and node version 5 give 2 * 1000003 + 5 = 2000011. The arithmetic is unsigned
    // because it may wrap, which would be undefined for signed integers.
    return static_cast<int32_t>(static_cast<uint32_t>(generation) * 1000003u + static_cast<uint32_t>(version));
}

// This and the lookups below work on one snapshot of the answer, which keeps the node alive for
// the call. Without a node the result is null or an empty list.
std::shared_ptr<const tables::ITableType> ComposerPackageProject::GetClass(const syntax::QualifiedName& name) const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->GetClass(name) : nullptr;
}

std::shared_ptr<const tables::ITableFunction>
ComposerPackageProject::GetFunction(const syntax::QualifiedName& name) const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->GetFunction(name) : nullptr;
}

std::shared_ptr<const tables::ITableConstant>
ComposerPackageProject::GetConstant(const syntax::QualifiedName& name) const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->GetConstant(name) : nullptr;
}

std::shared_ptr<const tables::ITableVar> ComposerPackageProject::GetGlobalVar(const syntax::VariableName& name) const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->GetGlobalVar(name) : nullptr;
}

std::shared_ptr<const IFileInfo> ComposerPackageProject::GetFile(std::u16string_view path) const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->GetFile(path) : nullptr;
}

NodeList<IFunctionNode> ComposerPackageProject::Functions() const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->Functions() : NodeList<IFunctionNode>{};
}

NodeList<ITypeNode> ComposerPackageProject::Types() const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->Types() : NodeList<ITypeNode>{};
}

NodeList<IConstantNode> ComposerPackageProject::Constants() const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->Constants() : NodeList<IConstantNode>{};
}

NodeList<IVariableNode> ComposerPackageProject::GlobalVars() const {
    const Answer answer = Current();
    return answer.Node ? answer.Node->GlobalVars() : NodeList<IVariableNode>{};
}

tables::TableTypeList ComposerPackageProject::GetSubTypes(const syntax::QualifiedName& name) const {
    // The snapshot must outlive `graph`, a plain pointer obtained from the node. A node without an
    // inheritance graph gives an empty list.
    const Answer answer = Current();
    const tables::ITypeInheritanceGraph* graph = answer.Node ? answer.Node->AsTypeInheritanceGraph() : nullptr;
    return graph ? graph->GetSubTypes(name) : tables::TableTypeList{};
}

tables::TableTypeList ComposerPackageProject::GetTraitUsers(const syntax::QualifiedName& name) const {
    const Answer answer = Current();
    const tables::ITypeInheritanceGraph* graph = answer.Node ? answer.Node->AsTypeInheritanceGraph() : nullptr;
    return graph ? graph->GetTraitUsers(name) : tables::TableTypeList{};
}

void ComposerPackageProject::Dispose() {
    // Only the first call does the work; a later one returns at once, possibly before the first
    // has finished.
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    Answer answer;
    decltype(pharFiles_) pharFiles;
    {
        std::lock_guard lock(lock_);
        dirtyFiles_.clear();
        content_.reset();
        // Everything is moved out under the lock and disposed after it is released, so lookups
        // find an empty answer rather than waiting.
        answer = std::move(answer_);
        answer_ = Answer{};
        pharFiles.swap(pharFiles_);
    }
    // Changes `Version()`, so that a reader comparing versions notices that the answers are gone.
    generation_.fetch_add(1, std::memory_order_acq_rel);
    try {
        for (auto& [path, project] : pharFiles)
            project->Dispose();
        // Only a parsed folder is disposed; a cached library is merely released.
        if (answer.Folder)
            answer.Folder->Dispose();
    } catch (...) {
        // Disposal of a package never fails its owner.
    }
}

} // namespace quorvale::php::nodes::project::packages
