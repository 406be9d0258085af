// The semantic actions of functions, parameters, types and arguments.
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

bool Parser::DoFunctionAction(int32_t rule) {
    switch (rule) {
    case 300: // ( )
        currentValue_.SetObject(argumentLists_.New());
        return true;
    case 301: { // ( non_empty_argument_list possible_comma )
        auto* list = Symbol(2, 4).Value.Get<std::vector<ast::ActualParam>>();
        if (!list)
            list = argumentLists_.New();
        if (Symbol(3, 4).Value.Bool())
            list->push_back(ast::ActualParam()); // the trailing-comma marker
        currentValue_.SetObject(list);
        return true;
    }
    case 302: { // ( ... ): a first-class callable
        auto* list = argumentLists_.New();
        Span dots = Symbol(2, 3).Position;
        list->push_back(ast::ActualParam(dots.IsValid() ? dots.Start() : 0, static_cast<ast::Expression*>(nullptr),
                                         ast::ActualParam::IsCallableConvert));
        currentValue_.SetObject(list);
        return true;
    }
    case 303: { // non_empty_argument_list: argument
        auto* list = argumentLists_.New();
        list->push_back(Symbol(1, 1).Value.Param());
        currentValue_.SetObject(list);
        return true;
    }
    case 304: { // non_empty_argument_list , argument
        auto* list = Symbol(1, 3).Value.Get<std::vector<ast::ActualParam>>();
        if (!list)
            list = argumentLists_.New();
        list->push_back(Symbol(3, 3).Value.Param());
        currentValue_.SetObject(list);
        return true;
    }
    case 311: { // identifier : expr (a named argument)
        const std::u16string* text = Symbol(1, 3).Value.String();
        VariableNameRef name(Symbol(1, 3).Position, VariableName(text ? std::u16string_view(*text) : u""));
        currentValue_ = SemanticValueType();
        currentValue_.SetParam(factory_->ActualParameter(currentPosition_, Symbol(3, 3).Value.Node(), 0, name));
        return true;
    }
    case 312: // ... expr
        currentValue_ = SemanticValueType();
        currentValue_.SetParam(factory_->ActualParameter(currentPosition_, Symbol(2, 2).Value.Node(),
                                                         ast::ActualParam::IsUnpack, std::nullopt));
        return true;
    case 313: // argument_expr: expr
        currentValue_ = SemanticValueType();
        currentValue_.SetParam(factory_->ActualParameter(currentPosition_, Symbol(1, 1).Value.Node(), 0, std::nullopt));
        return true;
    case 283: // type_without_static: T_ARRAY
    case 284: // T_CALLABLE: keywords, primitive at every level
        currentValue_.SetObject(factory_->PrimitiveTypeReference(
            currentPosition_, rule == 283 ? ast::PrimitiveTypeRef::PrimitiveType::Array
                                          : ast::PrimitiveTypeRef::PrimitiveType::Callable));
        return true;
    case 282: // type: T_STATIC
        currentValue_.SetObject(
            factory_->ReservedTypeReference(currentPosition_, ast::ReservedTypeRef::ReservedType::Static));
        return true;
    case 285: // type_without_static: name
        if (const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>())
            currentValue_.SetObject(CreateTypeRef(*name, rule == 285));
        return true;
    default:
        return false;
    }
}

void Parser::ResetFunctionState() {}

} // namespace quorvale::php::syntax
