// Type texts a PHP signature may declare at a language level: what override
// stubs write, so that the inserted method parses and the class still loads.
#pragma once

#include "syntax/LanguageFeatures.h"
#include "syntax/QualifiedName.h"
#include "types/TypeRefContext.h"
#include "types/nodes/TypeHintValue.h"

#include <optional>
#include <string>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::nodes {
class IFunctionNode;
}

namespace quorvale::php::codesense::tables {

/// Where a type is declared and where it will be written.
struct DeclarableTypeScope {
    /// The class `self` names in the declaration (its declaring type); none outside a class.
    std::optional<syntax::QualifiedName> Self;
    /// The class `parent` names there; none when the declaring type extends nothing.
    std::optional<syntax::QualifiedName> Parent;
    /// The naming context at the place of writing; names are shortened
    /// through it only where that cannot change what they resolve to.
    const syntax::NamingContext* Target = nullptr;
    syntax::LanguageFeatures Level = syntax::LanguageFeatures::PhpLevel85;
};

class DeclarableType {
public:
    DeclarableType() = delete;

    /// The native type of `hint` (its syntax or, for built-in declarations,
    /// its text) written for `scope`: class names resolved where they were
    /// declared, `self` and `parent` as the classes they name. None when the
    /// type cannot be declared at the scope's level or in that position
    /// (`void`, `never` and `static` only as return types).
    static std::optional<std::u16string> FromNative(const nodes::TypeHintValue& hint, bool isReturn,
                                                    const DeclarableTypeScope& scope);
    /// The nearest declarable form of a documented type: arrays and shapes
    /// as `array`, callables as `callable`, refined and literal scalars as
    /// their base type, class strings as `string`, templates as their bound,
    /// classes by name. None when some member has no declarable form (a
    /// resource) or the union cannot be declared at the level.
    static std::optional<std::u16string> FromMask(const controlflow::typeref::TypeRefContext& table,
                                                  nodes::typeref::TypeRefMask mask, const DeclarableTypeScope& scope);
    /// The class name written for `target`: the simple name where the target's
    /// namespace (or the global code) and aliases make it resolve to `name`,
    /// else "\" and the full name.
    static std::u16string ClassName(const syntax::QualifiedName& name, const syntax::NamingContext* target);

    /// The signature an override of `function` declares: "&" for a
    /// by-reference return, name, parameters with their native types,
    /// by-reference and variadic marks and defaults, then the native return
    /// type. A type is written only where the parent declares one natively
    /// (as `target`'s file must write it: resolved, `self` and `parent` as the
    /// classes they name) and `level` can declare it; a parameter the parent
    /// leaves untyped stays untyped, since any narrower type would make the
    /// override incompatible. Methods declared only by a doc comment have no
    /// native signature to match: their parameters get the nearest
    /// declarable form of the documented type.
    static std::u16string OverrideSignature(const nodes::IFunctionNode& function, const syntax::NamingContext* target,
                                            syntax::LanguageFeatures level);
};

} // namespace quorvale::php::codesense::tables
