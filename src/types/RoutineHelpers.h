// Questions about routines under analysis.
#pragma once

#include "types/IRoutine.h"

namespace quorvale::php::controlflow::analysis {

class RoutineHelpers {
public:
    RoutineHelpers() = delete;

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
