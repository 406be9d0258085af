// The node creators of global constants.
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

LangElement* BasicNodesFactory::GlobalConstDecl(Span, bool, std::u16string_view, Span, LangElement*) {
    NotBuilt("GlobalConstDecl");
}

} // namespace quorvale::php::syntax
