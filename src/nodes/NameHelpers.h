// Naming-context questions and the shortening of class names inside PHPDoc
// type texts shown to the user.
#pragma once

#include "syntax/QualifiedName.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::nodes::typeref {
class ITypeContext;
}

namespace quorvale::php::nodes {

class NameHelpers {
public:
    NameHelpers() = delete;

    /// True for a null context and for one without aliases in the global
    /// namespace.
    static bool IsEmpty(const syntax::NamingContext* naming) noexcept;
    /// Whether the name's text starts with `prefix`, ignoring case; false
    /// for a null name.
    static bool StartsWith(const syntax::QualifiedName* name, std::u16string_view prefix);

    /// The type text with its class names written as `nameStyle` asks (0:
    /// shortened through `naming`, 1: simple, 2: full). Keywords, "self",
    /// "static" and "parent" stay as written; each side of an intersection is
    /// shortened alone. With `voidMeansNull`, a text naming void also admits
    /// null. Empty for an empty text or one without types.
    static std::u16string ShortenNames(std::u16string_view text, const syntax::NamingContext* naming, bool allowVoid,
                                       bool voidMeansNull, bool showStructure, const typeref::ITypeContext* typeContext,
                                       int32_t nameStyle);
};

} // namespace quorvale::php::nodes
