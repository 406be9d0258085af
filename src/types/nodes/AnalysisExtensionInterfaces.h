// What a framework tells the flow analysis beyond the declarations: the type
// a call returns or an array item holds when the framework knows better.
#pragma once

#include "types/TypeRefMask.h"
#include "types/nodes/TableInterfaces.h"

#include <span>

namespace quorvale::php::syntax::ast {
class Expression;
}

namespace quorvale::php::nodes::frameworks {

/// Each answer tells whether the framework knew; `result` is set only then.
class ICfgAnalysisExtension {
public:
    virtual ~ICfgAnalysisExtension() = default;
    /// The type a call of `function` with `arguments` returns, in `table`.
    virtual bool TryGetFunctionReturnType(const tables::ITableFunction& function,
                                          std::span<const syntax::ast::Expression* const> arguments,
                                          controlflow::typeref::TypeRefContext& table,
                                          typeref::TypeRefMask& result) const = 0;
    /// The type of the item `index` of an array of type `array`, in `table`.
    virtual bool TryGetArrayItemType(typeref::TypeRefMask array, const syntax::ast::Expression* index,
                                     controlflow::typeref::TypeRefContext& table,
                                     typeref::TypeRefMask& result) const = 0;
};

} // namespace quorvale::php::nodes::frameworks
