/*
 * Answers symbol queries from a flat list of names kept between calls. Find compares the address
 * and version of each table with those of the last build and has Build gather the names again when
 * they differ. It then goes over the entries once, with the cheap tests on bits ahead of the
 * string searches.
 */
#include "services/WorkspaceSymbolIndex.h"

#include "text/Unicode.h"
#include "types/nodes/ProjectInterfaces.h"

#include <algorithm>

namespace quorvale::languageserver::utils {

namespace {

// An empty part is found in every text, so an empty type filter lets the members of all types
// through.
bool ContainsIgnoreCase(std::u16string_view text, std::u16string_view part) {
    if (part.empty())
        return true;
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char16_t a, char16_t b) {
               return text::ToUpperSimple(a) == text::ToUpperSimple(b);
           }) != text.end();
}

// Maps one unit to one unit, with a short way for ASCII. A folded name thus keeps its length, and
// a position in it is the same position in the name, which Matches relies on.
char16_t Fold(char16_t c) noexcept {
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
    return text::ToUpperSimple(c);
}

std::u16string Folded(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = Fold(c);
    return folded;
}

// Bits 0 to 25 stand for A to Z, 26 to 35 for the digits and 36 for "_". Other characters set no
// bit and so never rule a name out. The text must be folded already, as lower-case letters are not
// counted.
uint64_t Letters(std::u16string_view folded) noexcept {
    uint64_t letters = 0;
    for (char16_t c : folded) {
        if (c >= u'A' && c <= u'Z')
            letters |= uint64_t{1} << (c - u'A');
        else if (c >= u'0' && c <= u'9')
            letters |= uint64_t{1} << (26 + c - u'0');
        else if (c == u'_')
            letters |= uint64_t{1} << 36;
    }
    return letters;
}

// `NodeUtils::IsQueryMatch` over a name folded beforehand.
bool Matches(const std::u16string& name, const std::u16string& folded, std::u16string_view query,
             std::u16string_view foldedQuery) {
    // Takes the leftmost hit for each character, which leaves the longest rest for the next. Query
    // "gN" on "getName" finds "g" at 0 and "N" at 3; on "getname" it fails, since "N" is looked up
    // in the unfolded name.
    std::size_t at = 0;
    for (std::size_t i = 0; i < query.size(); ++i) {
        // An upper-case letter asks for itself; anything else for either case.
        const bool exact = text::IsUpper(query[i]);
        if (exact) {
            at = name.find(query[i], at);
        } else {
            at = folded.find(foldedQuery[i], at);
        }
        if (at == std::u16string::npos)
            return false;
        // Steps past the hit, so a doubled character in the query needs two in the name.
        ++at;
    }
    return true;
}

} // namespace

void WorkspaceSymbolIndex::Add(int32_t kind, std::u16string_view name, std::u16string_view typeName,
                               std::shared_ptr<const php::nodes::INode> node) {
    Entry entry{kind, std::u16string(name), Folded(name), 0, std::u16string(typeName), std::move(node)};
    entry.Letters = Letters(entry.Folded);
    entries_.push_back(std::move(entry));
}

void WorkspaceSymbolIndex::Build(std::span<const php::nodes::project::IReference* const> tables) {
    entries_.clear();
    auto add = [this](int32_t kind, const auto& list, std::u16string_view typeName) {
        for (const auto& node : list)
            if (node)
                Add(kind, node->Name().View(), typeName, node);
    };
    for (const php::nodes::project::IReference* table : tables) {
        add(Functions, table->Functions(), {});
        add(Constants, table->Constants(), {});
        for (const auto& type : table->Types()) {
            // Skipping an anonymous type skips its members too.
            if (!type || type->IsAnonymous())
                continue;
            const std::u16string name(type->Name().View());
            Add(Types, name, {}, type);
            add(Methods, type->Methods(), name);
            add(ClassConstants, type->Constants(), name);
            add(Fields, type->Fields(), name);
        }
    }
    ++builds_;
}

std::vector<std::shared_ptr<const php::nodes::INode>>
WorkspaceSymbolIndex::Find(std::span<const php::nodes::project::IReference* const> tables, int32_t mask,
                           std::u16string_view query, std::u16string_view memberOf) {
    std::vector<std::pair<const void*, int32_t>> versions;
    versions.reserve(tables.size());
    for (const php::nodes::project::IReference* table : tables)
        versions.emplace_back(table, table->Version());
    // The second test is for a first call without tables: the empty list equals the initial one,
    // yet nothing was built.
    if (versions != versions_ || builds_ == 0) {
        Build(tables);
        versions_ = std::move(versions);
    }
    std::vector<std::shared_ptr<const php::nodes::INode>> found;
    const std::u16string foldedQuery = Folded(query);
    const uint64_t letters = Letters(foldedQuery);
    for (const Entry& entry : entries_) {
        // All bits of the kind must be in the mask: 0x8 admits functions but not methods (0x208),
        // while 0x208 admits both.
        if ((mask & entry.Kind) != entry.Kind || (entry.Letters & letters) != letters ||
            !Matches(entry.Name, entry.Folded, query, foldedQuery))
            continue;
        if ((entry.Kind & Members) && !ContainsIgnoreCase(entry.TypeName, memberOf))
            continue;
        found.push_back(entry.Node);
    }
    return found;
}

} // namespace quorvale::languageserver::utils
