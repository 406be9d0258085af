#include "project/iniparser/SectionDataCollection.h"

namespace quorvale::iniparser {

SectionDataCollection::SectionDataCollection(NameComparison comparison)
    : comparison_(comparison), index_(8, NameHash{comparison}, NameEqual{comparison}) {}

SectionDataCollection::SectionDataCollection(const SectionDataCollection& other)
    : comparison_(other.comparison_), sections_(other.sections_),
      index_(8, NameHash{other.comparison_}, NameEqual{other.comparison_}) {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        index_.emplace(sections_[i].SectionName(), i);
}

SectionDataCollection& SectionDataCollection::operator=(const SectionDataCollection& other) {
    if (this != &other) {
        SectionDataCollection copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const SectionData* SectionDataCollection::Find(std::u16string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &sections_[it->second];
}

bool SectionDataCollection::AddSection(const std::u16string& keyName) {
    if (Find(keyName))
        return false;
    sections_.emplace_back(keyName, comparison_);
    index_.emplace(sections_.back().SectionName(), sections_.size() - 1);
    return true;
}

const KeyDataCollection* SectionDataCollection::operator[](std::u16string_view keyName) const {
    const SectionData* data = Find(keyName);
    return data ? &data->Keys() : nullptr;
}

} // namespace quorvale::iniparser
