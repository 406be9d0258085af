// The key under which framework providers keep what a call argument expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorvale::php::controlflow {

/// An argument index of a function or method chosen by the provider's key.
/// A negative index stands for every argument of the function, so places
/// are equal when the keys are and either the indexes are or one is negative
/// (the relation is not transitive; the hash depends on the key alone).
struct ExpectedArgumentPlace {
    int32_t Index = 0;
    int32_t FunctionKey = 0;

    int32_t GetHashCode() const noexcept { return static_cast<int32_t>(static_cast<uint32_t>(FunctionKey) * 2u); }
    friend bool operator==(const ExpectedArgumentPlace& a, const ExpectedArgumentPlace& b) noexcept {
        return a.FunctionKey == b.FunctionKey && (a.Index == b.Index || a.Index < 0 || b.Index < 0);
    }
};

} // namespace quorvale::php::controlflow

template <>
struct std::hash<quorvale::php::controlflow::ExpectedArgumentPlace> {
    std::size_t operator()(const quorvale::php::controlflow::ExpectedArgumentPlace& p) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(p.GetHashCode()));
    }
};
