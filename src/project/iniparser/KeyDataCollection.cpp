#include "project/iniparser/KeyDataCollection.h"

namespace quorvale::iniparser {

KeyDataCollection::KeyDataCollection(NameComparison comparison)
    : comparison_(comparison), index_(8, NameHash{comparison}, NameEqual{comparison}) {}

KeyDataCollection::KeyDataCollection(const KeyDataCollection& other)
    : comparison_(other.comparison_), keys_(other.keys_),
      index_(8, NameHash{other.comparison_}, NameEqual{other.comparison_}) {
    Reindex();
}

KeyDataCollection& KeyDataCollection::operator=(const KeyDataCollection& other) {
    if (this != &other) {
        KeyDataCollection copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void KeyDataCollection::Reindex() {
    // The index holds views into the names, so it is rebuilt whenever the
    // vector may have moved its elements.
    index_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i)
        index_.emplace(keys_[i].KeyName(), i);
}

const KeyData* KeyDataCollection::Find(std::u16string_view keyName) const {
    auto it = index_.find(keyName);
    return it == index_.end() ? nullptr : &keys_[it->second];
}

bool KeyDataCollection::AddKey(const std::u16string& keyName) {
    if (Find(keyName))
        return false;
    KeyData data(keyName);
    bool grows = keys_.size() == keys_.capacity();
    keys_.push_back(std::move(data));
    if (grows)
        Reindex();
    else
        index_.emplace(keys_.back().KeyName(), keys_.size() - 1);
    return true;
}

bool KeyDataCollection::AddKey(const std::u16string& keyName, const std::u16string& keyValue) {
    if (!AddKey(keyName))
        return false;
    keys_.back().SetValue(keyValue);
    return true;
}

void KeyDataCollection::Set(const std::u16string& keyName, std::u16string keyValue) {
    AddKey(keyName);
    GetKeyData(keyName)->SetValue(std::move(keyValue));
}

const std::u16string* KeyDataCollection::Get(std::u16string_view keyName) const {
    const KeyData* data = Find(keyName);
    return data ? &data->Value() : nullptr;
}

} // namespace quorvale::iniparser
