// Small tests on file paths and document URIs.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorvale::languageserver::utils {

class PathUtils2 {
public:
    PathUtils2() = delete;

    /// Starts with "phpmanual://" or contains "$Metadata$", both ignoring case.
    static bool IsMetadataUri(std::u16string_view uri);
    /// Ends with ".blade.php" (exact case).
    static bool IsBladeFile(std::u16string_view path);
    /// A URI that names no plain file: one with "?"; a scheme "embedded-html",
    /// "untitled" or "phpmanual"; a scheme containing "preview" or "chat"; a
    /// scheme longer than 9 characters ending with "-anysphere". No scheme
    /// (no ":" after the first character) and "file" are not special.
    static bool IsSpecialUri(std::u16string_view uri);
    /// The generated IDE helper files of Laravel tooling.
    static bool IsIdeHelper(std::u16string_view path);
    /// A segment is exactly ".git", ".svn", ".hg", ".DS_Store", ".vs",
    /// ".history" or ".vscode".
    static bool IsInDefaultIgnoredFolder(std::u16string_view path);
    /// The characters after the last "." of the last segment ("/" or "\"
    /// separated); empty without a dot.
    static std::u16string GetExtension(std::u16string_view path);
    /// The file's last-write time, or now when it cannot be read.
    static std::chrono::system_clock::time_point LastWriteTimeOrNow(std::u16string_view path);
    /// A text with "://", or an "untitled:" one, as it is; the empty text as
    /// it is; any other text is a local path made a file URI.
    static std::u16string ToUri(std::u16string_view path);
    /// The path up to its last separator, then `newName`.
    static std::u16string ChangeFileName(std::u16string_view path, std::u16string_view newName);
    /// A backslash or "/".
    static bool IsDirectorySeparator(char16_t c) noexcept { return c == u'/' || c == u'\\'; }
};

} // namespace quorvale::languageserver::utils
