// File paths and "file://" addresses as character spans, segment by segment.
#pragma once

#include "text/SplitStringExtension.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow {

/// The segments of a path: the pieces between "/" and "\" separators, empty
/// pieces included (a leading separator gives an empty first segment). The
/// pieces view the given text, or the decoded text the enumerator holds when
/// the address needed the full URI decoder. Movable, not copyable.
class PathSegmentEnumerator {
public:
    PathSegmentEnumerator(std::u16string_view trimmed, std::unique_ptr<std::u16string> decoded) noexcept
        : decoded_(std::move(decoded)), trimmed_(trimmed), pieces_(trimmed, Separators) {}
    PathSegmentEnumerator(PathSegmentEnumerator&&) noexcept = default;
    PathSegmentEnumerator& operator=(PathSegmentEnumerator&&) noexcept = default;

    bool MoveNext() noexcept { return pieces_.MoveNext(); }
    std::u16string_view Current() const noexcept { return pieces_.Current(); }
    /// The text that is split: without the file scheme and trailing separators.
    std::u16string_view Text() const noexcept { return trimmed_; }
    /// Where the next segment begins in `Text()` (its length + 1 when done).
    std::size_t Position() const noexcept { return static_cast<std::size_t>(pieces_.Position()); }

    static constexpr std::u16string_view Separators = u"/\\";

private:
    // Heap-held, so that the views stay valid when the enumerator moves.
    std::unique_ptr<std::u16string> decoded_;
    std::u16string_view trimmed_;
    text::SplitStringEnumerator pieces_;
};

/// Path helpers that work on spans and slices of the given text; only the
/// URI decoder's fallback and the string forms allocate. "Separator" means
/// "/" or "\" throughout. Stateless and safe on any thread.
class PathUtils {
public:
    PathUtils() = delete;

    /// The local path inside a "file://" address without decoding: true with
    /// its start and length, or true with the whole text for a text that is no
    /// address. False (and the whole text) when the address needs the full
    /// decoder: another scheme, a scheme not written in lower case, a host, or
    /// a "%" escape in the path.
    static bool TryTrimLocalPath(std::u16string_view text, std::size_t& start, std::size_t& length) noexcept;

    /// The local path of a "file://" address, query and fragment cut; any
    /// other text unchanged. The result views `text`, or `decoded` when the
    /// address had to be decoded.
    static std::u16string_view TrimFileScheme(std::u16string_view text, std::u16string& decoded);
    /// The same as a string of its own.
    static std::u16string TrimFileScheme(std::u16string_view text);

    /// The text without its trailing separators.
    static std::u16string_view TrimSlash(std::u16string_view text) noexcept;

    /// The segments of the text after `TrimFileScheme` and `TrimSlash`.
    static PathSegmentEnumerator EnumerateSegments(std::u16string_view text);

    /// Whether `path` lies in or is `root`, comparing whole segments; a
    /// trailing separator and a file scheme on either side make no difference.
    /// `relative` is the rest of the path after the root ("" when nothing
    /// follows); an empty root gives the whole path.
    static bool IsSubPath(std::u16string_view root, std::u16string_view path, std::u16string& relative,
                          text::StringComparison comparison);
    /// Same number of segments, and each pair equal.
    static bool IsEqual(std::u16string_view a, std::u16string_view b, text::StringComparison comparison);
    /// Where `segment` occurs as a whole segment of `path`; -1 when it does not
    /// or either is empty.
    static std::ptrdiff_t IndexOfPathSegment(std::u16string_view path, std::u16string_view segment,
                                             text::StringComparison comparison) noexcept;
    /// Whether the last segments of `path` are those of `suffix`; a separator
    /// at the start of the suffix needs nothing on the path's side.
    static bool EndsWithPath(std::u16string_view path, std::u16string_view suffix,
                             text::StringComparison comparison) noexcept;

    /// The text after the last separator; the whole text without one.
    static std::u16string_view GetFileName(std::u16string_view path) noexcept;
    /// The text before the last separator; empty without one or when the only
    /// one is the first character.
    static std::u16string_view GetDirectoryName(std::u16string_view path) noexcept;
    /// `GetFileName` cut before its last ".".
    static std::u16string_view GetFileNameWithoutExtension(std::u16string_view path) noexcept;
    /// The text cut before its last "." when that dot lies in the last segment.
    static std::u16string_view TrimExtension(std::u16string_view path) noexcept;

    /// True with the final target's full path when `path` is a link whose
    /// target (every link followed) exists and is a folder; false with an
    /// empty `target` for anything else, file-system failures included.
    static bool TryResolveLinkTarget(std::u16string_view path, std::u16string& target) noexcept;
};

} // namespace quorvale::php::controlflow
