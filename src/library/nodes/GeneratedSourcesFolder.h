// The folder the PHP sources of built-in declarations are written to, and the
// safe writing of one such file.
//
// The files live in a private folder of the user (one per user id, mode 0700,
// under the temporary folder), in "$Metadata$", in one folder per library.
// A shared temporary folder would let another user create the folder first or
// plant links in it and so choose which files the server overwrites; the
// private folder is therefore checked before each use and refused when it is
// not ours, not 0700 or a link, and nothing below it is opened through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvale::php::library {

class GeneratedSourcesFolder {
public:
    GeneratedSourcesFolder() = delete;

    /// The private folder: the one set by `SetRoot`, else "quorvale-php-" and
    /// the effective user id in `$TMPDIR` (else "/tmp"). Nothing is checked or
    /// created.
    static std::filesystem::path Root();
    /// Replaces the private folder (tests); the empty path restores the
    /// default.
    static void SetRoot(std::filesystem::path root);

    /// 32-bit FNV-1a over the UTF-16 units: the same name keeps its folder
    /// from one start to the next.
    static uint32_t NameHash(std::u16string_view name) noexcept;
    /// The hash in upper-case hexadecimal, "$", and the part of the name after
    /// its last "\" with ":", "/", "?", "*" and NUL replaced by ".".
    static std::u16string LibraryFolderName(std::u16string_view libraryName);
    /// The declaration's name with "\", "/" and NUL replaced by ".", and
    /// ".php"; a name that is empty or only dots is prefixed with "_", so the
    /// file stays in its folder.
    static std::u16string SourceFileName(std::u16string_view declarationName);

    /// Where `Write` puts the file: the private folder, "$Metadata$", the
    /// folder name and the file name.
    static std::filesystem::path SourcePath(std::u16string_view folderName, std::u16string_view fileName);

    /// Writes `code` as UTF-8 with a byte-order mark unless the file already
    /// holds exactly that text (a byte-order mark or none); returns the file's
    /// path. The text goes to a new file beside the target that is renamed
    /// over it, so concurrent writers leave one whole file and a link at the
    /// target's path is replaced, not followed. `written` (when given) tells
    /// whether the file was written. Fails with `std::system_error` when the
    /// private folder is not private or the file system refuses.
    static std::filesystem::path Write(std::u16string_view folderName, std::u16string_view fileName,
                                       std::u16string_view code, bool* written = nullptr);
};

} // namespace quorvale::php::library
