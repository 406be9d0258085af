/*
 * Builds the match tests for section globs and keeps each one for the life of the process. A glob
 * is looked up first; on a miss the factory tries a row of cheap string tests and translates what
 * is left into a regular expression. Each route ends in a callable of the same shape, so callers
 * need not know which kind they got. The lookup table is the only shared state and has its own
 * mutex.
 */
#include "project/editorconfig/GlobHelper.h"

#include "project/InvariantText.h"
#include "project/filesystem/PathUtils.h"
#include "text/Exceptions.h"

#include <mutex>
#include <unordered_map>

namespace quorvale::editorconfig {

using utils::filesystem::IsDirectorySeparator;

namespace {

// Characters that keep a glob off the pattern-free fast paths: separators and
// the wildcards of the glob language.
bool HasSpecial(std::u16string_view text) {
    return text.find_first_of(u"\\/*?[") != std::u16string_view::npos;
}

bool Never(std::u16string_view, std::size_t) {
    return false;
}
bool Always(std::u16string_view, std::size_t) {
    return true;
}

// The extension arrives with its dot, so ".cs" does not match "/w/xcs". The start index is
// ignored, as the end of the path decides alone. The text is copied because the view may not
// outlive the call.
GlobHelper::MatchDelegate ExtensionTest(std::u16string_view extension) {
    return [extension = std::u16string(extension)](std::u16string_view fullPath, std::size_t) {
        return utils::EndsWithIgnoreCase(fullPath, extension);
    };
}

// ASCII letters and digits must stay bare, since a backslash gives many of them a special meaning,
// as in "\d". Other ASCII characters except the underscore are escaped: "." becomes "\.".
void AppendLiteral(std::u16string& pattern, char16_t c) {
    bool plain =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c >= 0x80;
    if (!plain)
        pattern += u'\\';
    pattern += c;
}

// "[...]" at `i`: a set of characters, "[!...]" its complement; neither ever
// matches a separator. Answers the index after "]", or `i` when the bracket
// does not close (it is then a literal "[").
std::size_t AppendClass(std::u16string& pattern, std::u16string_view glob, std::size_t i) {
    std::size_t j = i + 1;
    bool negate = j < glob.size() && glob[j] == u'!';
    if (negate)
        ++j;
    std::size_t close = glob.find(u']', j);
    // An empty body, as in "[]" or "[!]", also counts as a literal "[". This is settled before the
    // first append, so the pattern is untouched when `i` is returned.
    if (close == std::u16string_view::npos || close == j)
        return i;
    std::u16string_view body = glob.substr(j, close - j);
    if (body.find_first_of(u"/\\") != std::u16string_view::npos)
        return i;
    // A complement has to list both separators itself; otherwise "[!a]" would accept "/".
    pattern += negate ? u"[^/\\\\" : u"[";
    for (std::size_t k = 0; k < body.size(); ++k) {
        char16_t c = body[k];
        // A hyphen makes a range only between two characters: "[a-z]" keeps it bare, while "[-a]"
        // and "[a-]" have it escaped.
        bool range = c == u'-' && k > 0 && k + 1 < body.size();
        if (range)
            pattern += c;
        else
            AppendLiteral(pattern, c);
    }
    pattern += u']';
    return close + 1;
}

} // namespace

GlobHelper::MatchDelegate GlobHelper::GlobToPredicate(const std::u16string& glob) {
    static std::mutex mutex;
    static std::unordered_map<std::u16string, MatchDelegate, utils::IgnoreCaseHash, utils::IgnoreCaseEqual> cache;
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(glob);
        if (it != cache.end())
            return it->second;
    }
    // Built without the lock, so a slow compile does not hold up other lookups. Two threads may
    // build the same glob; emplace keeps the first result and both return it. Keys ignore case, so
    // "*.CS" and "*.cs" share one test.
    MatchDelegate test = GlobToPredicateFactory(glob);
    std::lock_guard lock(mutex);
    return cache.emplace(glob, std::move(test)).first->second;
}

GlobHelper::MatchDelegate GlobHelper::GlobToPredicateFactory(std::u16string_view glob) {
    if (!glob.empty() && IsDirectorySeparator(glob[0]))
        glob.remove_prefix(1);
    if (glob.empty() || glob == u"." || glob == u"..")
        return Never;
    if (glob == u"**" || glob == u"**/*" || glob == u"**/" || glob == u"**\\" || glob == u"*" || glob == u"*.*")
        return Always;
    // HasSpecial does not look for braces, so they are ruled out here for all the shortcuts below.
    if (glob.find(u'{') == std::u16string_view::npos) {
        if (glob.size() > 2 && glob.substr(0, 2) == u"*." && !HasSpecial(glob.substr(2)))
            return ExtensionTest(glob.substr(1));
        if (!HasSpecial(glob))
            return GetPathContainsNamePredicate(glob);
        if (glob.size() > 3 && glob.substr(0, 2) == u"**" && IsDirectorySeparator(glob[2])) {
            std::u16string_view rest = glob.substr(3);
            if (!HasSpecial(rest))
                return GetPathContainsNamePredicate(rest);
            if (glob.size() > 5 && rest.substr(0, 2) == u"*." && !HasSpecial(rest.substr(2)))
                return ExtensionTest(rest.substr(1));
        }
        std::size_t sep = glob.find_first_of(u"/\\", 1);
        if (sep != std::u16string_view::npos) {
            std::u16string_view after = glob.substr(sep + 1);
            std::u16string_view before = glob.substr(0, sep);
            if ((after == u"**" || after == u"*" || after.empty()) && !HasSpecial(before))
                return GetPathContainsNamePredicate(before);
        }
    }
    std::shared_ptr<const utils::Regex> regex;
    try {
        regex = GlobToRegex(glob);
    } catch (const std::exception&) {
        return Never;
    }
    return [regex](std::u16string_view fullPath, std::size_t startIndex) {
        return regex->IsMatch(fullPath, std::min(startIndex, fullPath.size()));
    };
}

GlobHelper::MatchDelegate GlobHelper::GetPathContainsNamePredicate(std::u16string_view name) {
    if (name.empty())
        return Never;
    return [name = std::u16string(name)](std::u16string_view fullPath, std::size_t startIndex) {
        std::size_t from = std::min(startIndex, fullPath.size());
        // With the name "src" and the path "/a/mysrc/src/b.cs" searched from 2, the first hit at 5
        // follows a "y" and is refused; the search resumes at 6, and the hit at 9 has a separator
        // on both sides.
        for (;;) {
            std::size_t at = utils::IndexOfIgnoreCase(fullPath, name, from);
            if (at == std::u16string_view::npos)
                return false;
            std::size_t end = at + name.size();
            bool startsName = at == 0 || IsDirectorySeparator(fullPath[at - 1]);
            bool endsName = end == fullPath.size() || IsDirectorySeparator(fullPath[end]);
            if (startsName && endsName)
                return true;
            from = at + 1;
        }
    };
}

std::shared_ptr<const utils::Regex> GlobHelper::GlobToRegex(std::u16string_view glob) {
    if (glob.empty())
        throw ArgumentNullException("glob");
    std::u16string pattern;
    int depth = 0;
    for (std::size_t i = 0; i < glob.size(); ++i) {
        char16_t c = glob[i];
        switch (c) {
        case u'{':
            pattern += u'(';
            ++depth;
            break;
        case u'}':
            pattern += u')';
            --depth;
            break;
        case u',':
            if (depth > 0)
                pattern += u'|';
            break;
        case u'*':
            if (i + 1 < glob.size() && glob[i + 1] == u'*') {
                pattern += u".*";
                ++i;
            } else {
                pattern += u"[^/\\\\]+";
            }
            break;
        case u'/':
        case u'\\':
            pattern += u"[/\\\\]";
            break;
        case u'?':
            pattern += u"[^/\\\\]";
            break;
        case u'[': {
            std::size_t next = AppendClass(pattern, glob, i);
            // An unchanged index means a literal bracket. Otherwise the loop's own increment still
            // follows, so `i` is set one short of the index after "]".
            if (next == i)
                pattern += u"\\[";
            else
                i = next - 1;
            break;
        }
        default:
            AppendLiteral(pattern, c);
            break;
        }
    }
    return std::make_shared<const utils::Regex>(pattern, utils::Regex::Options{true, true});
}

} // namespace quorvale::editorconfig
