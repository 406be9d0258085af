// A member found by a class lookup, with the node that declares it.
#pragma once

#include <memory>

namespace quorvale::php::controlflow {

class ClassRefNode;

/// A found member as the member interface `T`.
template <class T>
struct MemberValue {
    std::shared_ptr<const T> Member;
    ClassRefNode* Node = nullptr;

    explicit operator bool() const noexcept { return Member != nullptr; }
};

/// A cached answer; a miss is a pair of nulls and is cached like a hit.
struct CacheValue {
    /// Holds the member as the interface it was found as (a method as a
    /// function, a constant as a constant), so `ToMemberValue` of that
    /// interface gets it back.
    std::shared_ptr<const void> Member;
    ClassRefNode* Node = nullptr;

    CacheValue() noexcept = default;
    template <class T>
    CacheValue(std::shared_ptr<const T> member, ClassRefNode* node) noexcept : Member(std::move(member)), Node(node) {}
    template <class T>
    CacheValue(MemberValue<T> value) noexcept : Member(std::move(value.Member)), Node(value.Node) {}

    template <class T>
    MemberValue<T> ToMemberValue() const noexcept {
        return {std::static_pointer_cast<const T>(Member), Node};
    }
    explicit operator bool() const noexcept { return Member != nullptr; }
};

} // namespace quorvale::php::controlflow
