// The masks and values of `__FILE__`, `__CLASS__`, `__FUNCTION__` and the
// other magic constants, as the routine that holds them sees them.
#pragma once

#include "types/ExpressionValue.h"
#include "types/IRoutine.h"
#include "types/TypeRefContext.h"

#include <optional>

namespace quorvale::php::syntax {
class SourceUnit;
}
namespace quorvale::php::syntax::ast {
class PseudoConstUse;
}

namespace quorvale::php::controlflow::analysis {

class PseudoConstEvaluator {
public:
    PseudoConstEvaluator() = delete;

    /// Gives the use its mask and, where known here, stores its value;
    /// whether the use was handled (false: `__CLASS__` outside a class,
    /// `__TRAIT__` outside a trait, `__PROPERTY__` outside a hook).
    static bool HandlePseudoConstUse(syntax::ast::PseudoConstUse& use, typeref::TypeRefContext& context,
                                     const IRoutine& routine, nodes::typeref::TypeRefMask& mask);
    /// The value alone, as `HandlePseudoConstUse` would store it.
    static std::optional<ExpressionValue::Value> GetValue(const syntax::ast::PseudoConstUse& use,
                                                          const IRoutine& routine);
    /// The folder of the unit's file, its scheme removed.
    static bool TryGetDirConst(const syntax::SourceUnit* unit, ExpressionValue::Value& value);
};

} // namespace quorvale::php::controlflow::analysis
