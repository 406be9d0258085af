// Questions about routines under analysis.
#pragma once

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
