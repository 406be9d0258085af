// A property bag guarded by its owner's lock.
#pragma once

#include "syntax/IPropertyCollection.h"
#include "syntax/PropertyCollection.h"

#include <mutex>
#include <vector>

namespace quorvale::php::syntax {

/// Every operation locks the object. The empty form, and the single form for
/// `GetPropertyOfType`, are answered without the lock (acquire reads), which is
/// the common case of a node with no property or only its doc comment.
///
/// The lock is one of a fixed set of recursive mutexes chosen by the object's
/// address, so that a node pays no mutex of its own. Callers that combine
/// several operations (read, then set) hold `Lock()` around them.
class PropertyCollectionClass : public PropertyObject, public IPropertyCollection {
public:
    PropertyCollectionClass() = default;
    PropertyCollectionClass(const PropertyCollectionClass&) = delete;
    PropertyCollectionClass& operator=(const PropertyCollectionClass&) = delete;

    using IPropertyCollection::GetProperty;
    using IPropertyCollection::RemoveProperty;
    using IPropertyCollection::SetProperty;
    using IPropertyCollection::TryGetProperty;

    void SetProperty(std::type_index key, PropertyObject* value) override {
        std::lock_guard guard(Mutex());
        properties_.SetProperty(key, value);
    }
    /// `SetProperty` without the lock, for an object no other thread can see
    /// yet (a node of a tree being built).
    void SetPropertyNoLock(std::type_index key, PropertyObject* value) { properties_.SetProperty(key, value); }
    PropertyObject* GetProperty(std::type_index key) const override {
        PropertyObject* value = nullptr;
        TryGetProperty(key, value);
        return value;
    }
    bool TryGetProperty(std::type_index key, PropertyObject*& value) const override {
        switch (properties_.CurrentForm()) {
        case PropertyCollection::Form::Empty:
            value = nullptr;
            return false;
        case PropertyCollection::Form::Single:
            // Single values are never freed by the bag, so a racing write
            // leaves this answer merely stale, as with the lock.
            if (PropertyObject* single = properties_.SingleValue()) {
                if (std::type_index(typeid(*single)) == key) {
                    value = single;
                    return true;
                }
                value = nullptr;
                return false;
            }
            break;
        default:
            break;
        }
        std::lock_guard guard(Mutex());
        return properties_.TryGetProperty(key, value);
    }
    bool RemoveProperty(std::type_index key) override {
        if (properties_.CurrentForm() == PropertyCollection::Form::Empty)
            return false;
        std::lock_guard guard(Mutex());
        return properties_.RemoveProperty(key);
    }

    /// The value of the single form, null in any other form; never locks.
    PropertyObject* SinglePropertyValue() const noexcept { return properties_.SingleValue(); }
    /// True only in the single form with a value that is a T; never walks or locks.
    template <class T>
    bool TryGetPropertyOfTypeFast(T*& value) const {
        value = dynamic_cast<T*>(properties_.SingleValue());
        return value != nullptr;
    }
    /// The first stored value that is a T, whatever its key.
    template <class T>
    bool TryGetPropertyOfType(T*& value) const {
        if (TryGetPropertyOfTypeFast(value))
            return true;
        if (properties_.CurrentForm() == PropertyCollection::Form::Empty)
            return false;
        std::lock_guard guard(Mutex());
        value = dynamic_cast<T*>(
            properties_.FindValue([](PropertyObject* candidate) { return dynamic_cast<T*>(candidate) != nullptr; }));
        return value != nullptr;
    }
    template <class T>
    T* GetPropertyOfType() const {
        T* value = nullptr;
        TryGetPropertyOfType(value);
        return value;
    }

    /// A snapshot of every (key, value) pair.
    std::vector<PropertyCollection::Pair> Properties() const {
        std::lock_guard guard(Mutex());
        return properties_.Pairs();
    }
    /// The bag's current form, for diagnostics and tests.
    PropertyCollection::Form PropertiesForm() const {
        std::lock_guard guard(Mutex());
        return properties_.CurrentForm();
    }

    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(Mutex()); }

private:
    std::recursive_mutex& Mutex() const noexcept;

    PropertyCollection properties_;
};

} // namespace quorvale::php::syntax
