/*
 * Looks texts up by key through a chain of culture tables that ends in the neutral table. The
 * neutral table is filled in the constructor and not changed afterwards, while the culture tables
 * sit in an immutable list behind a shared slot. A lookup loads that list once and works on this
 * snapshot. Adding or removing a culture builds a new list and swaps it in, so a lookup under way
 * keeps the tables it started with.
 */
#include "text/resources/ResourceTable.h"

#include "text/Unicode.h"
#include "text/resources/DocumentationCulture.h"

namespace quorvale::php::library::resources {

void ResourceTable::Table::Add(std::u16string_view key, std::u16string_view text) {
    // The first text given for a key wins; a later duplicate is dropped, which also keeps `Keys`
    // free of repeats.
    if (Texts.find(key) != Texts.end())
        return;
    // Each key has its own heap string, so the views used as map keys stay valid when the vector
    // grows and moves its pointers.
    Keys.push_back(std::make_unique<const std::u16string>(key));
    // Immortal texts copy without touching a reference count, so a lookup
    // that finds its key allocates and writes nothing.
    Texts.emplace(std::u16string_view(*Keys.back()), text::SharedString::MakeImmortal(text));
}

const text::SharedString* ResourceTable::Table::Find(std::u16string_view key) const {
    auto found = Texts.find(key);
    return found == Texts.end() ? nullptr : &found->second;
}

ResourceTable::ResourceTable(std::u16string_view baseName, std::span<const ResourceEntry> neutral)
    : baseName_(baseName), cultures_(std::make_shared<const Cultures>()) {
    for (const ResourceEntry& entry : neutral)
        neutral_.Add(entry.Key, entry.Text);
}

ResourceTable::ResourceTable(std::u16string_view baseName,
                             const std::vector<std::pair<std::u16string, std::u16string>>& neutral)
    : baseName_(baseName), cultures_(std::make_shared<const Cultures>()) {
    for (const auto& [key, text] : neutral)
        neutral_.Add(key, text);
}

// Cuts at the last separator, so "zh-Hant-TW" gives "zh-Hant", then "zh", then the empty name that
// ends the callers' loops.
std::u16string_view ResourceTable::ParentCulture(std::u16string_view culture) noexcept {
    std::size_t separator = culture.find_last_of(u"-_");
    return separator == std::u16string_view::npos ? std::u16string_view() : culture.substr(0, separator);
}

// The result is a bare pointer into `cultures`, so the caller must hold the list for as long as it
// uses the table.
const ResourceTable::Table* ResourceTable::FindCulture(const Cultures& cultures,
                                                       std::u16string_view culture) const noexcept {
    for (const auto& table : cultures)
        if (text::EqualsIgnoreAsciiCase(table->Culture, culture))
            return table.get();
    return nullptr;
}

text::SharedString ResourceTable::GetString(std::u16string_view key, std::u16string_view culture) const {
    std::shared_ptr<const Cultures> cultures = cultures_.Load();
    if (!cultures->empty())
        for (std::u16string_view name = culture; !name.empty(); name = ParentCulture(name))
            if (const Table* table = FindCulture(*cultures, name))
                // An empty translation stands for a text nobody translated yet.
                if (const text::SharedString* found = table->Find(key); found && !found->View().empty())
                    return *found;
    // The neutral text is returned even if it is empty; the test for empty texts applies to
    // culture tables alone.
    const text::SharedString* found = neutral_.Find(key);
    return found ? *found : text::SharedString();
}

text::SharedString ResourceTable::GetString(std::u16string_view key) const {
    // The temporary shared pointer lives until the call returns, so the view of the culture name
    // stays valid even if another thread sets a new culture meanwhile.
    return GetString(key, *DocumentationCulture::Current());
}

std::vector<std::u16string> ResourceTable::GetKeys(std::u16string_view culture) const {
    std::shared_ptr<const Cultures> cultures = cultures_.Load();
    const Table* table = &neutral_;
    // Stops at the first table found and does not merge: if "de-DE" has a table with two keys,
    // just those two are listed, though `GetString` would also search "de".
    for (std::u16string_view name = culture; !name.empty(); name = ParentCulture(name))
        if (const Table* found = FindCulture(*cultures, name)) {
            table = found;
            break;
        }
    std::vector<std::u16string> keys;
    keys.reserve(table->Keys.size());
    for (const auto& key : table->Keys)
        keys.push_back(*key);
    return keys;
}

void ResourceTable::SetCultureTable(std::u16string_view culture,
                                    const std::vector<std::pair<std::u16string, std::u16string>>& texts) {
    // The table is filled before it enters the list, because from then on readers share it as
    // const.
    auto table = std::make_shared<Table>();
    table->Culture = std::u16string(culture);
    for (const auto& [key, text] : texts)
        table->Add(key, text);
    // Readers keep the list they loaded; writers replace it whole.
    cultures_.Update([&](const std::shared_ptr<const Cultures>& current) {
        auto next = std::make_shared<Cultures>();
        // Names match without regard to ASCII case, so a table for "de-de" takes the place of one
        // for "de-DE".
        for (const auto& existing : *current)
            if (!text::EqualsIgnoreAsciiCase(existing->Culture, culture))
                next->push_back(existing);
        next->push_back(table);
        return std::shared_ptr<const Cultures>(std::move(next));
    });
}

void ResourceTable::RemoveCultureTable(std::u16string_view culture) {
    cultures_.Update([&](const std::shared_ptr<const Cultures>& current) {
        auto next = std::make_shared<Cultures>();
        for (const auto& existing : *current)
            if (!text::EqualsIgnoreAsciiCase(existing->Culture, culture))
                next->push_back(existing);
        return std::shared_ptr<const Cultures>(std::move(next));
    });
}

} // namespace quorvale::php::library::resources
