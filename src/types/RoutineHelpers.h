// Questions about routines under analysis.
#pragma once

#include "types/ExpectedRoutineDocType.h"
#include "types/ILocalsTable.h"
#include "types/IRoutine.h"

#include "types/TypeRefMask.h"

#include <memory>
#include <string_view>

namespace quorvale::php::ast::docblock {
class IDocBlock;
}
namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::php::syntax::ast {
class TypeRef;
}
namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::controlflow::analysis {

class RoutineHelpers {
public:
    RoutineHelpers() = delete;

    /// The locals table the last complete analysis stored on the routine's
    /// element; null when it was never analysed.
    static std::shared_ptr<const ILocalsTable> GetLocalsTable(const IRoutine& routine);
    /// The doc block of the routine around `element`: its function, method,
    /// hook or closure; null outside one or without a block.
    static const php::ast::docblock::IDocBlock* GetContainingRoutinePHPDoc(const syntax::ast::LangElement* element);

    /// The type a `@global` tag gives the variable `name` (without "$")
    /// imported by a `global` statement: the routine's own doc comment, else,
    /// for a method that is neither private nor a constructor, the first
    /// method of that name of a base type (through `tables`) that documents
    /// it, read in that method's names.
    static bool TryGetGlobalVarType(const IRoutine& routine, std::u16string_view name,
                                    const std::shared_ptr<const nodes::tables::ITables>& tables,
                                    typeref::TypeRefContext& context, nodes::typeref::TypeRefMask& mask);

    /// A method named `__construct`, or a PHP 4 style constructor: a method
    /// of a class of the global namespace, not static, named like its class
    /// ignoring case, in a class without `__construct`.
    static bool IsConstructor(const IRoutine& routine);
    /// A method named `__destruct`.
    static bool IsDestructor(const IRoutine& routine);
    /// The declared return type (null without one or for global code).
    static const syntax::ast::TypeRef* DeclaredReturnType(const IRoutine& routine);
    /// A declared `never`; without a declared type, a `NoReturn` attribute
    /// or a doc block that says so.
    static bool NeverReturns(const IRoutine& routine);
    /// The documented types the routine is held to (`kind` as
    /// `ExpectedRoutineDocType::Resolve` takes it): for a method through the
    /// types it overrides, for a function its own block, else the block of
    /// its element.
    static helpers::ExpectedRoutineDocType GetRoutineDocType(const IRoutine& routine,
                                                             const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                             int32_t kind);

    /// `$this` exists in a non-static method, a property hook and a closure.
    static bool HasThisVariable(const IRoutine& routine) {
        switch (routine.Kind()) {
        case RoutineKind::Method:
            return !routine.IsStatic();
        case RoutineKind::PropertyHook:
        case RoutineKind::Lambda:
            return true;
        default:
            return false;
        }
    }
};

} // namespace quorvale::php::controlflow::analysis
