// The key of a naming context's alias table.
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/Name.h"
#include "text/Hash.h"

#include <cstddef>

namespace quorvale::php::syntax {

struct Alias {
    syntax::Name Name;
    AliasKind Kind = AliasKind::Type;

    Alias() = default;
    Alias(syntax::Name name, AliasKind kind) : Name(std::move(name)), Kind(kind) {}
};

/// Hash and equality of alias keys. Constants are case-sensitive in PHP;
/// classes, namespaces and functions are not.
struct AliasComparer {
    bool operator()(const Alias& a, const Alias& b) const noexcept {
        if (a.Kind != b.Kind)
            return false;
        if (a.Kind == AliasKind::Constant)
            return a.Name.View() == b.Name.View();
        return a.Name == b.Name;
    }
    std::size_t operator()(const Alias& alias) const noexcept {
        int32_t hash =
            alias.Kind == AliasKind::Constant ? Hash::GetFNVHashCode(alias.Name.View()) : alias.Name.GetHashCode();
        return static_cast<std::size_t>(static_cast<uint32_t>(hash));
    }
};

} // namespace quorvale::php::syntax
