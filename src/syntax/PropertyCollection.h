// A compact property bag: empty, one value, a short list or a hash table.
#pragma once

#include "syntax/PropertyObject.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {

/// The bag is one word: null (empty), the value itself (single: its key is
/// its own run-time type), the head of a chain of `DictionaryNode` (list,
/// newest first), or a hash table. It grows to a table at the ninth distinct
/// key and shrinks back to a list when a removal leaves 7 entries or fewer.
///
/// Takes no lock. The word is atomic so that a locking owner can answer the
/// empty and single forms without its lock (acquire); every write publishes
/// with release.
class PropertyCollection {
public:
    struct DictionaryNode {
        DictionaryNode(std::type_index key, PropertyObject* value, std::unique_ptr<DictionaryNode> next)
            : Key(key), Value(value), Next(std::move(next)) {}
        std::type_index Key;
        PropertyObject* Value;
        std::unique_ptr<DictionaryNode> Next;
    };
    using Table = std::unordered_map<std::type_index, PropertyObject*>;
    using Pair = std::pair<std::type_index, PropertyObject*>;

    enum class Form { Empty, Single, List, Table };

    PropertyCollection() noexcept = default;
    PropertyCollection(const PropertyCollection&) = delete;
    PropertyCollection& operator=(const PropertyCollection&) = delete;
    /// Only the list and table forms own memory; the other two (nearly every
    /// node of a tree) cost no call.
    ~PropertyCollection() {
        if (word_.load(std::memory_order_relaxed) & TagMask)
            Clear();
    }

    void SetProperty(std::type_index key, PropertyObject* value);
    bool TryGetProperty(std::type_index key, PropertyObject*& value) const;
    PropertyObject* GetProperty(std::type_index key) const {
        PropertyObject* value = nullptr;
        TryGetProperty(key, value);
        return value;
    }
    bool RemoveProperty(std::type_index key);
    /// The first stored value that `accepts` (list: from the head; table: in
    /// its enumeration order).
    template <class Pred>
    PropertyObject* FindValue(Pred accepts) const {
        std::uintptr_t word = Load();
        switch (FormOf(word)) {
        case Form::Empty:
            return nullptr;
        case Form::Single:
            return accepts(SingleOf(word)) ? SingleOf(word) : nullptr;
        case Form::List:
            for (const DictionaryNode* node = ListOf(word); node; node = node->Next.get())
                if (node->Value && accepts(node->Value))
                    return node->Value;
            return nullptr;
        case Form::Table:
            for (const auto& [key, value] : *TableOf(word))
                if (value && accepts(value))
                    return value;
            return nullptr;
        }
        return nullptr;
    }
    /// Every (key, value) pair; the single form gives (the value's type, the value).
    std::vector<Pair> Pairs() const;
    std::size_t Count() const;
    Form CurrentForm() const noexcept { return FormOf(Load()); }
    /// The single form's value, or null in any other form.
    PropertyObject* SingleValue() const noexcept {
        std::uintptr_t word = Load();
        return FormOf(word) == Form::Single ? SingleOf(word) : nullptr;
    }
    void Clear() noexcept;

private:
    static constexpr std::uintptr_t TagMask = 3;
    static constexpr std::uintptr_t ListTag = 1;
    static constexpr std::uintptr_t TableTag = 2;

    std::uintptr_t Load() const noexcept { return word_.load(std::memory_order_acquire); }
    void Store(std::uintptr_t word) noexcept { word_.store(word, std::memory_order_release); }
    static Form FormOf(std::uintptr_t word) noexcept {
        if (word == 0)
            return Form::Empty;
        switch (word & TagMask) {
        case ListTag:
            return Form::List;
        case TableTag:
            return Form::Table;
        default:
            return Form::Single;
        }
    }
    static PropertyObject* SingleOf(std::uintptr_t word) noexcept { return reinterpret_cast<PropertyObject*>(word); }
    static DictionaryNode* ListOf(std::uintptr_t word) noexcept {
        return reinterpret_cast<DictionaryNode*>(word & ~TagMask);
    }
    static Table* TableOf(std::uintptr_t word) noexcept { return reinterpret_cast<Table*>(word & ~TagMask); }
    void StoreList(std::unique_ptr<DictionaryNode> head) noexcept {
        Store(head ? reinterpret_cast<std::uintptr_t>(head.release()) | ListTag : 0);
    }
    std::unique_ptr<DictionaryNode> TakeList() noexcept;
    static void CheckKey(std::type_index key);

    std::atomic<std::uintptr_t> word_{0};
};

} // namespace quorvale::php::syntax
