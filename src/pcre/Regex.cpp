#include "pcre/Regex.h"

#include "pcre/RegexCache.h"
#include "pcre/RegexParser.h"
#include "text/Exceptions.h"

namespace ferntide::library::regularexpressions {

Regex::Regex(std::u16string_view pattern)
    : Regex(pattern, RegexOptions::CultureInvariant, InfiniteMatchTimeout, true) {}

Regex::Regex(std::u16string_view pattern, RegexOptions options, std::chrono::milliseconds matchTimeout, bool useCache)
    : pattern_(pattern), options_(options), matchTimeout_(matchTimeout) {
    const auto bits = static_cast<std::int32_t>(options);
    // The PCRE bits from 1024 up come only from the pattern's own modifiers and settings.
    if (bits < 0 || bits >= 1024)
        throw quorvale::ArgumentOutOfRangeException("options");
    if (HasFlag(options, RegexOptions::ECMAScript) && (bits & ~0x303) != 0)
        throw quorvale::ArgumentOutOfRangeException("options");
    ValidateMatchTimeout(matchTimeout);

    CachedCodeEntryKey key{pattern_, options};
    if (useCache) {
        tree_ = RegexCache::Instance().LookupCachedAndUpdate(key);
        if (tree_)
            return;
    }
    // A pattern that throws is never stored: it fails again at each check.
    RegexTree tree = RegexParser::Parse(pattern_, options);
    // Only the capture tables are kept: nothing reads the tree again, and 256 trees of long patterns
    // would hold a lot of memory.
    tree.Root.reset();
    tree_ = std::make_shared<const RegexTree>(std::move(tree));
    if (useCache)
        RegexCache::Instance().CacheCode(std::move(key), tree_);
}

void Regex::ValidateMatchTimeout(std::chrono::milliseconds matchTimeout) {
    if (matchTimeout == InfiniteMatchTimeout)
        return;
    if (matchTimeout.count() > 0 && matchTimeout.count() <= 2147483646)
        return;
    throw quorvale::ArgumentOutOfRangeException("matchTimeout");
}

} // namespace ferntide::library::regularexpressions
