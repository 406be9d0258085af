// Glob patterns of the editor's exclusion settings ("files.exclude",
// "search.exclude") compiled into matchers of paths relative to a workspace
// folder. Backslash and "/" both separate; names compare exactly.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver::utils {

/// A predicate over a path relative to a workspace folder.
using SubPathMatcher = std::function<bool(std::u16string_view relativePath)>;

/// One "[...]" class of a segment pattern: a range, or a set of characters,
/// possibly negated with a leading "!".
struct CharacterRange {
    bool Negated = false;
    bool IsRange = false;
    char16_t From = 0, To = 0; // the range, ends included
    std::u16string Set;        // the characters of a set

    /// Reads the class at the start of `text` (which must have more than two
    /// characters, start with "[" and contain "]"); `length` is how much of
    /// `text` it took. False when `text` starts no class.
    static bool Parse(std::u16string_view text, CharacterRange& range, std::size_t& length);
    bool Matches(char16_t c) const noexcept;
};

class SubPathMatchFactory {
public:
    SubPathMatchFactory() = delete;

    /// False (no matcher) for a pattern that is empty once trimmed. "**",
    /// "**/*" and "/" match every path; "**/name" (no "/", "*", "?", "[" or
    /// "{" in the name) matches a path where the name is a run of whole
    /// segments; any other pattern matches segment by segment from the start
    /// of the path, and a pattern that runs out first still matches (a folder
    /// covers what is below it).
    static bool TryCreateMatcher(std::u16string_view pattern, SubPathMatcher& matcher);

    /// The pattern's segments against the path's, each walk from its first
    /// segment; "**" stands for any number of path segments.
    static bool PatternMatches(const std::vector<std::u16string_view>& pattern,
                               const std::vector<std::u16string_view>& path);
    /// One segment: "*" any run, "?" any one character, "[...]" a class, any
    /// other character itself.
    static bool SegmentMatches(std::u16string_view pattern, std::u16string_view segment);
    /// The text without its trailing separators, split at every separator: a
    /// leading or doubled separator gives an empty segment, an empty text one
    /// empty segment. The segments view `path`.
    static std::vector<std::u16string_view> EnumerateSegmentsShort(std::u16string_view path);
};

} // namespace quorvale::php::languageserver::utils
