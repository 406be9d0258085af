// Compile-time member tables. A type that is read and written as a JSON
// object lists its members in a static constexpr function `JsonMembers()`,
// in wire order, a derived type's own members before its base's:
//
//     static constexpr auto JsonMembers() {
//         return jsonrpc::Derived<Base>(jsonrpc::Member("context", &CompletionParams::Context));
//     }
//
// Each row holds the JSON name (exact, case-sensitive), the member pointer,
// the omission rule and whether reading may set the member.
#pragma once

#include "support/JsonEncodedText.h"

#include <tuple>

namespace quorvale::languageserver::jsonrpc {

/// When a member is left out on writing.
enum class Omit : unsigned char {
    Unset,       ///< the options' rule applies
    Never,       ///< always written, JSON null for a missing value
    Always,      ///< neither read nor written
    WhenDefault, ///< left out when equal to its type's empty value
    WhenNull,    ///< left out when missing; plain values are always written
};

template <class Owner, class T>
struct JsonMember {
    using OwnerType = Owner;
    using ValueType = T;

    JsonEncodedText Name;
    T Owner::*Pointer;
    Omit Rule = Omit::Unset;
    /// False for a member without a write accessor: read over and dropped.
    bool Settable = true;
};

template <class Owner, class T>
constexpr JsonMember<Owner, T> Member(JsonEncodedText name, T Owner::*pointer, Omit rule = Omit::Unset) {
    return JsonMember<Owner, T>{name, pointer, rule, true};
}

/// A member that is written but never set by reading.
template <class Owner, class T>
constexpr JsonMember<Owner, T> ReadOnlyMember(JsonEncodedText name, T Owner::*pointer, Omit rule = Omit::Unset) {
    return JsonMember<Owner, T>{name, pointer, rule, false};
}

template <class T>
concept HasJsonMembers = requires {
    T::JsonMembers();
};

/// The table of a derived type: its own rows, then all rows of its base.
template <HasJsonMembers Base, class... Own>
constexpr auto Derived(Own... own) {
    return std::tuple_cat(std::tuple<Own...>(own...), Base::JsonMembers());
}

} // namespace quorvale::languageserver::jsonrpc
