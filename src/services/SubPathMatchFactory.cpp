#include "services/SubPathMatchFactory.h"

#include "text/Unicode.h"

#include <memory>
#include <vector>

namespace quorvale::php::languageserver::utils {
namespace {

bool IsSeparator(char16_t c) noexcept {
    return c == u'/' || c == u'\\';
}

/// `name` occurs in `path` bounded on both sides by a separator or an end.
bool ContainsWholeSegments(std::u16string_view path, std::u16string_view name) noexcept {
    for (std::size_t at = path.find(name); at != std::u16string_view::npos; at = path.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || IsSeparator(path[at - 1])) && (end == path.size() || IsSeparator(path[end])))
            return true;
    }
    return false;
}

/// The starts of nested matches already tried in vain. A start fails the same
/// way every time, so each is tried once: globs like "**/a/**/a/**/a" or
/// "a*a*a*b", which a workspace's settings may hold, stay polynomial.
class FailedStarts {
public:
    FailedStarts(std::size_t patternLength, std::size_t textLength)
        : width_(textLength + 1), marks_((patternLength + 1) * (textLength + 1), false) {}
    bool Contains(std::size_t p, std::size_t q) const { return marks_[p * width_ + q]; }
    void Add(std::size_t p, std::size_t q) { marks_[p * width_ + q] = true; }

private:
    std::size_t width_;
    std::vector<bool> marks_;
};

// Pattern segments from `p` against path segments from `q`.
bool MatchFrom(const std::vector<std::u16string_view>& pattern, std::size_t p,
               const std::vector<std::u16string_view>& path, std::size_t q, FailedStarts& failed) {
    bool pending = false;
    while (p < pattern.size()) {
        const std::u16string_view segment = pattern[p];
        if (segment == u"**") {
            pending = true;
            ++p;
            continue;
        }
        if (pending) {
            // The rest of the pattern may start at this path segment or any later one.
            for (std::size_t from = q; from < path.size(); ++from) {
                if (failed.Contains(p, from))
                    continue;
                if (MatchFrom(pattern, p, path, from, failed))
                    return true;
                failed.Add(p, from);
            }
            return false;
        }
        // An empty segment also stands for a path that has run out.
        if (q >= path.size() || path[q].empty() || !SubPathMatchFactory::SegmentMatches(segment, path[q]))
            return false;
        ++p;
        ++q;
    }
    return true;
}

bool SegmentFrom(std::u16string_view pattern, std::size_t s, std::u16string_view text, std::size_t t,
                 FailedStarts& failed) {
    while (s < pattern.size()) {
        const char16_t c = pattern[s];
        if (c == u'*') {
            if (s + 1 == pattern.size())
                return true;
            for (std::size_t from = t; from < text.size(); ++from) {
                if (failed.Contains(s + 1, from))
                    continue;
                if (SegmentFrom(pattern, s + 1, text, from, failed))
                    return true;
                failed.Add(s + 1, from);
            }
            return false;
        }
        if (t >= text.size())
            return false;
        if (c == u'?') {
            ++s;
            ++t;
            continue;
        }
        CharacterRange range;
        std::size_t length = 0;
        if (c == u'[' && CharacterRange::Parse(pattern.substr(s), range, length)) {
            if (!range.Matches(text[t]))
                return false;
            s += length;
            ++t;
            continue;
        }
        if (c != text[t])
            return false;
        ++s;
        ++t;
    }
    return t == text.size();
}

} // namespace

bool CharacterRange::Parse(std::u16string_view text, CharacterRange& range, std::size_t& length) {
    if (text.size() <= 2 || text.front() != u'[')
        return false;
    const std::size_t close = text.find(u']', 1);
    if (close == std::u16string_view::npos)
        return false;
    range = CharacterRange();
    std::size_t start = 1;
    if (text[start] == u'!' && start < close) {
        range.Negated = true;
        ++start;
    }
    const std::u16string_view inside = text.substr(start, close - start);
    if (inside.size() == 3 && inside[1] == u'-') {
        range.IsRange = true;
        range.From = inside[0];
        range.To = inside[2];
    } else {
        range.Set = std::u16string(inside);
    }
    length = close + 1;
    return true;
}

bool CharacterRange::Matches(char16_t c) const noexcept {
    const bool inside = IsRange ? From <= c && c <= To : Set.find(c) != std::u16string::npos;
    return inside != Negated;
}

bool SubPathMatchFactory::SegmentMatches(std::u16string_view pattern, std::u16string_view segment) {
    if (pattern == u"*")
        return true;
    if (pattern.find_first_of(u"*[?") == std::u16string_view::npos)
        return pattern == segment;
    FailedStarts failed(pattern.size(), segment.size());
    return SegmentFrom(pattern, 0, segment, 0, failed);
}

bool SubPathMatchFactory::PatternMatches(const std::vector<std::u16string_view>& pattern,
                                         const std::vector<std::u16string_view>& path) {
    FailedStarts failed(pattern.size(), path.size());
    return MatchFrom(pattern, 0, path, 0, failed);
}

std::vector<std::u16string_view> SubPathMatchFactory::EnumerateSegmentsShort(std::u16string_view path) {
    while (!path.empty() && IsSeparator(path.back()))
        path.remove_suffix(1);
    std::vector<std::u16string_view> segments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || IsSeparator(path[i])) {
            segments.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    return segments;
}

bool SubPathMatchFactory::TryCreateMatcher(std::u16string_view pattern, SubPathMatcher& matcher) {
    pattern = quorvale::text::TrimWhiteSpace(pattern);
    if (pattern.empty())
        return false;
    if (pattern == u"**" || pattern == u"**/*" || pattern == u"/") {
        matcher = [](std::u16string_view) { return true; };
        return true;
    }
    if (pattern.substr(0, 3) == u"**/" && pattern.find_first_of(u"/*?[{", 3) == std::u16string_view::npos) {
        matcher = [name = std::u16string(pattern.substr(3))](std::u16string_view path) {
            return ContainsWholeSegments(path, name);
        };
        return true;
    }
    // The pattern's segments view its own copy, which the matcher keeps.
    auto text = std::make_shared<const std::u16string>(pattern);
    matcher = [text, segments = EnumerateSegmentsShort(*text)](std::u16string_view path) {
        return PatternMatches(segments, EnumerateSegmentsShort(path));
    };
    return true;
}

} // namespace quorvale::php::languageserver::utils
