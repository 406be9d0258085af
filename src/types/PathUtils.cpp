#include "types/PathUtils.h"

#include "support/ClientUri.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <filesystem>
#include <system_error>

namespace quorvale::php::controlflow {

namespace {

constexpr std::u16string_view FileScheme = u"file";

// A backslash separates on every platform, so a file name that contains one is split there too.
bool IsSeparator(char16_t c) noexcept {
    return c == u'/' || c == u'\\';
}

bool IsAsciiLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

std::size_t LastSeparator(std::u16string_view text) noexcept {
    return text.find_last_of(PathSegmentEnumerator::Separators);
}

// Any comparison other than `Ordinal` ignores case.
bool Equals(std::u16string_view a, std::u16string_view b, text::StringComparison comparison) noexcept {
    return comparison == text::StringComparison::Ordinal ? a == b : text::EqualsIgnoreCase(a, b);
}

std::size_t IndexOf(std::u16string_view text, std::u16string_view value, std::size_t from,
                    text::StringComparison comparison) noexcept {
    if (comparison == text::StringComparison::Ordinal)
        return text.find(value, from);
    // Adding to `i` instead of subtracting the sizes keeps the unsigned test right when `value` is
    // longer than `text`: the loop then never runs.
    for (std::size_t i = from; i + value.size() <= text.size(); ++i)
        if (text::EqualsIgnoreCase(text.substr(i, value.size()), value))
            return i;
    return std::u16string_view::npos;
}

// The full decoder's answer for an address the fast path declined. The scheme
// is matched ignoring case, as URI schemes are; the decoder itself takes only
// the form editors write, so its letters are lowered first.
bool TryDecodeLocalPath(std::u16string_view text, std::u16string& path) {
    std::size_t colon = text.find(u':');
    if (colon == FileScheme.size() && text::EqualsIgnoreAsciiCase(text.substr(0, colon), FileScheme) &&
        text.substr(0, colon) != FileScheme) {
        std::u16string lowered(text);
        lowered.replace(0, FileScheme.size(), FileScheme);
        return quorvale::languageserver::textdocument::ClientUri(lowered).TryGetLocalPath(path);
    }
    return quorvale::languageserver::textdocument::ClientUri(text).TryGetLocalPath(path);
}

} // namespace

bool PathUtils::TryTrimLocalPath(std::u16string_view text, std::size_t& start, std::size_t& length) noexcept {
    // Set before any test, so that each early return, true or false, leaves the whole text as the
    // result.
    start = 0;
    length = text.size();
    // Only the first 16 characters are searched, so a "://" deeper inside a path does not make it
    // an address.
    std::size_t scheme = text.substr(0, 16).find(u"://");
    if (scheme == std::u16string_view::npos)
        return true; // already a path
    if (scheme != FileScheme.size() || text.substr(0, scheme) != FileScheme)
        return false;
    std::size_t from = scheme + 3;
    std::u16string_view rest = text.substr(from);
    // A host ("file://server/share", "file://localhost/x") is the decoder's
    // to judge: taking it as the first segment would make a relative path.
    if (!rest.empty() && rest[0] != u'/')
        return false;
    if (rest.size() >= 3 && rest[0] == u'/' && IsAsciiLetter(rest[1]) && rest[2] == u':')
        ++from; // "/C:/..." is the drive path "C:/..."
    std::size_t end = text.find_first_of(u"?#", from);
    if (end == std::u16string_view::npos)
        end = text.size();
    if (text.substr(from, end - from).find(u'%') != std::u16string_view::npos)
        return false; // escapes need the decoder
    start = from;
    length = end - from;
    return true;
}

std::u16string_view PathUtils::TrimFileScheme(std::u16string_view text, std::u16string& decoded) {
    std::size_t start, length;
    if (TryTrimLocalPath(text, start, length))
        return text.substr(start, length);
    // Decoding into a local first leaves the caller's `decoded` untouched on failure. On success
    // the returned view lives only as long as that string is unchanged.
    std::u16string path;
    if (!TryDecodeLocalPath(text, path))
        return text;
    decoded = std::move(path);
    return decoded;
}

std::u16string PathUtils::TrimFileScheme(std::u16string_view text) {
    std::u16string decoded;
    std::u16string_view result = TrimFileScheme(text, decoded);
    // Equal data pointers mean that the result views `decoded`, which can then be moved out;
    // otherwise it views the caller's text and has to be copied.
    return result.data() == decoded.data() ? std::move(decoded) : std::u16string(result);
}

std::u16string_view PathUtils::TrimSlash(std::u16string_view text) noexcept {
    std::size_t end = text.size();
    // Removes a whole run of separators, so "/" and "//" both become empty.
    while (end > 0 && IsSeparator(text[end - 1]))
        --end;
    return text.substr(0, end);
}

PathSegmentEnumerator PathUtils::EnumerateSegments(std::u16string_view text) {
    std::size_t start, length;
    if (TryTrimLocalPath(text, start, length))
        return PathSegmentEnumerator(TrimSlash(text.substr(start, length)), nullptr);
    // The views must point into the heap string that the enumerator will own. Moving the pointer
    // hands over ownership without moving the characters, so `trimmed` stays valid.
    auto decoded = std::make_unique<std::u16string>();
    if (!TryDecodeLocalPath(text, *decoded))
        return PathSegmentEnumerator(TrimSlash(text), nullptr);
    std::u16string_view trimmed = TrimSlash(std::u16string_view(*decoded));
    return PathSegmentEnumerator(trimmed, std::move(decoded));
}

bool PathUtils::IsSubPath(std::u16string_view root, std::u16string_view path, std::u16string& relative,
                          text::StringComparison comparison) {
    if (root.empty()) {
        relative.assign(path);
        return true;
    }
    relative.clear();
    PathSegmentEnumerator rootSegments = EnumerateSegments(root);
    PathSegmentEnumerator pathSegments = EnumerateSegments(path);
    // Whole segments are compared, so root "/a/b" does not contain "/a/bc". A path that runs out
    // before the root does is outside it, and `relative` is then left empty.
    while (rootSegments.MoveNext()) {
        if (!pathSegments.MoveNext() || !Equals(rootSegments.Current(), pathSegments.Current(), comparison))
            return false;
    }
    std::u16string_view rest = pathSegments.Text();
    // For root "/a/b" and path "/a/b/c/d" the position is 5 and the rest "c/d". When both are
    // equal it is one past the end of the text, where `substr` would throw.
    if (pathSegments.Position() < rest.size())
        relative.assign(rest.substr(pathSegments.Position()));
    return true;
}

bool PathUtils::IsEqual(std::u16string_view a, std::u16string_view b, text::StringComparison comparison) {
    PathSegmentEnumerator left = EnumerateSegments(a);
    PathSegmentEnumerator right = EnumerateSegments(b);
    for (;;) {
        // Both sides advance in each round, so a difference in length shows as soon as one of them
        // ends.
        bool more = left.MoveNext();
        if (more != right.MoveNext())
            return false;
        if (!more)
            return true;
        if (!Equals(left.Current(), right.Current(), comparison))
            return false;
    }
}

std::ptrdiff_t PathUtils::IndexOfPathSegment(std::u16string_view path, std::u16string_view segment,
                                             text::StringComparison comparison) noexcept {
    if (path.empty() || segment.empty())
        return -1;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = IndexOf(path, segment, from, comparison);
        if (at == std::u16string_view::npos)
            return -1;
        std::size_t end = at + segment.size();
        // A hit counts only when it is bounded by separators or the ends of the text. In "ab/b"
        // the segment "b" is first found at 1, after an "a", and the search goes on to return 3.
        if ((at == 0 || IsSeparator(path[at - 1])) && (end == path.size() || IsSeparator(path[end])))
            return static_cast<std::ptrdiff_t>(at);
        from = at + 1;
    }
}

bool PathUtils::EndsWithPath(std::u16string_view path, std::u16string_view suffix,
                             text::StringComparison comparison) noexcept {
    // Compares from the last segment backwards, so "a\b" matches "x/a/b". An empty suffix matches
    // every path, while one that ends in a separator has an empty last segment and needs a path
    // that ends in one too.
    while (!suffix.empty()) {
        std::size_t suffixCut = LastSeparator(suffix);
        std::size_t pathCut = LastSeparator(path);
        std::u16string_view suffixLast = suffixCut == std::u16string_view::npos ? suffix : suffix.substr(suffixCut + 1);
        std::u16string_view pathLast = pathCut == std::u16string_view::npos ? path : path.substr(pathCut + 1);
        if (!Equals(suffixLast, pathLast, comparison))
            return false;
        suffix = suffixCut == std::u16string_view::npos ? std::u16string_view() : suffix.substr(0, suffixCut);
        // A path that is used up stays empty, so a further non-empty suffix segment fails to
        // match.
        path = pathCut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, pathCut);
    }
    return true;
}

std::u16string_view PathUtils::GetFileName(std::u16string_view path) noexcept {
    std::size_t cut = LastSeparator(path);
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

std::u16string_view PathUtils::GetDirectoryName(std::u16string_view path) noexcept {
    std::size_t cut = LastSeparator(path);
    // "/a" gives an empty result rather than "/", so a caller cannot tell it from a bare file
    // name.
    return cut == std::u16string_view::npos || cut == 0 ? std::u16string_view() : path.substr(0, cut);
}

std::u16string_view PathUtils::GetFileNameWithoutExtension(std::u16string_view path) noexcept {
    std::u16string_view name = GetFileName(path);
    std::size_t dot = name.rfind(u'.');
    // Only the last dot counts: "a.tar.gz" gives "a.tar", and ".htaccess" gives an empty name.
    return dot == std::u16string_view::npos ? name : name.substr(0, dot);
}

std::u16string_view PathUtils::TrimExtension(std::u16string_view path) noexcept {
    std::size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return path;
    std::size_t cut = LastSeparator(path);
    // A dot before the last separator belongs to a folder: "a.b/c" stays whole, while "a.b/c.php"
    // becomes "a.b/c".
    return cut != std::u16string_view::npos && dot < cut ? path : path.substr(0, dot);
}

bool PathUtils::TryResolveLinkTarget(std::u16string_view path, std::u16string& target) noexcept {
    namespace fs = std::filesystem;
    target.clear();
    // The `error_code` overloads report file-system failures without throwing, but text conversion
    // and path building can still throw, and an exception leaving a `noexcept` function would end
    // the process.
    try {
        std::error_code error;
        fs::path link(text::Utf16ToUtf8(path));
        // `symlink_status` looks at the link itself rather than its target. An ordinary folder
        // reached through a linked parent is therefore no link here.
        if (!fs::is_symlink(fs::symlink_status(link, error)) || error)
            return false;
        // Follows every link of the chain; a loop fails here (ELOOP).
        fs::path resolved = fs::canonical(link, error);
        if (error || !fs::is_directory(resolved, error) || error)
            return false;
        target = text::Utf8ToUtf16(resolved.string());
        return true;
    } catch (...) {
        target.clear();
        return false;
    }
}

} // namespace quorvale::php::controlflow
