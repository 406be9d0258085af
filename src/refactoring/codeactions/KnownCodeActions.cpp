/*
 * Turns the constant table of code actions into one process-wide catalogue, built on first use,
 * and answers lookups from it by enum value or by name. The enum value doubles as the index into
 * the entries, so the enum and the table must keep the same order.
 */
#include "refactoring/codeactions/KnownCodeActions.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quorvale::php::refactoring::codeactions {


namespace {

bool IsAsciiUpper(char16_t c) noexcept { return c >= u'A' && c <= u'Z'; }
bool IsAsciiLower(char16_t c) noexcept { return c >= u'a' && c <= u'z'; }
bool IsAsciiLetter(char16_t c) noexcept { return IsAsciiUpper(c) || IsAsciiLower(c); }
// Changes only A to Z; both the index keys and the searched names go through it, so they must keep
// using the same folding.
char16_t FoldAscii(char16_t c) noexcept { return IsAsciiUpper(c) ? static_cast<char16_t>(c - u'A' + u'a') : c; }

/// Made once for the process: the entries, the names that view them, and the
/// case-insensitive index; nothing is rebuilt or replaced afterwards.
struct Catalogue {
    std::vector<CodeActionInfo> Infos;
    std::vector<std::u16string> ConventionNames;
    std::vector<KnownCodeActionName> Names;
    std::unordered_map<std::u16string, std::size_t> ByFoldedId;

    Catalogue() {
        Infos.reserve(KnownActionCount);
        ConventionNames.reserve(KnownActionCount);
        Names.reserve(KnownActionCount);
        for (const KnownCodeActionRow& row : KnownCodeActionRows) {
            CodeActionInfo info;
            info.Id = std::u16string(row.Id);
            info.ConventionName = KnownCodeActions::ConventionName(row.Id);
            // An empty description in the table leaves the field unset instead of storing an empty
            // string.
            if (!row.Description.empty())
                info.Description = std::u16string(row.Description);
            info.Type = row.Type;
            info.IsPreferred = false;
            ConventionNames.push_back(*info.ConventionName);
            Infos.push_back(std::move(info));
        }
        // Runs after the first loop because the names are views into `ConventionNames`; growth of
        // that vector could move its strings and leave the views dangling.
        for (std::size_t i = 0; i < Infos.size(); ++i) {
            Names.push_back({KnownCodeActionRows[i].Id, ConventionNames[i]});
            std::u16string folded(KnownCodeActionRows[i].Id);
            std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
            ByFoldedId.emplace(std::move(folded), i);
        }
    }
};

const Catalogue& TheCatalogue() {
    static const Catalogue catalogue;
    return catalogue;
}

} // namespace

// A word starts at a separator, at a capital after a small letter, or at a letter after a
// non-letter. `SortUses` gives `php_sort_uses`, while the capitals of `FQN_Class` stay together as
// `php_fqn_class`. An empty name gives just `php_`.
std::u16string KnownCodeActions::ConventionName(std::u16string_view name) {
    std::u16string result = u"php_";
    std::u16string word;
    bool first = true;
    auto flush = [&] {
        if (word.empty())
            return;
        if (!first)
            result += u'_';
        result += word;
        word.clear();
        first = false;
    };
    char16_t previous = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u'_') {
            flush();
            previous = c;
            continue;
        }
        if (i > 0 && IsAsciiLetter(c) &&
            (!IsAsciiLetter(previous) || (IsAsciiUpper(c) && IsAsciiLower(previous))))
            flush();
        word += FoldAscii(c);
        previous = c;
    }
    flush();
    return result;
}

const CodeActionInfo& KnownCodeActions::Get(KnownAction action) {
    // `at` throws for a value outside the table.
    return TheCatalogue().Infos.at(static_cast<std::size_t>(action));
}

std::span<const CodeActionInfo> KnownCodeActions::All() { return TheCatalogue().Infos; }

std::span<const KnownCodeActionName> KnownCodeActions::Names() { return TheCatalogue().Names; }

const CodeActionInfo* KnownCodeActions::Find(std::u16string_view id) {
    std::u16string folded(id);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    const Catalogue& catalogue = TheCatalogue();
    auto found = catalogue.ByFoldedId.find(folded);
    return found == catalogue.ByFoldedId.end() ? nullptr : &catalogue.Infos[found->second];
}

bool SameAction(const CodeActionInfo& a, const CodeActionInfo& b) noexcept { return a.Id == b.Id; }

// Entries without an `Id` compare equal in `SameAction`, so they must share one hash.
std::size_t ActionHash(const CodeActionInfo& info) noexcept {
    return info.Id ? std::hash<std::u16string>{}(*info.Id) : 0;
}

} // namespace quorvale::php::refactoring::codeactions
