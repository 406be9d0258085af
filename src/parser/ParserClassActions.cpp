// The semantic actions of class-like declarations and their members.
#include "parser/Parser.h"

#include "parser/LexerTokenProvider.h"
#include "syntax/FatalErrors.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Literals.h"
#include "syntax/lexer/HereDocTokenValue.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <limits>

namespace quorvale::php::syntax {

bool Parser::IsInClassContext() const noexcept {
    return false;
}

bool Parser::DoClassAction(int32_t rule) {
    switch (rule) {
    default:
        return false;
    }
}

void Parser::ResetClassState() {}

} // namespace quorvale::php::syntax
