// The semantic actions of expressions.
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

namespace {
constexpr int32_t FirstBinaryRule = 429; // expr OP expr
constexpr int32_t LastBinaryRule = 457;
} // namespace

bool Parser::DoExpressionAction(int32_t rule) {
    if (rule >= FirstBinaryRule && rule <= LastBinaryRule) {
        auto operation = static_cast<Tokens>(Rules()[static_cast<std::size_t>(rule)].Rhs()[1]);
        currentValue_.SetObject(factory_->BinaryOperation(currentPosition_, operation, Symbol(1, 3).Value.Node(),
                                                          Symbol(3, 3).Value.Node()));
        return true;
    }
    switch (rule) {
    case 405: // variable = expr
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 3).Value.Node(),
                                                     Symbol(3, 3).Value.Node(), ast::Operations::AssignValue));
        return true;
    case 406: // variable = & variable
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 4).Value.Node(),
                                                     Symbol(4, 4).Value.Node(), ast::Operations::AssignRef));
        return true;
    case 412:
    case 413:
    case 414:
    case 415:
    case 416:
    case 417:
    case 418:
    case 419:
    case 420:
    case 421:
    case 422:
    case 423:
    case 424: { // compound assignments
        using O = ast::Operations;
        static constexpr O operations[] = {O::AssignAdd,     O::AssignSub,    O::AssignMul,       O::AssignPow,
                                           O::AssignDiv,     O::AssignAppend, O::AssignMod,       O::AssignAnd,
                                           O::AssignOr,      O::AssignXor,    O::AssignShiftLeft, O::AssignShiftRight,
                                           O::AssignCoalesce};
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 3).Value.Node(),
                                                     Symbol(3, 3).Value.Node(), operations[rule - 412]));
        return true;
    }
    case 425:   // variable ++
    case 426:   // ++ variable
    case 427:   // variable --
    case 428: { // -- variable
        const bool postfix = rule == 425 || rule == 427;
        ast::LangElement* operand = Symbol(postfix ? 1 : 2, 2).Value.Node();
        if (dynamic_cast<ast::VariableUse*>(operand)) {
            currentValue_.SetObject(
                factory_->IncrementDecrement(currentPosition_, operand, rule == 425 || rule == 426, postfix));
        } else {
            if (operand)
                errors_->Error(operand->Span(), FatalErrors::check_varuse_fault, {});
            currentValue_.SetObject(operand);
        }
        return true;
    }
    case 458: // + expr, - expr, ! expr, ~ expr
    case 459:
    case 460:
    case 461: {
        using O = ast::Operations;
        static constexpr O operations[] = {O::Plus, O::Minus, O::LogicNegation, O::BitNegation};
        currentValue_.SetObject(
            factory_->UnaryOperation(currentPosition_, operations[rule - 458], Symbol(2, 2).Value.Node()));
        return true;
    }
    case 466: // expr ? expr : expr
        currentValue_.SetObject(factory_->ConditionalEx(currentPosition_, Symbol(1, 5).Value.Node(),
                                                        Symbol(3, 5).Value.Node(), Symbol(5, 5).Value.Node()));
        return true;
    case 467: // expr ?: expr
        currentValue_.SetObject(
            factory_->ConditionalEx(currentPosition_, Symbol(1, 4).Value.Node(), nullptr, Symbol(4, 4).Value.Node()));
        return true;
    case 463: // ( expr )
        currentValue_.SetObject(
            factory_->EncapsedExpression(currentPosition_, Symbol(2, 3).Value.Node(), Tokens::T_LPAREN));
        return true;
    default:
        return false;
    }
}

void Parser::ResetExpressionState() {}

} // namespace quorvale::php::syntax
