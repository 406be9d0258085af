// The sections of an INI text, found by name with the collection's comparison
// and enumerated in insertion order.
#pragma once

#include "project/iniparser/SectionData.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvale::iniparser {

class SectionDataCollection {
public:
    explicit SectionDataCollection(NameComparison comparison = NameComparison::Ordinal);
    SectionDataCollection(const SectionDataCollection& other);
    SectionDataCollection& operator=(const SectionDataCollection& other);
    SectionDataCollection(SectionDataCollection&&) noexcept = default;
    SectionDataCollection& operator=(SectionDataCollection&&) noexcept = default;

    /// False when a section of that name exists; otherwise adds an empty one.
    bool AddSection(const std::u16string& keyName);
    bool ContainsSection(std::u16string_view keyName) const { return Find(keyName) != nullptr; }
    const SectionData* GetSectionData(std::u16string_view keyName) const { return Find(keyName); }
    SectionData* GetSectionData(std::u16string_view keyName) { return const_cast<SectionData*>(Find(keyName)); }
    /// The keys of a section, or nullptr when there is no such section.
    const KeyDataCollection* operator[](std::u16string_view keyName) const;

    std::size_t Count() const noexcept { return sections_.size(); }
    auto begin() const { return sections_.begin(); }
    auto end() const { return sections_.end(); }
    NameComparison Comparison() const noexcept { return comparison_; }
    SectionDataCollection Clone() const { return *this; }

private:
    const SectionData* Find(std::u16string_view name) const;

    NameComparison comparison_;
    // A deque keeps element addresses stable, so the index can hold views.
    std::deque<SectionData> sections_;
    std::unordered_map<std::u16string_view, std::size_t, NameHash, NameEqual> index_;
};

} // namespace quorvale::iniparser
