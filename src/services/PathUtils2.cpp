/*
 * Answers questions about paths and document URIs by looking at their text, and builds new ones
 * from them. Only the last-write time touches the file system. The tests differ in how strict they
 * are: the metadata test ignores ASCII case, while the others compare exactly. They also differ in
 * separators, since some accept a backslash and others look for "/" alone. No state is shared, so
 * each function can be called on its own.
 */
#include "services/PathUtils2.h"

#include "support/ClientUri.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <array>
#include <filesystem>
#include <system_error>

namespace quorvale::languageserver::utils {
namespace {

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) noexcept {
    return text.size() >= prefix.size() && text::EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Adding on the left of the comparison avoids an unsigned underflow: a `part` longer than `text`
// gives no round at all, where subtracting the sizes would wrap.
bool ContainsIgnoreCase(std::u16string_view text, std::u16string_view part) noexcept {
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (text::EqualsIgnoreAsciiCase(text.substr(i, part.size()), part))
            return true;
    return false;
}

// The size test must come first, or the subtraction would wrap and substr would throw.
bool EndsWith(std::u16string_view text, std::u16string_view suffix) noexcept {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsSeparator(char16_t c) noexcept {
    return c == u'/' || c == u'\\';
}

} // namespace

bool PathUtils2::IsMetadataUri(std::u16string_view uri) {
    return StartsWithIgnoreCase(uri, u"phpmanual://") || ContainsIgnoreCase(uri, u"$Metadata$");
}

bool PathUtils2::IsBladeFile(std::u16string_view path) {
    return EndsWith(path, u".blade.php");
}

bool PathUtils2::IsSpecialUri(std::u16string_view uri) {
    // Comes before the scheme tests, so even a "file" URI counts as special once it holds a "?".
    if (uri.find(u'?') != std::u16string_view::npos)
        return true;
    size_t colon = uri.find(u':');
    if (colon == std::u16string_view::npos || colon == 0)
        return false;
    // Everything before the first colon, compared with exact case. A drive path such as "C:\x"
    // yields "C", which matches none of the tests below, so it is not special.
    std::u16string_view scheme = uri.substr(0, colon);
    if (scheme == u"file")
        return false;
    if (scheme == u"embedded-html" || scheme == u"untitled" || scheme == u"phpmanual")
        return true;
    if (scheme.find(u"preview") != std::u16string_view::npos || scheme.find(u"chat") != std::u16string_view::npos)
        return true;
    return scheme.size() > 9 && EndsWith(scheme, u"-anysphere");
}

bool PathUtils2::IsIdeHelper(std::u16string_view path) {
    if (EndsWith(path, u"/_ide_helper.php"))
        return true;
    // Any other helper name counts only below one of the two tool folders, and the slashes in the
    // patterns mean the path must use "/" here.
    return path.find(u"_ide_helper") != std::u16string_view::npos &&
           (path.find(u"/_laravel_idea/") != std::u16string_view::npos ||
            path.find(u"/_laravel_ide/") != std::u16string_view::npos);
}

bool PathUtils2::IsInDefaultIgnoredFolder(std::u16string_view path) {
    static constexpr std::array<std::u16string_view, 7> names{u".git", u".svn",     u".hg",    u".DS_Store",
                                                              u".vs",  u".history", u".vscode"};
    // Compares whole segments, so ".github" does not match ".git". For "a/.git" the first segment
    // is [0,1), `start` moves to 2, and [2,6) matches.
    size_t start = 0;
    // `start` may equal the size, which gives one last empty segment after a trailing separator.
    // The next step puts it past the size and ends the loop.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::u16string_view segment = path.substr(start, end - start);
        for (std::u16string_view name : names)
            if (segment == name)
                return true;
        start = end + 1;
    }
    return false;
}

std::u16string PathUtils2::GetExtension(std::u16string_view path) {
    // Stays 0 when there is no separator, so the whole path is then the last segment.
    size_t segmentStart = 0;
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1])) {
            segmentStart = i;
            break;
        }
    size_t dot = path.rfind(u'.');
    // A dot in a folder name does not count: in "a.b/c" the dot is at 1 and the last segment
    // starts at 4, so the result is empty. "x.blade.php" gives "php".
    if (dot == std::u16string_view::npos || dot < segmentStart)
        return {};
    return std::u16string(path.substr(dot + 1));
}

std::chrono::system_clock::time_point PathUtils2::LastWriteTimeOrNow(std::u16string_view path) {
    // The error_code overload reports a missing file here instead of throwing.
    std::error_code error;
    auto written = std::filesystem::last_write_time(std::filesystem::path(text::Utf16ToUtf8(path)), error);
    if (error)
        return std::chrono::system_clock::now();
    // File times use their own clock, so the value is converted to system time and then cast to
    // that clock's tick length.
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written));
}

std::u16string PathUtils2::ToUri(std::u16string_view path) {
    // The size test protects the read at index 8, and the colon there tells "untitled:x" from a
    // local file whose name merely starts with "untitled".
    if (path.empty() || path.find(u"://") != std::u16string_view::npos ||
        (path.size() > 8 && path.substr(0, 8) == u"untitled" && path[8] == u':'))
        return std::u16string(path);
    return textdocument::ClientUri::FromLocalPath(path).ToString();
}

std::u16string PathUtils2::ChangeFileName(std::u16string_view path, std::u16string_view newName) {
    const std::size_t separator = path.find_last_of(u"/\\");
    // The separator itself is kept: "src/a.php" with "b.php" gives "src/b.php". Without a
    // separator the result is `newName` alone.
    std::u16string changed(separator == std::u16string_view::npos ? std::u16string_view()
                                                                  : path.substr(0, separator + 1));
    changed += newName;
    return changed;
}

} // namespace quorvale::languageserver::utils
