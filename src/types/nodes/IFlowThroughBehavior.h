// What a callee tells its caller's flow analysis after the call: the types
// it asserts for the caller's variables and what global tags set.
#pragma once

#include "types/TypeRefMask.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {
class IRoutine;
}
namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::nodes {

struct PostFlowAssertion {
    /// Holds after the call; when it returned true; when it returned false.
    enum Kinds : int32_t { Always = 0, WhenTrue = 1, WhenFalse = 2 };

    /// The caller's variable, without "$".
    std::u16string Variable;
    int32_t Kind = Always;
    /// The variable does not have the type.
    bool Negated = false;
    /// In the caller's table.
    typeref::TypeRefMask Mask;
};

/// A routine whose calls affect the caller's flow state; the analysis applies
/// the assertions to its own state.
class IFlowThroughBehavior {
public:
    virtual ~IFlowThroughBehavior() = default;
    /// Appends the assertions a call from `caller` makes, in `table`; true when
    /// the routine's tags were read or a global tag applied.
    virtual bool PostFlow(const controlflow::analysis::IRoutine& caller, controlflow::typeref::TypeRefContext& table,
                          const typeref::ICallSiteContext* callSite, std::vector<PostFlowAssertion>& result) const = 0;
};

} // namespace quorvale::php::nodes
