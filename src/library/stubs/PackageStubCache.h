// The package stubs cached on disk: one gzip file per package and version, under a cache folder
// ($XDG_DATA_HOME, else ~/.local/share, then QUORVALE/packages-cache, unless a setting names
// another folder).
//
// Package names and versions come from the workspace's installed.json, so they are not trusted:
// only names of at most two parts, each of [A-Za-z0-9][A-Za-z0-9._-]*, and versions that are
// empty or of [A-Za-z0-9][A-Za-z0-9._+-]* get a file, and files are opened below the cache
// folder without following symbolic links. Stub files are not trusted either: their size once
// inflated and their nesting are capped. Every member may be called from any thread.
#pragma once

#include "library/stubs/LibraryNodeContent.h"
#include "library/stubs/StubId.h"
#include "nodes/ProjectExtension.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

namespace quorvale::php::library {

class PackageStubCache {
public:
    /// Largest stub accepted, inflated.
    static constexpr std::size_t kMaxStubSize = std::size_t(64) << 20;

    /// The process-wide cache over the default folder.
    static PackageStubCache& Instance();

    explicit PackageStubCache(std::filesystem::path defaultFolder);

    /// $XDG_DATA_HOME (when absolute), else ~/.local/share, joined with QUORVALE/packages-cache.
    static std::filesystem::path DefaultCacheFolder();

    std::filesystem::path CacheFolder() const;
    /// An empty value, or one that is not an absolute path, restores the default folder.
    void SetCacheFolder(std::u16string_view folder);

    /// The stub's file: the vendor is a subfolder of the cache folder. Nothing for a name or
    /// version that fails the rule above.
    std::optional<std::filesystem::path> PackageCachePath(const StubId& id) const;

    /// Writes the content as stub JSON and stores it. False for no content or an unsafe id.
    bool TryCacheStub(const StubId& id, const LibraryNodeContent* content) const;
    /// Stores `json` gzip-compressed: into a temporary file of the stub's folder, renamed over the
    /// old file, so readers see the old or the new stub whole. False for an unsafe id; failures
    /// to write throw std::system_error.
    bool TryCacheStub(const StubId& id, std::string_view json) const;

    /// Reads the cached stub of `id`; true with the content when it is there, readable and of
    /// format version `minVersion` or newer. Read failures are logged as
    /// "Error getting cached package <name>@<version>: <message>", parse failures as
    /// "Error deserializing package <name>@<version>: <message>".
    bool TryReadCachedStub(const nodes::project::IProjectLogger* logger, const StubId& id, std::int32_t minVersion,
                           std::shared_ptr<LibraryNodeContent>& out) const;

    /// Deletes the stub files (regular files with a stub's name) of the cache folder and of its
    /// vendor folders; never enters or deletes through a link. Answers the number deleted.
    int ClearCache(const nodes::project::IProjectLogger* logger) const;

private:
    const std::filesystem::path defaultFolder_;
    mutable std::mutex mutex_;
    std::filesystem::path folder_;
};

} // namespace quorvale::php::library
