// One installed composer package as a reference of the project that
// installed it. What answers for it changes as the package is indexed: the
// shared empty library at first, then either the library of its cached stub
// or the folder project its files are parsed into; the lookups always go to
// the current one.
//
// Threads: lookups come from any thread; the indexing job of the package's
// installed.json replaces what answers (under a brief lock) and reads the
// files on the shared thread pool. File changes are recorded from any thread
// and applied by the job. Disposal never waits for the job: the job sees the
// disposed flag at its next step.
#pragma once

#include "library/stubs/LibraryNodeContent.h"
#include "library/stubs/StubId.h"
#include "nodes/ProjectExtension.h"
#include "project/composer/ComposerJsonModel.h"
#include "project/composer/ComposerNode.h"
#include "project/container/FilePathComparer.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/ProjectInterfaces.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quorvale::php::library {
class LibraryNodesProvider;
class LibraryNodeFromContent;
} // namespace quorvale::php::library

namespace quorvale::php::nodes::project::containers {
class ProjectContainer;
}

namespace quorvale::php::nodes::project::packages {

class ComposerPackageFolder;
class ComposerPackageProject;

/// The packages of one installed.json by `ComposerPackageProject::NameKey`.
using PackagesByName = std::unordered_map<std::u16string, std::shared_ptr<ComposerPackageProject>>;

class ComposerPackageProject final : public virtual IReference,
                                     public virtual tables::ITypeInheritanceGraph,
                                     public std::enable_shared_from_this<ComposerPackageProject> {
public:
    using Clock = std::chrono::system_clock;

    /// At most this many files of one package are indexed: far above any
    /// real package, low enough to stop a walk that escaped into the disk.
    static constexpr std::size_t MaxFiles = 50000;
    /// Files of one package read at once.
    static constexpr unsigned ParallelReads = 16;

    /// Null arguments fail with argument-null errors naming "composerNode",
    /// "model" and "owner", tested in that order; a package path that cannot
    /// be made absolute fails with an argument error naming "path".
    ComposerPackageProject(const std::shared_ptr<containers::ProjectContainer>& owner,
                           std::shared_ptr<ComposerNode> composerNode, const PackageModel* model);
    ~ComposerPackageProject() override;

    /// The package folder: the install path relative to installed.json's
    /// folder, else the vendor folder and the package name; absolute, with
    /// "." and ".." resolved.
    static std::u16string ResolveFullPackagePath(const ComposerNode& composerNode, const PackageModel& model);
    /// Whether `path` lies in the package's top-level test folders.
    static bool IsIncludedPath(std::u16string_view packageFolder, std::u16string_view path, bool& outside);

    /// A package name compared ignoring case (simple case mapping).
    static std::u16string NameKey(std::u16string_view name);

    const PackageModel& Model() const noexcept { return model_; }
    const std::u16string& FullPath() const noexcept { return fullPath_; }
    /// The owning project's logger, or null.
    const std::shared_ptr<const IProjectLogger>& Logger() const noexcept { return logger_; }
    std::u16string Name() const { return std::u16string(model_.Name.View()); }
    /// The model's dist type, or none.
    std::optional<std::u16string> DistType() const;
    library::StubId AsStubId() const;

    /// What answers now is a library of a stub (not the shared empty one).
    bool IsCached() const;
    /// Stable versions of packages inside the vendor folder that read no
    /// file from outside their folder.
    bool IsCacheableVersion() const;
    /// The stub content, from the cache or made from the parsed folder.
    std::shared_ptr<const library::LibraryNodeContent> Content() const;
    /// The parsed folder while it answers; null otherwise.
    std::shared_ptr<ComposerPackageFolder> Folder() const;
    /// The cached stub's library while it answers; null otherwise.
    std::shared_ptr<const library::LibraryNodeFromContent> CachedLibrary() const;
    Clock::time_point LastFileChangeUtc() const noexcept {
        return Clock::time_point(Clock::duration(lastFileChange_.load(std::memory_order_acquire)));
    }

    /// True at once when cached; false for versions never cached; else the
    /// local stub cache answers (format 16 or newer).
    bool TryGetComposerPackageFromCache(library::LibraryNodesProvider& provider);
    /// Unless cached (or found in the cache now): parses every included file
    /// of the package into a new folder project, `ParallelReads` at a time on
    /// the shared thread pool with the calling thread taking part.
    void ReadFiles(library::LibraryNodesProvider& provider, const PackagesByName& byName);
    /// The default books, the required extension books and the required
    /// installed packages (not this one), without duplicates, in that order.
    ReferenceList GetReferencesForModel(library::LibraryNodesProvider& provider, const PackagesByName& byName) const;

    /// Applies the recorded file changes to the folder; false when there were
    /// none or the folder went away meanwhile.
    bool UpdateDirtyFiles();
    /// Records a changed file (a path or a file address) unless the package
    /// is cached or disposed.
    void OnFileChanged(std::u16string_view pathOrUri);
    /// The number of recorded file changes not yet applied.
    std::size_t DirtyFileCount() const;

    /// Whether `folder` reads `path`: not a file of a package nested in the
    /// package's own vendor folder, not below its test folders; `outside`
    /// tells a file that lies outside the package folder.
    bool IsIncludedFile(const std::shared_ptr<ComposerPackageFolder>& folder, std::u16string_view path,
                        bool& outside) const;
    /// Reads one file into `folder`: an included PHP file, or a phar archive
    /// whose PHP entries become files of the folder. True when a PHP file was
    /// read.
    bool ReadFile(const std::shared_ptr<ComposerPackageFolder>& folder, std::u16string_view path);
    /// The project of a phar archive the package read, or null.
    std::shared_ptr<const IPharProject> GetPharFile(std::u16string_view path) const;
    /// Makes `Content` from the parsed folder of a cacheable package; true
    /// when there is content (also content that came from the cache).
    bool TrySerializeAstToContentModel();

    /// Clears the cacheability override (tests).
    void SetCacheableOverride(std::optional<bool> value);

    // --- IReference, ITables, ITypeInheritanceGraph: what answers now ---------

    int32_t Version() const override;
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override;
    std::shared_ptr<const IFileInfo> GetFile(std::u16string_view path) const override;
    const tables::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return this; }
    NodeList<IFunctionNode> Functions() const override;
    NodeList<ITypeNode> Types() const override;
    NodeList<IConstantNode> Constants() const override;
    NodeList<IVariableNode> GlobalVars() const override;
    tables::TableTypeList GetSubTypes(const syntax::QualifiedName& name) const override;
    tables::TableTypeList GetTraitUsers(const syntax::QualifiedName& name) const override;
    /// Always empty.
    ReferenceList References() const override { return {}; }

    /// Marks the package disposed, drops its changes and content and disposes
    /// its own folder or library; errors are ignored. Later calls do nothing.
    void Dispose();
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }

private:
    /// What answers for the package; exactly one of the two is set, or
    /// neither (the shared empty library).
    struct Answer {
        std::shared_ptr<const INodesCollection> Node;
        std::shared_ptr<ComposerPackageFolder> Folder;
        std::shared_ptr<const library::LibraryNodeFromContent> Library;
    };

    Answer Current() const;
    void SetAnswer(Answer answer);
    void Log(bool isError, const std::u16string& message) const;

    std::weak_ptr<containers::ProjectContainer> owner_;
    std::shared_ptr<const IProjectLogger> logger_;
    std::shared_ptr<ComposerNode> composerNode_;
    PackageModel model_;
    std::u16string fullPath_;

    mutable std::mutex lock_;
    Answer answer_;
    std::shared_ptr<const library::LibraryNodeContent> content_;
    std::unordered_set<std::u16string> dirtyFiles_;
    std::unordered_map<std::u16string, std::shared_ptr<containers::ProjectContainer>, FilePathComparer::HashFn,
                       FilePathComparer::EqualFn>
        pharFiles_;
    std::atomic<int32_t> generation_{0};

    std::atomic<bool> disposed_{false};
    std::atomic<int8_t> cacheableOverride_{-1};
    std::atomic<Clock::rep> lastFileChange_{0};
};

} // namespace quorvale::php::nodes::project::packages
