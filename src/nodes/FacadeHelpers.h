// The accessor a facade class declares; the framework support reads it, until
// then no class declares one.
#pragma once

#include <string>

namespace quorvale::php::syntax::ast {
class TypeDecl;
}

namespace quorvale::php::nodes {

class FacadeHelpers {
public:
    FacadeHelpers() = delete;

    /// The accessor text written in the declaration; empty when none.
    static std::u16string ResolveFacadeAccessor(const syntax::ast::TypeDecl&) { return {}; }
};

} // namespace quorvale::php::nodes
