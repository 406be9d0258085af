// A keyed table of texts with per-culture subsets: a lookup tries the
// culture, then its parent cultures ("de-DE", then "de"), then the neutral
// (English) texts. An empty text of a culture counts as missing there. A key
// missing everywhere gives no text, never the key.
//
// The neutral texts are compiled in; culture tables are added when
// translations ship (and by tests). Lookups are safe from any thread and
// allocate nothing when the key is found.
#pragma once

#include "text/SharedSlot.h"
#include "text/SharedString.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::library::resources {

struct ResourceEntry {
    std::u16string_view Key;
    std::u16string_view Text;
};

class ResourceTable {
public:
    ResourceTable(std::u16string_view baseName, std::span<const ResourceEntry> neutral);
    /// A neutral table of texts made at start (texts that embed a constant).
    ResourceTable(std::u16string_view baseName, const std::vector<std::pair<std::u16string, std::u16string>>& neutral);

    std::u16string_view BaseName() const noexcept { return baseName_; }

    /// The text of `key` in `culture` (a culture name, empty for neutral),
    /// its parents, or the neutral table; missing when no table has it.
    text::SharedString GetString(std::u16string_view key, std::u16string_view culture) const;
    /// `GetString` in the process's documentation culture.
    text::SharedString GetString(std::u16string_view key) const;

    /// The keys of the table of `culture`, or of its nearest parent culture
    /// that has a table, else of the neutral table; in table order.
    std::vector<std::u16string> GetKeys(std::u16string_view culture) const;

    /// Adds or replaces the table of one culture (translations, tests); an
    /// empty list is a table without texts. Safe while other threads read.
    void SetCultureTable(std::u16string_view culture,
                         const std::vector<std::pair<std::u16string, std::u16string>>& texts);
    void RemoveCultureTable(std::u16string_view culture);

    /// The parent of a culture name ("de-DE" → "de"); empty for a neutral
    /// language ("de") or the empty name.
    static std::u16string_view ParentCulture(std::u16string_view culture) noexcept;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view text) const noexcept {
            return std::hash<std::u16string_view>()(text);
        }
    };
    struct Table {
        std::u16string Culture;
        // Keys in table order; the map's keys are views of these strings.
        std::vector<std::unique_ptr<const std::u16string>> Keys;
        std::unordered_map<std::u16string_view, text::SharedString, Hash> Texts;

        void Add(std::u16string_view key, std::u16string_view text);
        const text::SharedString* Find(std::u16string_view key) const;
    };
    using Cultures = std::vector<std::shared_ptr<const Table>>;

    const Table* FindCulture(const Cultures& cultures, std::u16string_view culture) const noexcept;

    std::u16string baseName_;
    Table neutral_;
    text::SharedSlot<Cultures> cultures_;
};

} // namespace quorvale::php::library::resources
