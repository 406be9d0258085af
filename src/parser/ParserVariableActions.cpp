// The semantic actions of variables, calls, scalars and strings.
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

bool Parser::DoVariableAction(int32_t rule) {
    switch (rule) {
    case 526: { // T_CONSTANT_ENCAPSED_STRING
        const SemanticValueType& value = Symbol(1, 1).Value;
        ast::LiteralValue literal = std::u16string_view();
        if (value.Long() == LexerTokenProvider::StringLiteralValueKind && value.Object())
            literal = value.Get<const ast::IStringLiteralValue>();
        else if (const std::u16string* text = value.String())
            literal = std::u16string_view(*text);
        currentValue_.SetObject(factory_->Literal(currentPosition_, literal, LiteralText(currentPosition_)));
        return true;
    }
    case 528: // T_LNUMBER
        currentValue_.SetObject(
            factory_->Literal(currentPosition_, Symbol(1, 1).Value.Long(), LiteralText(currentPosition_)));
        return true;
    case 529: // T_DNUMBER
        currentValue_.SetObject(
            factory_->Literal(currentPosition_, Symbol(1, 1).Value.Double(), LiteralText(currentPosition_)));
        return true;
    case 545: // constant: name
        if (const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>())
            currentValue_.SetObject(factory_->ConstUse(currentPosition_, TranslateQNRConstant(*name)));
        return true;
    case 508: { // function_call: name argument_list
        const auto* name = Symbol(1, 2).Value.Get<const QualifiedNameRef>();
        const auto* arguments = Symbol(2, 2).Value.Get<std::vector<ast::ActualParam>>();
        if (name)
            currentValue_.SetObject(factory_->Call(currentPosition_, TranslateQNRFunction(*name),
                                                   FinalizeCallSignature(Symbol(2, 2).Position, arguments), nullptr));
        return true;
    }
    case 524:   // array( array_pair_list )
    case 525: { // [ array_pair_list ]
        const int32_t n = rule == 524 ? 4 : 3;
        const auto* items = Symbol(rule == 524 ? 3 : 2, n).Value.Get<std::vector<ast::ArrayItem>>();
        std::span<const ast::ArrayItem> array;
        if (items)
            array = *items;
        currentValue_.SetObject(factory_->NewArray(currentPosition_, array, rule == 524));
        return true;
    }
    case 590: // possible_array_pair: empty (a skipped position)
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(ast::ArrayItem());
        return true;
    case 592:   // non_empty_array_pair_list , possible_array_pair
    case 593: { // possible_array_pair
        const int32_t n = rule == 592 ? 3 : 1;
        auto* list = rule == 592 ? Symbol(1, 3).Value.Get<std::vector<ast::ArrayItem>>() : nullptr;
        if (!list)
            list = itemLists_.New();
        list->push_back(Symbol(n, n).Value.Item());
        currentValue_.SetObject(list);
        return true;
    }
    case 594:   // expr => expr
    case 595: { // expr
        const int32_t n = rule == 594 ? 3 : 1;
        ast::LangElement* key = rule == 594 ? Symbol(1, 3).Value.Node() : nullptr;
        ast::LangElement* value = Symbol(n, n).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemValue(Span::Invalid(), key, value));
        return true;
    }
    case 596:   // expr => & variable
    case 597: { // & variable
        const int32_t n = rule == 596 ? 4 : 2;
        ast::LangElement* key = rule == 596 ? Symbol(1, 4).Value.Node() : nullptr;
        ast::LangElement* variable = Symbol(n, n).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemRef(Span::Invalid(), key, variable));
        return true;
    }
    case 598: { // ... expr
        ast::LangElement* value = Symbol(2, 2).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemSpread(Span::Invalid(), value));
        return true;
    }
    case 567: // array_object_dereferenceable [ optional_expr ]
        currentValue_.SetObject(
            factory_->ArrayItem(currentPosition_, false, Symbol(1, 4).Value.Node(), Symbol(3, 4).Value.Node()));
        return true;
    case 552: // object_operator: ->
    case 553: // ?->
        currentValue_.SetKind(
            static_cast<int32_t>(rule == 552 ? Tokens::T_OBJECT_OPERATOR : Tokens::T_NULLSAFE_OBJECT_OPERATOR));
        return true;
    case 586: { // property_name: T_STRING; the kind tells a name text from a name node
        const std::u16string* text = Symbol(1, 1).Value.String();
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(text ? text : Intern(u""));
        currentValue_.SetKind(static_cast<int32_t>(Tokens::T_STRING));
        return true;
    }
    case 587: { // { expr }
        ast::LangElement* name = Symbol(2, 3).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(name);
        return true;
    }
    case 588: { // simple_variable
        ast::LangElement* name = Symbol(1, 1).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(name);
        return true;
    }
    case 572: { // array_object_dereferenceable object_operator property_name
        ast::LangElement* object = Symbol(1, 3).Value.Node();
        const SemanticValueType& name = Symbol(3, 3).Value;
        ast::LangElement* property;
        if (name.Kind() == static_cast<int32_t>(Tokens::T_STRING)) {
            const std::u16string* text = name.String();
            property = factory_->Variable(currentPosition_, VariableName(text ? std::u16string_view(*text) : u""),
                                          object, object == nullptr);
        } else {
            property = factory_->Variable(currentPosition_, name.Node(), object);
        }
        currentValue_.SetObject(AdjustNullSafeOperator(property, Symbol(2, 3).Value.Kind()));
        return true;
    }
    case 568: { // array_object_dereferenceable object_operator property_name argument_list
        auto* object = dynamic_cast<ast::Expression*>(Symbol(1, 4).Value.Node());
        if (Symbol(1, 4).Value.Node() && !object)
            throw std::bad_cast();
        const SemanticValueType& name = Symbol(3, 4).Value;
        ast::CallSignature signature =
            FinalizeCallSignature(Symbol(4, 4).Position, Symbol(4, 4).Value.Get<std::vector<ast::ActualParam>>());
        ast::LangElement* call;
        if (name.Kind() == static_cast<int32_t>(Tokens::T_STRING)) {
            const std::u16string* text = name.String();
            QualifiedName simple(Name(text ? std::u16string_view(*text) : u""));
            call = factory_->Call(currentPosition_, TranslatedQualifiedName(simple, Symbol(3, 4).Position), signature,
                                  object);
        } else {
            call = factory_->Call(currentPosition_, name.Node(), signature, object);
        }
        currentValue_.SetObject(AdjustNullSafeOperator(call, Symbol(2, 4).Value.Kind()));
        return true;
    }
    case 530: // magic constants
    case 531:
    case 532:
    case 533:
    case 534:
    case 535:
    case 536:
    case 537:
    case 538: {
        using P = ast::PseudoConstUseTypes;
        static constexpr P kinds[] = {P::Line,     P::File,     P::Dir,       P::Trait, P::Method,
                                      P::Property, P::Function, P::Namespace, P::Class};
        currentValue_.SetObject(factory_->PseudoConstUse(currentPosition_, kinds[rule - 530]));
        return true;
    }
    case 539:   // T_START_HEREDOC T_END_HEREDOC
    case 540: { // T_START_HEREDOC T_ENCAPSED_AND_WHITESPACE T_END_HEREDOC
        const int32_t n = rule == 539 ? 2 : 3;
        const auto* heredoc = Symbol(n, n).Value.Get<const HereDocTokenValue>();
        ast::LangElement* body;
        if (rule == 539) {
            Span start = Symbol(1, n).Position;
            body = factory_->Literal(Span(start.IsValid() ? start.End() : 0, 0), std::u16string_view(), u"");
        } else {
            auto [value, source] = Symbol(2, n).Value.Strings();
            body = factory_->Literal(Symbol(2, n).Position, value ? std::u16string_view(*value) : u"",
                                     source ? std::u16string_view(*source) : u"");
            body = RemoveHereDocIndentation(body, heredoc);
        }
        auto quote = static_cast<Tokens>(Symbol(1, n).Value.Kind());
        // The lexer always hands the closing marker's value over.
        currentValue_.SetObject(heredoc ? factory_->HeredocExpression(currentPosition_, body, quote, *heredoc) : body);
        return true;
    }
    case 573: { // simple_variable: T_VARIABLE
        const std::u16string* name = Symbol(1, 1).Value.String();
        currentValue_.SetObject(
            factory_->Variable(currentPosition_, VariableName(name ? std::u16string_view(*name) : u""), nullptr, true));
        return true;
    }
    case 512: // class_name: T_STATIC
        currentValue_.SetObject(
            factory_->ReservedTypeReference(currentPosition_, ast::ReservedTypeRef::ReservedType::Static));
        return true;
    case 513: // class_name: name
        if (const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>())
            currentValue_.SetObject(CreateTypeRef(*name, rule == 285));
        return true;
    default:
        return false;
    }
}

void Parser::ResetVariableState() {}

} // namespace quorvale::php::syntax
