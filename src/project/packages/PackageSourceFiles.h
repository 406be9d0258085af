// Reading the PHP sources of an installed package: which files count, how a
// file's bytes become text, and how a text becomes a parsed node of the
// package's folder project.
//
// Package files come from the workspace's vendor tree and are untrusted:
// a file larger than `MaxFileSize` is not read, and nothing here throws for
// what a file contains. Every function may be called from any thread.
#pragma once

#include "nodes/GlobalCodeNode.h"
#include "nodes/ProjectExtension.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project::containers {
class ProjectContainer;
}

namespace quorvale::php::nodes::project::packages {

class PackageSourceFiles {
public:
    PackageSourceFiles() = delete;

    /// Far above any real package source; larger files are skipped.
    static constexpr std::uintmax_t MaxFileSize = std::uintmax_t(64) << 20;

    /// Ends with ".php", ".php5", ".php8", ".inc" or ".module" (case-sensitive).
    static bool HasPhpFileExtension(std::u16string_view path);
    /// Ends with ".phar" (case-sensitive).
    static bool HasPharFileExtension(std::u16string_view path);
    /// Whether `relative` (a path below the package folder) lies in the
    /// package's own test folders: "tests/..." or "src/test/..." (whole,
    /// case-sensitive segments; "src/tests" and "lib/tests" are sources).
    static bool IsTestPath(std::u16string_view relative);

    /// The file's bytes: up to three attempts 50 ms apart. A missing file or
    /// folder answers false at once; a file that is not regular or larger
    /// than `MaxFileSize` answers false; other failures are logged as
    /// "Reading file '<path>': <message>" and retried.
    static bool TryReadFileContent(const IProjectLogger* logger, std::u16string_view path,
                                   std::vector<std::uint8_t>& bytes);
    /// The file's text, decoded by the encoding detector with Windows-1252 as
    /// the fallback for bytes that are not UTF-8; none when reading failed.
    static std::optional<std::u16string> TryReadFileContent(const IProjectLogger* logger, std::u16string_view path);

    /// Parses `text` as the file `path` of `folder` and stores its node there.
    /// An absent or empty text removes the file's node; a ".blade.php" file is
    /// projected to PHP first; a text without "<?" is not parsed. Parse
    /// failures are logged ("Parsing '<path>' errored. <errors>") and answer
    /// false. The unit belongs to `folder` (its declarations carry addresses
    /// relative to the folder) and keeps no literal source text.
    static bool UpdateNode(const std::shared_ptr<containers::ProjectContainer>& folder, std::u16string_view path,
                           const std::optional<std::u16string>& text, const IProjectLogger* logger,
                           std::shared_ptr<const GlobalCodeNode>* node = nullptr);
};

} // namespace quorvale::php::nodes::project::packages
