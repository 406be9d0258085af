// The base of every value that a property bag can hold.
#pragma once

namespace quorvale::php::syntax {

/// Property values are found by their run-time type, so they are polymorphic.
/// A bag never owns its values: a tree's values live in the tree's arena, and
/// other owners must keep a value alive as long as the bag may hand it out.
class PropertyObject {
public:
    PropertyObject() = default;
    PropertyObject(const PropertyObject&) = default;
    PropertyObject& operator=(const PropertyObject&) = default;
    virtual ~PropertyObject() = default;
};

} // namespace quorvale::php::syntax
