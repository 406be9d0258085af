// Name helpers of the refactorings (not the namesakes of the type model or
// code sense).
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/NamingContext.h"
#include "syntax/QualifiedName.h"
#include "syntax/QualifiedNameRef.h"

#include <string>

#include <cstdint>
#include <string_view>

namespace quorvale::php::doccomments {
class SeeTag;
}

namespace quorvale::php::refactoring::helpers {

class NameUtils {
public:
    NameUtils() = delete;

    /// The base name's text is empty.
    static bool IsEmpty(const syntax::QualifiedName& name) noexcept;
    /// The name has namespace parts.
    static bool HasNamespace(const syntax::QualifiedName& name) noexcept { return !name.Namespaces().empty(); }
    /// The name made of `count` of the parts (namespace parts, then the base
    /// name) from `from`; a negative count takes every part to the end. The
    /// result is never fully qualified, except `from` 0 with a negative count,
    /// which gives the name itself. A negative `from` fails naming "from".
    static syntax::QualifiedName Range(const syntax::QualifiedName& name, int32_t from, int32_t count);
    /// The name as `context` resolves it (no namespace and no aliases without
    /// a context); true when an alias or the namespace applied.
    /// Equal texts with ASCII letters compared ignoring case (PHP's own
    /// folding of names; other letters must match exactly).
    static bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept;
    static bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) noexcept;
    /// Equal base names and parts, ignoring ASCII case; the flag is not compared.
    static bool NamesEqual(const syntax::QualifiedName& a, const syntax::QualifiedName& b) noexcept;
    /// The parts of a `@see` reference: the class, the member (a global name)
    /// or, for a reference without class part, the function or class name;
    /// a member written with "$" is a property (its start at the "$", its
    /// name without it). True when a class or member reference was found.
    static bool ResolveSymbolName(const doccomments::SeeTag& tag, syntax::QualifiedNameRef& classRef,
                                  syntax::QualifiedNameRef& memberRef, int32_t& propertyStart,
                                  std::u16string& property);
    static bool TryTranslateAlias(const syntax::NamingContext* context, const syntax::QualifiedName& name,
                                  syntax::AliasKind kind, syntax::QualifiedName& translated);
};

} // namespace quorvale::php::refactoring::helpers
