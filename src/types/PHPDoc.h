// The keyword types of PHPDoc type texts ("int", "class-string", "list", ...)
// and the doc-block tags that belong to a parameter, a variable or a trait use.
#pragma once

#include "types/QualifiedNameSpec.h"
#include "types/TypeRefContext.h"

#include <span>
#include <string_view>

namespace quorvale::php::doccomments {
class DocBlock;
class GlobalTag;
class ParamTag;
class VarTag;
} // namespace quorvale::php::doccomments
namespace quorvale::php::syntax::ast {
class TypeDecl;
}

namespace quorvale::php::controlflow {

class PHPDoc {
public:
    PHPDoc() = delete;

    using TypeRefContext = typeref::TypeRefContext;
    using TypeRefMask = nodes::typeref::TypeRefMask;
    /// The mask of a keyword in a table, from the masks of its angle-bracket
    /// arguments (empty when none were written).
    using TypeMaskGetter = TypeRefMask (*)(TypeRefContext& context, std::span<const TypeRefMask> typeArguments);

    static constexpr std::u16string_view MixedTypeName = u"mixed";
    static constexpr std::u16string_view ArrayTypeName = u"array";
    static constexpr std::u16string_view Separators = u"&|";

    /// The keywords of the known-type table, in table order; compared
    /// exactly ("Int" is no keyword).
    static std::span<const std::u16string_view> KnownTypeKeywords() noexcept;
    /// The keywords without "callback", in table order.
    static std::span<const std::u16string_view> KnownTypes() noexcept;

    /// Longer than 2 characters, no "\", and a keyword or a string refinement.
    static bool IsKnownType(std::u16string_view name) noexcept;
    /// The text after the last "-" (all of it without one) is exactly
    /// "string": "class-string", "non-empty-string", ...
    static bool IsStringType(std::u16string_view name) noexcept;
    /// A name no namespace or alias ever applies to: `self`, `static` and
    /// `parent`, PHP's own type keywords in any case (`int`, `Array`, `null`,
    /// ...) and the PHPDoc keywords as `IsKnownType` finds them.
    static bool IsReservedTypeName(const syntax::QualifiedName& name) noexcept;

    /// The mask of a keyword type: a table hit carries bit 63 (mixed stays
    /// all ones); another string refinement gives the string mask without it.
    /// The name is looked up as it is, so a slice of a larger text makes no
    /// string. False with 0 for anything else.
    static bool TryGetKnownTypeMask(TypeRefContext& context, std::u16string_view name,
                                    std::span<const TypeRefMask> typeArguments, TypeRefMask& mask);

    /// The `param` tag of a parameter: a prefixed tag ("phpstan-param", ...)
    /// naming it wins over a plain "param" one; a tag without variable name is
    /// taken by position. Null when none.
    static const doccomments::ParamTag* GetParamTag(const doccomments::DocBlock* block, int32_t index,
                                                    std::u16string_view name);
    /// The first `var` tag naming the variable; null for an empty name or none.
    static const doccomments::VarTag* GetVarTag(const doccomments::DocBlock* block, std::u16string_view name);
    /// The `global` tag naming the variable, or an unnamed one that a later
    /// `name` tag gives the variable's name; null when none.
    static const doccomments::GlobalTag* GetGlobalTag(const doccomments::DocBlock* block, std::u16string_view name);
    /// The member of a `use` tag of the class's doc comment that names the
    /// trait, with its type arguments; else the trait name without arguments.
    static nodes::typeref::QualifiedNameSpec GetTraitUseSpec(const syntax::ast::TypeDecl& type,
                                                             const syntax::QualifiedName& traitName);
};

} // namespace quorvale::php::controlflow
