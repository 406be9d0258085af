/*
 * Compares and hashes frameworks by their runtime class, and rejects a null list when a change
 * event is built.
 */
#include "types/nodes/FrameworkInterfaces.h"

#include "text/Exceptions.h"

#include <typeinfo>

namespace quorvale::php::nodes::frameworks {

bool BasePhpFramework::Equals(const IPhpFramework* other) const {
    // The null test must come first, because `typeid` on a dereferenced null pointer throws.
    return other && typeid(*this) == typeid(*other);
}

std::size_t BasePhpFramework::GetHashCode() const {
    return typeid(*this).hash_code();
}

FrameworksChangedEventArgs::FrameworksChangedEventArgs(std::shared_ptr<const FrameworkList> frameworks)
    : frameworks_(std::move(frameworks)) {
    if (!frameworks_)
        throw ArgumentNullException("frameworks");
}

} // namespace quorvale::php::nodes::frameworks
