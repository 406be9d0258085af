// A routine under analysis: global code, a function, a method, a property
// hook or a closure. It answers self, parent and templates as a type context.
#pragma once

#include "text/Span.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstdint>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {

enum class RoutineKind : uint8_t { GlobalCode, Function, Method, PropertyHook, Lambda };

class IRoutine : public virtual nodes::typeref::ITypeContext {
public:
    virtual RoutineKind Kind() const = 0;
    /// The routine's syntax node: global code, a function, a method, a
    /// property hook or a closure; null for a routine without syntax.
    virtual const syntax::ast::LangElement* Element() const { return nullptr; }
    /// A static method.
    virtual bool IsStatic() const = 0;
    /// The type declaration containing the routine; null for functions and
    /// global code outside a class.
    virtual const nodes::tables::ITableType* TypeCtx() const = 0;
    /// The naming context of the routine's code.
    virtual const syntax::NamingContext* NamingCtx() const = 0;
    virtual const syntax::ast::LangElement* Body() const = 0;
    virtual syntax::Span BodySpan() const = 0;
};

} // namespace quorvale::php::controlflow::analysis
