// Choosing the declaration a call means among the overloads of a function.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <memory>

namespace quorvale::php::controlflow {

class MergedFunctionHelper {
public:
    /// Narrows the overloads of `function` by argument count, by what the
    /// target environment still has, and by literal arguments against
    /// single-type parameters. True with one overload, or with a merged
    /// function of the remaining ones when that narrowed the set; false with
    /// none when nothing was narrowed. `f(...)` skips the count and literal tests.
    static bool TrySelectBestOverload(const std::shared_ptr<const nodes::tables::ITableFunction>& function,
                                      const nodes::environments::IPhpEnvironment& target,
                                      const syntax::ast::CallSignature& call,
                                      const nodes::typeref::ICallSiteContext* callSite,
                                      std::shared_ptr<const nodes::tables::ITableFunction>& choice);
};

} // namespace quorvale::php::controlflow
