// The node creators of functions, closures and parameters.
#include "parser/BasicNodesFactory.h"

#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"

namespace quorvale::php::syntax {

using namespace ast;

namespace {
[[noreturn]] void NotBuilt(const char* operation) {
    throw NotSupportedException(std::string(operation) + " is not supported by this factory yet");
}
} // namespace

LangElement* BasicNodesFactory::Function(Span, bool, bool, PhpMemberAttributes, TypeRef*, Name, Span, NodeList,
                                         NodeList, Span, LangElement*) {
    NotBuilt("Function");
}
LangElement* BasicNodesFactory::Lambda(Span, Span, bool, TypeRef*, NodeList, Span, NodeList, LangElement*) {
    NotBuilt("Lambda");
}
LangElement* BasicNodesFactory::ArrowFunc(Span, Span, bool, TypeRef*, NodeList, Span, LangElement*) {
    NotBuilt("ArrowFunc");
}
LangElement* BasicNodesFactory::Parameter(Span, const VariableNameRef&, TypeRef*, uint8_t, Expression*,
                                          PhpMemberAttributes, std::optional<NodeList>) {
    NotBuilt("Parameter");
}

} // namespace quorvale::php::syntax
