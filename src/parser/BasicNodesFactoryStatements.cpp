// The node creators of global constants.
#include "parser/BasicNodesFactory.h"

#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"

namespace quorvale::php::syntax {

using namespace ast;

LangElement* BasicNodesFactory::GlobalConstDecl(Span span, bool conditional, std::u16string_view name, Span nameSpan,
                                                LangElement* value) {
    auto* constant = New<GlobalConstantDecl>(span, VariableName(name), nameSpan, As<Expression>(value));
    // Only a constant declared inside a bracketed body carries the marker.
    if (conditional)
        constant->SetIsConditional(true);
    return constant;
}

} // namespace quorvale::php::syntax
