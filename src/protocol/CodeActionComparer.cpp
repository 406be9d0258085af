/*
 * Orders code actions for display and decides which count as duplicates. Compare goes through its
 * keys until one differs, while Equals and GetHashCode look at the trimmed title alone. Two
 * actions can therefore be equal and still have a fixed order between them.
 */
#include "protocol/CodeActionComparer.h"

#include "text/StringUtils.h"
#include "text/Unicode.h"

#include <functional>
#include <string_view>

namespace quorvale::languageserver::protocol {

namespace {

std::u16string_view TitleOf(const CodeAction& action) {
    return action.title ? std::u16string_view(*action.title) : std::u16string_view();
}

std::size_t DiagnosticsCount(const CodeAction& action) {
    return action.diagnostics ? action.diagnostics->size() : 0;
}

} // namespace

const CodeActionComparer& CodeActionComparer::Instance() noexcept {
    static const CodeActionComparer instance;
    return instance;
}

int CodeActionComparer::Compare(const CodeAction* x, const CodeAction* y) const noexcept {
    // This also covers two missing actions, so the null checks below meet at most one null.
    if (x == y)
        return 0;
    if (!x)
        return 1;
    if (!y)
        return -1;
    if (x->SortKey != y->SortKey)
        return x->SortKey < y->SortKey ? -1 : 1;
    using php::syntax::StringUtils;
    // Titles "Import \A" and "Import \A\B" count 1 and 2 backslashes, so the first comes first
    // when the sort keys match.
    int32_t xLevels = StringUtils::CharsCount(TitleOf(*x), u'\\');
    int32_t yLevels = StringUtils::CharsCount(TitleOf(*y), u'\\');
    if (xLevels != yLevels)
        return xLevels < yLevels ? -1 : 1;
    if (x->title != y->title) {
        // A missing title sorts before an empty one, although both count zero backslashes above.
        if (!x->title)
            return -1;
        if (!y->title)
            return 1;
        int titles = x->title->compare(*y->title);
        if (titles != 0)
            return titles < 0 ? -1 : 1;
    }
    std::size_t xCount = DiagnosticsCount(*x), yCount = DiagnosticsCount(*y);
    if (xCount != yCount)
        return xCount > yCount ? -1 : 1;
    return 0;
}

bool CodeActionComparer::Equals(const CodeAction* x, const CodeAction* y) const noexcept {
    if (x == y)
        return true;
    if (!x || !y)
        return false;
    // Here a missing title reads as empty and so equals a blank one.
    return text::TrimWhiteSpace(TitleOf(*x)) == text::TrimWhiteSpace(TitleOf(*y));
}

std::size_t CodeActionComparer::GetHashCode(const CodeAction* action) const noexcept {
    if (!action)
        return 0;
    // The hash must trim exactly as Equals does, or equal actions could land in different buckets.
    return std::hash<std::u16string_view>()(text::TrimWhiteSpace(TitleOf(*action)));
}

} // namespace quorvale::languageserver::protocol
