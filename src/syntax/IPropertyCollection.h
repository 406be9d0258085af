// The operations of a property bag.
#pragma once

#include "syntax/PropertyObject.h"

#include <typeindex>
#include <typeinfo>

namespace quorvale::php::syntax {

/// Keys are run-time type descriptors: the property of a type T is the entry
/// keyed by T. Values may be null (an entry holding nothing).
class IPropertyCollection {
public:
    virtual ~IPropertyCollection() = default;

    virtual void SetProperty(std::type_index key, PropertyObject* value) = 0;
    virtual PropertyObject* GetProperty(std::type_index key) const = 0;
    virtual bool TryGetProperty(std::type_index key, PropertyObject*& value) const = 0;
    virtual bool RemoveProperty(std::type_index key) = 0;

    template <class T>
    void SetProperty(T* value) {
        SetProperty(typeid(T), value);
    }
    /// The entry keyed by T as a T, null when there is none; a stored value of
    /// another type is a cast failure (`std::bad_cast`).
    template <class T>
    T* GetProperty() const {
        PropertyObject* value = GetProperty(typeid(T));
        return value ? &dynamic_cast<T&>(*value) : nullptr;
    }
    template <class T>
    bool TryGetProperty(T*& value) const {
        PropertyObject* stored = nullptr;
        if (!TryGetProperty(typeid(T), stored)) {
            value = nullptr;
            return false;
        }
        value = stored ? &dynamic_cast<T&>(*stored) : nullptr;
        return true;
    }
    template <class T>
    bool RemoveProperty() {
        return RemoveProperty(typeid(T));
    }
};

} // namespace quorvale::php::syntax
