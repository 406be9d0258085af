/*
 * Stores property pointers by type key in a single tagged word that changes form as entries come
 * and go. Each operation loads the word once, picks the form from its low two bits and works on
 * the pointer in the rest. Writers build the new form and then store its word. The bag owns its
 * list nodes and its table but never the values, so removing or clearing deletes no property
 * object.
 */
#include "syntax/PropertyCollection.h"

#include "text/Exceptions.h"

namespace quorvale::php::syntax {

namespace {
constexpr std::size_t MaxListCount = 8;
// The gap between the limits avoids converting back and forth. A table of 9 that loses one entry
// stays a table with 8; the next removal leaves 7 and makes it a list.
constexpr std::size_t ListAfterRemoveCount = 7;
// A starting bucket count, enough for the nine entries of a new table without a rehash at the
// default load factor.
constexpr std::size_t TableCapacity = 13;
} // namespace

void PropertyCollection::CheckKey(std::type_index key) {
    // A value of the table's own type would be taken for the table.
    if (key == std::type_index(typeid(Table)))
        throw ArgumentException("key", "The key is reserved.");
}

// Valid only in the list form. word_ still holds the old address afterwards, so the caller must
// store a new word before anyone reads the bag again.
std::unique_ptr<PropertyCollection::DictionaryNode> PropertyCollection::TakeList() noexcept {
    std::uintptr_t word = Load();
    return std::unique_ptr<DictionaryNode>(ListOf(word));
}

void PropertyCollection::SetProperty(std::type_index key, PropertyObject* value) {
    CheckKey(key);
    std::uintptr_t word = Load();
    Form form = FormOf(word);
    if (form == Form::Empty || (form == Form::Single && std::type_index(typeid(*SingleOf(word))) == key)) {
        // The single form has no room for a key and derives it from the value's run-time type. A
        // null value, or one filed under another type such as its base class, therefore needs a
        // list node that records the key.
        if (value && std::type_index(typeid(*value)) == key)
            Store(reinterpret_cast<std::uintptr_t>(value));
        else
            StoreList(std::make_unique<DictionaryNode>(key, value, nullptr));
        return;
    }
    if (form == Form::List) {
        std::size_t count = 0;
        // Replacing a value keeps the node's place in the list. If the key is not found, count
        // ends as the list's length.
        for (DictionaryNode* node = ListOf(word); node; node = node->Next.get(), ++count) {
            if (node->Key == key) {
                node->Value = value;
                return;
            }
        }
        // The list already holds 8 entries and the key is new, so this is the ninth.
        if (count >= MaxListCount) {
            auto table = std::make_unique<Table>(TableCapacity);
            std::unique_ptr<DictionaryNode> head = TakeList();
            for (DictionaryNode* node = head.get(); node; node = node->Next.get())
                table->emplace(node->Key, node->Value);
            (*table)[key] = value;
            // The tag uses the low two bits, which are zero in the address of a suitably aligned
            // object; TableOf masks them off again.
            Store(reinterpret_cast<std::uintptr_t>(table.release()) | TableTag);
            // Unlink iteratively so that freeing never recurses.
            while (head)
                head = std::move(head->Next);
        } else {
            StoreList(std::make_unique<DictionaryNode>(key, value, TakeList()));
        }
        return;
    }
    if (form == Form::Table) {
        (*TableOf(word))[key] = value;
        return;
    }
    // A single value under a different key: the old value gets a node with its own type as key,
    // and the new one goes in front.
    PropertyObject* old = SingleOf(word);
    auto tail = std::make_unique<DictionaryNode>(std::type_index(typeid(*old)), old, nullptr);
    StoreList(std::make_unique<DictionaryNode>(key, value, std::move(tail)));
}

// Returns true for a key stored with a null value, which GetProperty cannot tell from a missing
// key. When the key is missing, value is set to null.
bool PropertyCollection::TryGetProperty(std::type_index key, PropertyObject*& value) const {
    std::uintptr_t word = Load();
    switch (FormOf(word)) {
    case Form::Empty:
        break;
    case Form::Single:
        if (std::type_index(typeid(*SingleOf(word))) == key) {
            value = SingleOf(word);
            return true;
        }
        break;
    case Form::List:
        for (const DictionaryNode* node = ListOf(word); node; node = node->Next.get()) {
            if (node->Key == key) {
                value = node->Value;
                return true;
            }
        }
        break;
    case Form::Table: {
        const Table& table = *TableOf(word);
        auto it = table.find(key);
        if (it != table.end()) {
            value = it->second;
            return true;
        }
        break;
    }
    }
    value = nullptr;
    return false;
}

bool PropertyCollection::RemoveProperty(std::type_index key) {
    std::uintptr_t word = Load();
    switch (FormOf(word)) {
    case Form::Empty:
        return false;
    case Form::Single:
        if (std::type_index(typeid(*SingleOf(word))) != key)
            return false;
        Store(0);
        return true;
    case Form::List: {
        DictionaryNode* head = ListOf(word);
        if (head->Key == key) {
            std::unique_ptr<DictionaryNode> old = TakeList();
            // With no node left, StoreList writes 0 and the bag is empty again.
            StoreList(std::move(old->Next));
            return true;
        }
        for (DictionaryNode* node = head; node->Next; node = node->Next.get()) {
            if (node->Next->Key == key) {
                // The rest of the chain is detached before the removed node is freed, so only that
                // node goes. A list cut down to one node stays a list and does not return to the
                // single form.
                node->Next = std::move(node->Next->Next);
                return true;
            }
        }
        return false;
    }
    case Form::Table: {
        Table* table = TableOf(word);
        if (table->erase(key) == 0)
            return false;
        if (table->size() <= ListAfterRemoveCount) {
            std::unique_ptr<DictionaryNode> head;
            // Follows the table's enumeration order, so the order in which keys were added is not
            // restored.
            for (const auto& [k, v] : *table)
                head = std::make_unique<DictionaryNode>(k, v, std::move(head));
            // Frees the table at the end of the block, after the list has been stored in its
            // place.
            std::unique_ptr<Table> owned(table);
            StoreList(std::move(head));
        }
        return true;
    }
    }
    return false;
}

// Returns a copy that later changes to the bag do not affect. Null values are included, whereas
// FindValue skips them.
std::vector<PropertyCollection::Pair> PropertyCollection::Pairs() const {
    std::vector<Pair> pairs;
    std::uintptr_t word = Load();
    switch (FormOf(word)) {
    case Form::Empty:
        break;
    case Form::Single:
        pairs.emplace_back(std::type_index(typeid(*SingleOf(word))), SingleOf(word));
        break;
    case Form::List:
        for (const DictionaryNode* node = ListOf(word); node; node = node->Next.get())
            pairs.emplace_back(node->Key, node->Value);
        break;
    case Form::Table:
        for (const auto& pair : *TableOf(word))
            pairs.emplace_back(pair.first, pair.second);
        break;
    }
    return pairs;
}

std::size_t PropertyCollection::Count() const {
    std::uintptr_t word = Load();
    switch (FormOf(word)) {
    case Form::Empty:
        return 0;
    case Form::Single:
        return 1;
    // The walk is short, as a list never has more than 8 nodes.
    case Form::List: {
        std::size_t count = 0;
        for (const DictionaryNode* node = ListOf(word); node; node = node->Next.get())
            ++count;
        return count;
    }
    case Form::Table:
        return TableOf(word)->size();
    }
    return 0;
}

void PropertyCollection::Clear() noexcept {
    std::uintptr_t word = Load();
    switch (FormOf(word)) {
    case Form::List: {
        std::unique_ptr<DictionaryNode> head = TakeList();
        // Frees one node per step; letting the head's destructor run down the chain would recurse
        // once per node.
        while (head)
            head = std::move(head->Next);
        break;
    }
    case Form::Table:
        std::unique_ptr<Table>(TableOf(word)).reset();
        break;
    default:
        break;
    }
    Store(0);
}

} // namespace quorvale::php::syntax
