// The keys of one section (or the global keys), found by name with the
// collection's comparison and enumerated in insertion order.
#pragma once

#include "project/iniparser/KeyData.h"
#include "project/iniparser/NameComparison.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::iniparser {

class KeyDataCollection {
public:
    explicit KeyDataCollection(NameComparison comparison = NameComparison::Ordinal);
    KeyDataCollection(const KeyDataCollection& other);
    KeyDataCollection& operator=(const KeyDataCollection& other);
    KeyDataCollection(KeyDataCollection&&) noexcept = default;
    KeyDataCollection& operator=(KeyDataCollection&&) noexcept = default;

    /// False when the key is present; otherwise adds it with an empty value.
    bool AddKey(const std::u16string& keyName);
    /// Adds the key with `keyValue` only when it was new.
    bool AddKey(const std::u16string& keyName, const std::u16string& keyValue);
    /// The indexer's set: adds a missing key, then sets its value.
    void Set(const std::u16string& keyName, std::u16string keyValue);
    /// The indexer's get: the value, or nullptr when the key is absent.
    const std::u16string* Get(std::u16string_view keyName) const;

    bool ContainsKey(std::u16string_view keyName) const { return Find(keyName) != nullptr; }
    const KeyData* GetKeyData(std::u16string_view keyName) const { return Find(keyName); }
    KeyData* GetKeyData(std::u16string_view keyName) { return const_cast<KeyData*>(Find(keyName)); }
    /// The last key in order, or nullptr when empty.
    const KeyData* GetLast() const { return keys_.empty() ? nullptr : &keys_.back(); }
    KeyData* GetLast() { return keys_.empty() ? nullptr : &keys_.back(); }

    std::size_t Count() const noexcept { return keys_.size(); }
    auto begin() const { return keys_.begin(); }
    auto end() const { return keys_.end(); }
    NameComparison Comparison() const noexcept { return comparison_; }
    KeyDataCollection Clone() const { return *this; }

private:
    const KeyData* Find(std::u16string_view keyName) const;
    void Reindex();

    NameComparison comparison_;
    std::vector<KeyData> keys_;
    std::unordered_map<std::u16string_view, std::size_t, NameHash, NameEqual> index_;
};

} // namespace quorvale::iniparser
