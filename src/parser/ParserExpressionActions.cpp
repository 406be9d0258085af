// The semantic actions of expressions.
#include "parser/Parser.h"
#include "syntax/PHPDocBlockHelper.h"

#include "syntax/FatalErrors.h"
#include "syntax/VariableName.h"
#include "syntax/VariableNameRef.h"
#include "syntax/Warnings.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"

#include <typeinfo>

namespace quorvale::php::syntax {

namespace {
// Both bounds are inclusive, so 429 to 457 covers 29 productions. The numbers in this file are
// grammar rule numbers: renumbering the grammar means updating these bounds, the two tables below
// and the case labels together.
constexpr int32_t FirstBinaryRule = 429; // expr OP expr
constexpr int32_t LastBinaryRule = 457;

using O = ast::Operations;
using InclusionTypes = ast::IncludingEx::InclusionTypes;

// Rules 412-424, in order: variable OP= expr.
constexpr O CompoundAssignments[] = {
    O::AssignAdd, O::AssignSub, O::AssignMul, O::AssignPow,       O::AssignDiv,        O::AssignAppend,  O::AssignMod,
    O::AssignAnd, O::AssignOr,  O::AssignXor, O::AssignShiftLeft, O::AssignShiftRight, O::AssignCoalesce};
// Rules 469-475, in order: (int) (double) (string) (array) (object) (bool) (unset).
constexpr O Casts[] = {O::Int64Cast,  O::DoubleCast, O::StringCast, O::ArrayCast,
                       O::ObjectCast, O::BoolCast,   O::UnsetCast};
} // namespace

// Builds the node when the operand casts to VariableUse. Any other non-null operand is reported
// and returned unwrapped, so the tree keeps the expression without the ++ or --. The null check
// keeps Span() from being called on a null operand, which is handed back without an error.
ast::LangElement* Parser::CreateIncDec(Span span, ast::LangElement* operand, bool increment, bool postfix) {
    if (ast::NodeCast<ast::VariableUse>(operand))
        return factory_->IncrementDecrement(span, operand, increment, postfix);
    if (operand)
        errors_->Error(operand->Span(), FatalErrors::check_varuse_fault, {});
    return operand;
}

// Gives callers a list they can append to without a null check. When the value already holds a
// list, that same list is returned, so a push_back changes it in place.
std::vector<ast::LangElement*>* Parser::NodeListOrNew(const SemanticValueType& value) {
    std::vector<ast::LangElement*>* list = NodeListOf(value);
    return list ? list : NewNodeList();
}

// Marks an already built closure as static and replaces its span. A null or differently typed node
// fails the dynamic_cast and throws std::bad_cast. The span is set before the doc block lookup
// because the comment is searched for from the new position, and a doc block found earlier is
// kept.
ast::LangElement* Parser::MakeStaticClosure(ast::LangElement* function, Span span) {
    auto* closure = dynamic_cast<ast::LambdaFunctionExpr*>(function);
    if (!closure)
        throw std::bad_cast();
    closure->SetIsStatic(true);
    closure->SetSpan(span);
    // A comment before `static` documents the closure, as one before `function` does.
    if (adapter_ && !PHPDocBlockHelper::GetPHPDoc(closure))
        adapter_->DocBlocks().Annotate(*closure);
    return closure;
}

// Handles the closure rules and leaves the result in currentValue_. It returns false, with
// currentValue_ untouched, for a rule it does not know, and DoExpressionAction then goes on to its
// own switch. In Symbol(i, n), i counts from 1 and n is the number of symbols on the right-hand
// side, so both must change when a production gains or loses a symbol.
bool Parser::DoClosureAction(int32_t rule) {
    switch (rule) {
    case 491: { // function returns_ref backup_doc_comment ( parameter_list ) lexical_vars return_type
                // backup_fn_flags enter_scope { inner_statement_list } exit_scope backup_fn_flags
        constexpr int32_t n = 15;
        // The keyword, the closing parenthesis, the use list and the return type, in source order.
        Span heading = CombineSpans(Symbol(1, n).Position,
                                    CombineSpans(Symbol(6, n).Position, Symbol(7, n).Position, Symbol(8, n).Position));
        // The value of returns_ref is the 0 or 1 stored by rules 500 and 501.
        const bool byReference = Symbol(2, n).Value.Long() == 1;
        ast::TypeRef* returnType = NodeAs<ast::TypeRef>(Symbol(8, n).Value);
        // The block spans from the opening brace, symbol 11, to the closing one, symbol 13.
        // Symbols 9, 10 and 14 carry no operand for the node but still count towards the 15.
        ast::LangElement* body = FinalizeBlock(CombineSpans(Symbol(11, n).Position, Symbol(13, n).Position),
                                               NodeListOf(Symbol(12, n).Value));
        ast::LangElement* closure = factory_->Lambda(
            currentPosition_, heading, byReference, returnType, Nodes(Symbol(5, n).Value),
            CombineSpans(Symbol(4, n).Position, Symbol(6, n).Position), Nodes(Symbol(7, n).Value), body);
        if (closure && adapter_)
            adapter_->DocBlocks().Annotate(*closure);
        // Starting from a default value leaves nothing of an earlier result beside the new object.
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(closure);
        return true;
    }
    case 492: { // fn returns_ref ( parameter_list ) return_type backup_doc_comment => backup_fn_flags
                // backup_lex_pos expr backup_fn_flags
        constexpr int32_t n = 12;
        Span heading = CombineSpans(Symbol(1, n).Position, Symbol(5, n).Position, Symbol(6, n).Position);
        const bool byReference = Symbol(2, n).Value.Long() == 1;
        ast::TypeRef* returnType = NodeAs<ast::TypeRef>(Symbol(6, n).Value);
        // An arrow function has no use list, and its body is the expression in symbol 11 itself,
        // not a finalized block as in rule 491.
        ast::LangElement* arrow =
            factory_->ArrowFunc(currentPosition_, heading, byReference, returnType, Nodes(Symbol(4, n).Value),
                                CombineSpans(Symbol(3, n).Position, Symbol(5, n).Position), Symbol(11, n).Value.Node());
        if (arrow && adapter_)
            adapter_->DocBlocks().Annotate(*arrow);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(arrow);
        return true;
    }
    case 487: { // attributes inline_function: the closure keeps its own span
        ast::LangElement* closure = FinalizeAttributes(Symbol(2, 2).Value.Node(), NodeListOf(Symbol(1, 2).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(closure);
        return true;
    }
    case 488: { // static inline_function
        ast::LangElement* closure = MakeStaticClosure(Symbol(2, 2).Value.Node(), currentPosition_);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(closure);
        return true;
    }
    case 489: { // attributes static inline_function: the span starts at the attributes
        // Spanned from `static` first, so that a comment before it is found.
        ast::LangElement* closure =
            MakeStaticClosure(Symbol(3, 3).Value.Node(), CombineSpans(Symbol(2, 3).Position, Symbol(3, 3).Position));
        // The second call widens the span to take in the attributes. A doc block found by the
        // first call stays, since MakeStaticClosure annotates just when there is none; otherwise
        // the search is repeated from the wider span.
        closure = MakeStaticClosure(closure, currentPosition_);
        closure = FinalizeAttributes(closure, NodeListOf(Symbol(1, 3).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(closure);
        return true;
    }
    case 500: // returns_ref: empty
    case 501: // ampersand
        currentValue_ = SemanticValueType();
        currentValue_.SetLong(rule == 501 ? 1 : 0);
        return true;
    case 502: // lexical_vars: empty
        currentValue_ = SemanticValueType();
        // The cast gives the null pointer the same list type that rule 503 stores, so rule 491
        // reads symbol 7 in one way whether or not a use clause was written.
        currentValue_.SetObject(static_cast<std::vector<ast::LangElement*>*>(nullptr));
        return true;
    case 503: { // use ( lexical_var_list possible_comma )
        std::vector<ast::LangElement*>* list = NodeListOrNew(Symbol(3, 5).Value);
        // The marker takes a slot of its own: use ($a, $b,) yields three entries, the last being
        // NullLangElement(). Code that walks the list has to expect it.
        if (Symbol(4, 5).Value.Bool())
            list->push_back(NullLangElement()); // the trailing-comma marker
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    // The list grows from the left, which keeps source order. For $a, $b, rule 505 creates a list
    // with $a and this rule appends $b to that same list.
    case 504: { // lexical_var_list , lexical_var
        std::vector<ast::LangElement*>* list = NodeListOrNew(Symbol(1, 3).Value);
        list->push_back(Symbol(3, 3).Value.Node());
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    case 505: { // lexical_var
        std::vector<ast::LangElement*>* list = NewNodeList();
        list->push_back(Symbol(1, 1).Value.Node());
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    case 506:   // T_VARIABLE
    case 507: { // ampersand T_VARIABLE
        // The variable is the last symbol in both forms, so n serves as its index and as the
        // length of the rule: Symbol(1, 1) for $a, Symbol(2, 2) for &$a.
        const int32_t n = rule == 506 ? 1 : 2;
        const std::u16string* text = Symbol(n, n).Value.String();
        VariableNameRef name(Symbol(n, n).Position, VariableNameOf(text));
        // A captured variable is represented by a parameter node, with IsByRef set for the
        // ampersand form and no other flag.
        ast::LangElement* parameter =
            factory_->Parameter(currentPosition_, name, nullptr, rule == 507 ? ast::FormalParam::IsByRef : 0, nullptr,
                                PhpMemberAttributes{}, std::nullopt);
        if (parameter && adapter_)
            adapter_->DocBlocks().Annotate(*parameter);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(parameter);
        return true;
    }
    default:
        return false;
    }
}

// Runs the action of one expression rule and stores the result in currentValue_. Contiguous rule
// ranges are tried first, then the closure rules, then the switch. False means the rule belongs to
// none of them, and currentValue_ is then unchanged.
bool Parser::DoExpressionAction(int32_t rule) {
    if (rule >= FirstBinaryRule && rule <= LastBinaryRule) {
        // The node keeps the operator token as written; T_LOGICAL_OR and
        // T_BOOLEAN_OR, for instance, then report the same operation.
        auto operation = static_cast<Tokens>(Rules()[static_cast<std::size_t>(rule)].Rhs()[1]);
        // Rhs() counts from 0 while Symbol() counts from 1, so Rhs()[1] is the operator standing
        // between operands 1 and 3. Reading it from the rule lets one branch serve the whole
        // range.
        currentValue_.SetObject(factory_->BinaryOperation(currentPosition_, operation, Symbol(1, 3).Value.Node(),
                                                          Symbol(3, 3).Value.Node()));
        return true;
    }
    // The offset from 412 indexes the table of 13 entries: 412 gives AssignAdd, 417 gives
    // AssignAppend and 424 gives AssignCoalesce. Table order and rule order must stay the same,
    // and the range check keeps the index in bounds.
    if (rule >= 412 && rule <= 424) { // variable OP= expr
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 3).Value.Node(),
                                                     Symbol(3, 3).Value.Node(), CompoundAssignments[rule - 412]));
        return true;
    }
    // Works like the table above, from 469: rule 471 has offset 2 and gives StringCast. The cast
    // token is symbol 1, so the operand is symbol 2.
    if (rule >= 469 && rule <= 475) { // casts
        currentValue_.SetObject(
            factory_->UnaryOperation(currentPosition_, Casts[rule - 469], Symbol(2, 2).Value.Node()));
        return true;
    }
    // The rules handled there do not overlap with the labels below.
    if (DoClosureAction(rule))
        return true;
    switch (rule) {
    case 402: // expr: variable
    case 464: // new_dereferenceable
    case 465: // new_non_dereferenceable
    case 468: // internal_functions_in_yacc
    case 478: // scalar
    case 486: // inline_function
    case 490: // match
    case 523: // ctor_arguments: argument_list
    case 624: // isset_variable: expr
        // The whole semantic value is copied, so it passes through whatever its kind: a node for
        // an expression, an argument list for rule 523.
        currentValue_ = Symbol(1, 1).Value;
        return true;
    case 403:   // list ( array_pair_list ) = expr
    case 404: { // [ array_pair_list ] = expr
        // The keyword form has one symbol more, which moves the items from index 2 to 3 and the
        // closing bracket from 3 to 4. The assigned expression is last in both, hence Symbol(n,
        // n).
        const bool keyword = rule == 403;
        const int32_t n = keyword ? 6 : 5;
        const auto* items = Symbol(keyword ? 3 : 2, n).Value.Get<std::vector<ast::ArrayItem>>();
        Span listSpan = keyword ? Span::Combine(Symbol(1, n).Position, Symbol(4, n).Position)
                                : CombineSpans(Symbol(1, n).Position, Symbol(3, n).Position);
        // The list node covers just the target up to its closing bracket, while the assignment
        // covers the whole expression. A null item list becomes an empty span.
        ast::LangElement* list = factory_->List(
            listSpan, items ? std::span<const ast::ArrayItem>(*items) : std::span<const ast::ArrayItem>(), keyword);
        currentValue_.SetObject(
            factory_->Assignment(currentPosition_, list, Symbol(n, n).Value.Node(), O::AssignValue));
        return true;
    }
    case 405: // variable = expr
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 3).Value.Node(),
                                                     Symbol(3, 3).Value.Node(), O::AssignValue));
        return true;
    case 406: // variable = & variable
    case 407: // variable = & new_dereferenceable
    case 408: // variable = & new_non_dereferenceable
        currentValue_.SetObject(
            factory_->Assignment(currentPosition_, Symbol(1, 4).Value.Node(), Symbol(4, 4).Value.Node(), O::AssignRef));
        // PHP 8 refuses a reference to a new object; the tree keeps it and warns.
        if (rule != 406)
            errors_->Error(currentPosition_, Warnings::assign_new_as_ref_is_deprecated, {});
        return true;
    case 409: { // clone clone_argument_list
        ast::CallSignature signature =
            FinalizeCallSignature(Symbol(2, 2).Position, Symbol(2, 2).Value.Get<std::vector<ast::ActualParam>>());
        currentValue_.SetObject(factory_->Clone(currentPosition_, signature));
        return true;
    }
    case 410: { // clone ( ... )
        Span dots = Symbol(3, 4).Position;
        ast::ActualParam storage;
        std::vector<ast::ActualParam>* arguments = argumentLists_.New();
        // The arguments are copied into a list from argumentLists_ because storage is a local that
        // ends with this block. An invalid position for the dots falls back to offset 0.
        for (const ast::ActualParam& argument :
             ast::CallSignature::CreateCallableConvert(dots.IsValid() ? dots.Start() : 0, storage))
            arguments->push_back(argument);
        ast::CallSignature signature =
            FinalizeCallSignature(CombineSpans(Symbol(2, 4).Position, Symbol(4, 4).Position), arguments);
        currentValue_.SetObject(factory_->Clone(currentPosition_, signature));
        return true;
    }
    case 411: { // clone expr: without parentheses of its own
        std::vector<ast::ActualParam>* arguments = argumentLists_.New();
        arguments->push_back(
            factory_->ActualParameter(Symbol(2, 2).Position, Symbol(2, 2).Value.Node(), 0, std::nullopt));
        // The invalid span records that there are no argument parentheses, which sets this form
        // apart from rules 409 and 410.
        ast::CallSignature signature = FinalizeCallSignature(Span::Invalid(), arguments);
        currentValue_.SetObject(factory_->Clone(currentPosition_, signature));
        return true;
    }
    case 425:   // variable ++
    case 426:   // ++ variable
    case 427:   // variable --
    case 428: { // -- variable
        // For $a--, rule 427, postfix is true, the operand is symbol 1 and increment is false. For
        // ++$a, rule 426, postfix is false, the operand is symbol 2 and increment is true.
        const bool postfix = rule == 425 || rule == 427;
        ast::LangElement* operand = Symbol(postfix ? 1 : 2, 2).Value.Node();
        currentValue_.SetObject(CreateIncDec(currentPosition_, operand, rule == 425 || rule == 426, postfix));
        return true;
    }
    case 458: // + expr, - expr, ! expr, ~ expr
    case 459:
    case 460:
    case 461: {
        static constexpr O operations[] = {O::Plus, O::Minus, O::LogicNegation, O::BitNegation};
        // The table follows rule order: ! is rule 460, offset 2, which gives LogicNegation.
        currentValue_.SetObject(
            factory_->UnaryOperation(currentPosition_, operations[rule - 458], Symbol(2, 2).Value.Node()));
        return true;
    }
    case 477: // @ expr
    case 480: // print expr
        currentValue_.SetObject(
            factory_->UnaryOperation(currentPosition_, rule == 477 ? O::AtSign : O::Print, Symbol(2, 2).Value.Node()));
        return true;
    case 462: // expr instanceof class_name_reference
        currentValue_.SetObject(factory_->InstanceOf(currentPosition_, Symbol(1, 3).Value.Node(),
                                                     NodeAs<ast::TypeRef>(Symbol(3, 3).Value)));
        return true;
    case 463: // ( expr )
        // Parentheses get a node of their own, so the tree still shows that they were written.
        currentValue_.SetObject(
            factory_->EncapsedExpression(currentPosition_, Symbol(2, 3).Value.Node(), Tokens::T_LPAREN));
        return true;
    case 466: // expr ? expr : expr
        currentValue_.SetObject(factory_->ConditionalEx(currentPosition_, Symbol(1, 5).Value.Node(),
                                                        Symbol(3, 5).Value.Node(), Symbol(5, 5).Value.Node()));
        return true;
    case 467: // expr ?: expr
        // The missing middle operand is passed as NullLangElement(). The question mark and the
        // colon are separate symbols, which puts the last operand at index 4.
        currentValue_.SetObject(factory_->ConditionalEx(currentPosition_, Symbol(1, 4).Value.Node(), NullLangElement(),
                                                        Symbol(4, 4).Value.Node()));
        return true;
    case 476: // exit exit_expr
        // The operand comes from rule 517 or 518, so exit and exit() both pass NullLangElement(),
        // while exit(1) passes a parenthesized expression.
        currentValue_.SetObject(factory_->Exit(currentPosition_, Symbol(2, 2).Value.Node()));
        return true;
    case 479: // backticks_expr
        currentValue_.SetObject(factory_->Shell(currentPosition_, Symbol(1, 1).Value.Node()));
        return true;
    case 481: // yield
        // Yield takes the key before the value, and a part that was not written is passed as
        // NullLangElement(): both here, the key alone in rule 482.
        currentValue_.SetObject(factory_->Yield(currentPosition_, NullLangElement(), NullLangElement()));
        return true;
    case 482: // yield expr
        currentValue_.SetObject(factory_->Yield(currentPosition_, NullLangElement(), Symbol(2, 2).Value.Node()));
        return true;
    case 483: // yield expr => expr: the key, then the value
        currentValue_.SetObject(
            factory_->Yield(currentPosition_, Symbol(2, 4).Value.Node(), Symbol(4, 4).Value.Node()));
        return true;
    case 484: // yield from expr
        currentValue_.SetObject(factory_->YieldFrom(currentPosition_, Symbol(2, 2).Value.Node()));
        return true;
    case 485: // throw expr
        currentValue_.SetObject(factory_->Throw(currentPosition_, Symbol(2, 2).Value.Node()));
        return true;
    case 517: // exit_expr: empty
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(NullLangElement());
        return true;
    case 518: { // ( optional_expr )
        ast::LangElement* status = Symbol(2, 3).Value.Node();
        currentValue_.SetObject(status ? factory_->EncapsedExpression(currentPosition_, status, Tokens::T_LPAREN)
                                       : NullLangElement());
        return true;
    }
    case 522: // ctor_arguments: empty
        currentValue_ = SemanticValueType();
        // Omitted constructor arguments become an empty list, not a null pointer.
        currentValue_.SetObject(argumentLists_.New());
        return true;
    case 615: { // isset ( isset_variables possible_comma )
        std::vector<ast::LangElement*>* variables = NodeListOrNew(Symbol(3, 5).Value);
        if (Symbol(4, 5).Value.Bool())
            variables->push_back(NullLangElement()); // the trailing-comma marker
        // NodeListOrNew does not return null, so long as NewNodeList provides a list, which is
        // what permits the dereference. As in rule 503, isset($a, $b,) passes three entries.
        currentValue_.SetObject(factory_->Isset(currentPosition_, *variables));
        return true;
    }
    case 616: // empty ( expr )
        currentValue_.SetObject(factory_->Empty(currentPosition_, Symbol(3, 4).Value.Node()));
        return true;
    case 619: // eval ( expr )
        currentValue_.SetObject(factory_->Eval(currentPosition_, Symbol(3, 4).Value.Node()));
        return true;
    case 617:   // include expr
    case 618:   // include_once expr
    case 620:   // require expr
    case 621: { // require_once expr
        // Rule 619, eval, lies between these four, so the kind is chosen by comparison and not by
        // offset. The last branch stands for 621, the one label left.
        const InclusionTypes kind = rule == 617   ? InclusionTypes::Include
                                    : rule == 618 ? InclusionTypes::IncludeOnce
                                    : rule == 620 ? InclusionTypes::Require
                                                  : InclusionTypes::RequireOnce;
        currentValue_.SetObject(
            factory_->Inclusion(currentPosition_, isConditional(), kind, Symbol(2, 2).Value.Node()));
        return true;
    }
    case 622: { // isset_variables: isset_variable
        std::vector<ast::LangElement*>* list = NewNodeList();
        list->push_back(Symbol(1, 1).Value.Node());
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    // Appends to the list begun by rule 622, which keeps the variables in source order for rule
    // 615.
    case 623: { // isset_variables , isset_variable
        std::vector<ast::LangElement*>* list = NodeListOrNew(Symbol(1, 3).Value);
        list->push_back(Symbol(3, 3).Value.Node());
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    default:
        return false;
    }
}

// Has nothing to clear: the actions above work from the symbols and the parser's shared members
// and keep no expression state of their own.
void Parser::ResetExpressionState() {}

} // namespace quorvale::php::syntax
