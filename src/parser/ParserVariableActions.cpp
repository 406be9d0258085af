// The semantic actions of variables, calls, scalars and strings.
#include "parser/Parser.h"

#include "parser/LexerTokenProvider.h"
#include "syntax/PhpStringBuilder.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/HereDocTokenValue.h"
#include "text/Exceptions.h"

#include <string>
#include <typeinfo>

namespace quorvale::php::syntax {

namespace {

// Builds the tree nodes for one reduced grammar rule at a time: DoVariableAction picks the action
// by rule number, reads the rule's symbols and leaves a node, list, item or marker cell in
// currentValue_. The helpers ahead of it hold the decisions that several rules share, such as
// whether a member name is text or an expression. Results pass between rules through the cells: an
// operator rule records a token kind that the member rules read later, and list rules append to a
// vector whose pointer travels in the cell.
std::u16string_view StringView(const std::u16string* text) {
    return text ? std::u16string_view(*text) : std::u16string_view();
}

// The pointer type matters here: some Call and Variable calls pass a TypeRef* in the same
// position, and this constant makes overload resolution choose the form that takes an object.
constexpr ast::LangElement* NoObject = nullptr;

} // namespace

// Helpers.

SemanticValueType Parser::MemberNameText(const std::u16string* text) {
    SemanticValueType cell;
    cell.SetObject(text);
    // The kind is the only mark that tells text from a node. Without it MemberNameTextOf would
    // return null and the name would be handled as an expression.
    cell.SetKind(MemberNameTextKind);
    return cell;
}

// The cell keeps its default kind, which must differ from MemberNameTextKind for readers to find a
// node here.
SemanticValueType Parser::MemberNameNode(ast::LangElement* node) {
    SemanticValueType cell;
    cell.SetObject(node);
    return cell;
}

// A null result tells the caller to use the cell's node as the name.
const std::u16string* Parser::MemberNameTextOf(const SemanticValueType& cell) {
    return cell.Kind() == MemberNameTextKind ? cell.String() : nullptr;
}

// Null passes through and means that there is no object. A node that is not an expression throws,
// so a wrong target can't be mistaken for a missing one.
ast::Expression* Parser::VerifyMemberOf(ast::LangElement* object) {
    auto* expression = ast::NodeCast<ast::Expression>(object);
    if (object && !expression)
        throw std::bad_cast();
    return expression;
}

ast::LangElement* Parser::CreateProperty(Span span, ast::LangElement* target, const std::u16string* name) {
    ast::Expression* object = VerifyMemberOf(target);
    // The last argument is true only without an object, so `$a->b` passes false.
    return factory_->Variable(span, VariableNameOf(name), object, object == nullptr);
}

// A text name goes to the overload above, and a computed one, as in `$a->$b` or `$a->{$b}`, is
// passed on as a node.
ast::LangElement* Parser::CreateProperty(Span span, ast::LangElement* target, const SemanticValueType& name) {
    if (name.Kind() == MemberNameTextKind)
        return CreateProperty(span, target, name.String());
    return factory_->Variable(span, name.Node(), static_cast<ast::LangElement*>(VerifyMemberOf(target)));
}

// The field was already built as a variable of its own, so only its name is taken over and bound
// to the type. `A::$b` supplies the name b from a direct variable, while `A::$$b` supplies the
// name expression of an indirect one. Any other node, or null, throws.
ast::LangElement* Parser::CreateStaticProperty(Span span, ast::TypeRef* type, ast::LangElement* field) {
    if (auto* direct = dynamic_cast<ast::DirectVarUse*>(field))
        return factory_->Variable(span, type, direct->Variable());
    auto* indirect = dynamic_cast<ast::IndirectVarUse*>(field);
    if (!indirect)
        throw std::bad_cast();
    return factory_->Variable(span, type, static_cast<ast::LangElement*>(indirect->NameExpression()));
}

ast::LangElement* Parser::CreateStaticProperty(Span span, ast::LangElement* classExpression, Span classSpan,
                                               ast::LangElement* field) {
    return CreateStaticProperty(span, TypeReferenceOf(classSpan, classExpression), field);
}

// A node that is already a type is returned as it is and keeps its own position. The span is used
// only when an expression such as `$x` in `$x::f()` has to be wrapped.
ast::TypeRef* Parser::TypeReferenceOf(Span span, ast::LangElement* node) {
    if (auto* type = dynamic_cast<ast::TypeRef*>(node))
        return type;
    return factory_->TypeReference(span, node);
}

ast::LangElement* Parser::CreateStaticCall(Span span, ast::TypeRef* type, const SemanticValueType& name, Span nameSpan,
                                           const ast::CallSignature& signature) {
    // Only a text name needs nameSpan, since an expression name is a node with a position of its
    // own.
    if (const std::u16string* text = MemberNameTextOf(name))
        return factory_->Call(span, NameOf(text), nameSpan, signature, type);
    return factory_->Call(span, name.Node(), signature, type);
}

ast::LangElement* Parser::EncapsedPiece(Span span, const SemanticValueType& piece) {
    auto [value, source] = piece.Strings();
    // The written form is taken from the source at this position, and the form carried by the
    // token is used only if that comes back empty.
    std::u16string_view text = LiteralText(span);
    if (text.empty())
        text = StringView(source);
    return factory_->Literal(span, ast::LiteralValue(StringView(value)), text);
}

ast::LangElement* Parser::EncapsedConcat(Span span, const SemanticValueType& parts) {
    return factory_->Concat(span, Nodes(parts));
}

ast::LangElement* Parser::NumericStringOffset(Span span, const SemanticValueType& number) {
    std::u16string_view source = LiteralText(span);
    // The lexer hands over as text what PHP keeps as a string key: a leading
    // zero, a separator, a prefixed form, or a number beyond 64 bits. Only a
    // plain decimal within range carries its integer.
    if (const std::u16string* text = number.String())
        return factory_->Literal(span, ast::LiteralValue(std::u16string_view(*text)), source);
    return factory_->Literal(span, number.Long(), source);
}

ast::LangElement* Parser::NegativeNumericStringOffset(Span span, const SemanticValueType& number, Span digits) {
    // PHP negates a key that is an integer and puts the sign in front of one
    // that is text; -0 is no integer key of its own, so it stays the text "-0".
    const std::u16string* text = number.String();
    // The digits' span leaves out the minus sign, so the sign is put back in the source text. For
    // 5 the value is -5 and the source "-5"; 0 fails the test and goes on to the text form.
    if (!text && number.Long() != 0)
        return factory_->Literal(span, -number.Long(), std::u16string(u"-") += LiteralText(digits));
    // Text "07" becomes "-07" and the number 0 becomes "-0". The key has no separate written form
    // here, so it serves as both value and source text.
    std::u16string key = text ? u"-" + *text : std::u16string(u"-0");
    return factory_->Literal(span, ast::LiteralValue(std::u16string_view(key)), key);
}

const ast::IStringLiteralValue* Parser::KeepStringValue(const ast::IStringLiteralValue* value) {
    // The token provider keeps a string value only while it parses; a node
    // that refers to one needs a copy owned by the tree.
    if (!value || !value->Contains8bitText())
        return value;
    if (auto* built = dynamic_cast<const PhpStringBuilder::StringLiteralValue*>(value))
        return Arena().New<PhpStringBuilder::StringLiteralValue>(*built);
    return value;
}

// Actions.

bool Parser::DoVariableAction(int32_t rule) {
    // Symbol(i, n) addresses the i-th of the n symbols on the rule's right side, so n must equal
    // that side's length. In rule 508, name is Symbol(1, 2) and the argument list Symbol(2, 2). A
    // changed rule needs both numbers adjusted.
    switch (rule) {
    // Calls.
    case 508: { // function_call: name argument_list
        const auto* name = Symbol(1, 2).Value.Get<const QualifiedNameRef>();
        const auto* arguments = Symbol(2, 2).Value.Get<std::vector<ast::ActualParam>>();
        if (!name)
            throw ArgumentNullException("name");
        // PHP resolves function names by rules of their own, with a fallback to the global
        // namespace for unqualified names, so this uses the function translation and not the one
        // for classes.
        currentValue_.SetObject(factory_->Call(currentPosition_, TranslateQNRFunction(*name),
                                               FinalizeCallSignature(Symbol(2, 2).Position, arguments), NoObject));
        return true;
    }
    case 509:   // class_name :: member_name argument_list
    case 510: { // variable_class_name :: member_name argument_list
        // A class_name cell already holds a type, while a variable_class_name cell holds an
        // expression that must be wrapped first. Rules 546 to 549 make the same distinction.
        ast::TypeRef* type = rule == 509 ? Symbol(1, 4).Value.TypeReference()
                                         : TypeReferenceOf(Symbol(1, 4).Position, Symbol(1, 4).Value.Node());
        ast::CallSignature signature =
            FinalizeCallSignature(Symbol(4, 4).Position, Symbol(4, 4).Value.Get<std::vector<ast::ActualParam>>());
        currentValue_.SetObject(
            CreateStaticCall(currentPosition_, type, Symbol(3, 4).Value, Symbol(3, 4).Position, signature));
        return true;
    }
    case 511: // callable_expr argument_list
        currentValue_.SetObject(factory_->Call(
            currentPosition_, Symbol(1, 2).Value.Node(),
            FinalizeCallSignature(Symbol(2, 2).Position, Symbol(2, 2).Value.Get<std::vector<ast::ActualParam>>()),
            NoObject));
        return true;
    case 568: { // array_object_dereferenceable object_operator property_name argument_list
        ast::Expression* object = VerifyMemberOf(Symbol(1, 4).Value.Node());
        const SemanticValueType& name = Symbol(3, 4).Value;
        ast::CallSignature signature =
            FinalizeCallSignature(Symbol(4, 4).Position, Symbol(4, 4).Value.Get<std::vector<ast::ActualParam>>());
        ast::LangElement* call;
        if (const std::u16string* text = MemberNameTextOf(name)) {
            // A method name is not subject to namespace resolution, so its text is wrapped as a
            // simple name. A computed name, as in `$o->$m()`, goes to the overload that takes a
            // node.
            QualifiedName simple{NameOf(text)};
            call = factory_->Call(currentPosition_, TranslatedQualifiedName(simple, Symbol(3, 4).Position), signature,
                                  static_cast<ast::LangElement*>(object));
        } else {
            call = factory_->Call(currentPosition_, name.Node(), signature, static_cast<ast::LangElement*>(object));
        }
        // The call is built alike for `->` and `?->`; the kind that rule 552 or 553 stored in the
        // operator's cell decides the adjustment.
        currentValue_.SetObject(AdjustNullSafeOperator(call, Symbol(2, 4).Value.Kind()));
        return true;
    }

    // Class names.
    case 512: // class_name: T_STATIC
        // static is a keyword token and not a name, so it never reaches the reserved-name lookup
        // in CreateTypeRef.
        currentValue_.SetObject(
            factory_->ReservedTypeReference(currentPosition_, ast::ReservedTypeRef::ReservedType::Static));
        return true;
    case 513: { // class_name: name (primitive type names are class names here)
        const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>();
        if (!name)
            throw ArgumentNullException("name");
        // With false, `int::X` refers to a class called int, while self and parent are still found
        // by the reserved-name lookup.
        currentValue_.SetObject(CreateTypeRef(*name, false));
        return true;
    }
    case 515: // class_name_reference: new_variable
        currentValue_.SetObject(TypeReferenceOf(currentPosition_, Symbol(1, 1).Value.Node()));
        return true;
    case 516: // class_name_reference: ( expr )
        // The parentheses get a node of their own, and the type reference around it has the same
        // span.
        currentValue_.SetObject(
            TypeReferenceOf(currentPosition_, factory_->EncapsedExpression(currentPosition_, Symbol(2, 3).Value.Node(),
                                                                           Tokens::T_LPAREN)));
        return true;

    // Back quotes.
    case 519: // ``
        // The value is empty, but the source text still holds both quotes.
        currentValue_.SetObject(factory_->Literal(currentPosition_, ast::LiteralValue(std::u16string_view()), u"``"));
        return true;
    case 520: { // ` T_ENCAPSED_AND_WHITESPACE `
        auto [value, source] = Symbol(2, 3).Value.Strings();
        // The token covers only the text between the quotes. Adding them makes the source text
        // match the node's position, which includes them; the value stays without them.
        std::u16string quoted = u"`";
        quoted += StringView(source);
        quoted += u'`';
        currentValue_.SetObject(factory_->Literal(currentPosition_, ast::LiteralValue(StringView(value)), quoted));
        return true;
    }
    case 521: // ` encaps_list `
        // The inner concatenation has the position of the list alone, and the outer node also
        // covers the quotes.
        currentValue_.SetObject(factory_->StringEncapsedExpression(
            currentPosition_, EncapsedConcat(Symbol(2, 3).Position, Symbol(2, 3).Value), Tokens::T_BACKQUOTE));
        return true;

    // Arrays.
    case 524:   // array( array_pair_list )
    case 525: { // [ array_pair_list ]
        // `array(...)` has four symbols with the list third, and `[...]` has three with the list
        // second. A null list leaves the span empty.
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
        // A default item keeps the place of the skipped one, so in `[, $b] = $x` the variable $b
        // stays at index 1.
        currentValue_.SetItem(ast::ArrayItem());
        return true;
    case 592:   // non_empty_array_pair_list , possible_array_pair
    case 593: { // possible_array_pair
        // The item is the last symbol in both rules: third after a list and a comma, or the only
        // one.
        const int32_t n = rule == 592 ? 3 : 1;
        ast::ArrayItem item = Symbol(n, n).Value.Item();
        // Rule 593 starts a list and 592 extends the one in its first symbol. `[1, 2]` therefore
        // runs 593 for 1, then 592 for 2, on the same vector.
        auto* list = rule == 592 ? Symbol(1, 3).Value.Get<std::vector<ast::ArrayItem>>() : nullptr;
        if (!list)
            list = itemLists_.New();
        list->push_back(item);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    case 594:   // expr => expr
    case 595: { // expr
        const int32_t n = rule == 594 ? 3 : 1;
        ast::LangElement* key = rule == 594 ? Symbol(1, 3).Value.Node() : nullptr;
        ast::LangElement* value = Symbol(n, n).Value.Node();
        // The cell is replaced before the item is stored, so no kind or object from earlier use
        // stays beside it.
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemValue(currentPosition_, key, value));
        return true;
    }
    case 596:   // expr => & variable
    case 597: { // & variable
        // The ampersand counts as a symbol, so the variable is fourth after a key and second
        // without one.
        const int32_t n = rule == 596 ? 4 : 2;
        ast::LangElement* key = rule == 596 ? Symbol(1, 4).Value.Node() : nullptr;
        ast::LangElement* variable = Symbol(n, n).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemRef(currentPosition_, key, variable));
        return true;
    }
    case 598: { // ... expr
        ast::LangElement* value = Symbol(2, 2).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemSpread(currentPosition_, value));
        return true;
    }
    case 599:   // expr => list( array_pair_list )
    case 600: { // list( array_pair_list )
        // With a key the symbols are key, =>, list, (, pairs and ), which puts the keyword at 3
        // and the pairs at 5. Without a key they are at 1 and 3, so keyword + 2 finds the pairs in
        // both rules.
        const int32_t n = rule == 599 ? 6 : 4;
        const int32_t keyword = rule == 599 ? 3 : 1;
        ast::LangElement* key = rule == 599 ? Symbol(1, 6).Value.Node() : nullptr;
        const auto* items = Symbol(keyword + 2, n).Value.Get<std::vector<ast::ArrayItem>>();
        std::span<const ast::ArrayItem> array;
        if (items)
            array = *items;
        // The nested list's position starts at its keyword, while the item built from it also
        // covers the key.
        ast::LangElement* list =
            factory_->List(CombineSpans(Symbol(keyword, n).Position, Symbol(n, n).Position), array, true);
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemValue(currentPosition_, key, list));
        return true;
    }

    // Strings, numbers and magic constants.
    case 526: { // T_CONSTANT_ENCAPSED_STRING
        const SemanticValueType& value = Symbol(1, 1).Value;
        ast::LiteralValue literal = std::u16string_view();
        // The cell's integer is a tag here and not a number: it says whether the object is an
        // IStringLiteralValue or plain text. It must be checked before Get, which would otherwise
        // read the object as the wrong type. If neither branch applies, the literal stays empty.
        if (value.Long() == LexerTokenProvider::StringLiteralValueKind && value.Object())
            literal = KeepStringValue(value.Get<const ast::IStringLiteralValue>());
        else if (const std::u16string* text = value.String())
            literal = std::u16string_view(*text);
        currentValue_.SetObject(factory_->Literal(currentPosition_, literal, LiteralText(currentPosition_)));
        return true;
    }
    case 527: // " encaps_list "
        currentValue_.SetObject(factory_->StringEncapsedExpression(
            currentPosition_, EncapsedConcat(Symbol(2, 3).Position, Symbol(2, 3).Value), Tokens::T_DOUBLE_QUOTES));
        return true;
    case 528: // T_LNUMBER
        // The written form is kept beside the value because `16` and `0x10` give the same number.
        currentValue_.SetObject(
            factory_->Literal(currentPosition_, Symbol(1, 1).Value.Long(), LiteralText(currentPosition_)));
        return true;
    case 529: // T_DNUMBER
        currentValue_.SetObject(
            factory_->Literal(currentPosition_, Symbol(1, 1).Value.Double(), LiteralText(currentPosition_)));
        return true;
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
        // The order must follow the rule numbers from 530 to 538, since the rule is the index: 532
        // gives index 2, which is Dir.
        static constexpr P kinds[] = {P::Line,     P::File,     P::Dir,       P::Trait, P::Method,
                                      P::Property, P::Function, P::Namespace, P::Class};
        currentValue_.SetObject(factory_->PseudoConstUse(currentPosition_, kinds[rule - 530]));
        return true;
    }

    // Heredoc and nowdoc.
    case 539:   // T_START_HEREDOC T_END_HEREDOC
    case 540:   // T_START_HEREDOC T_ENCAPSED_AND_WHITESPACE T_END_HEREDOC
    case 541: { // T_START_HEREDOC encaps_list T_END_HEREDOC
        // The end token is the last symbol in all three forms, and its value describes the whole
        // heredoc, so it is required even when the body is empty.
        const int32_t n = rule == 539 ? 2 : 3;
        const auto* heredoc = Symbol(n, n).Value.Get<const HereDocTokenValue>();
        if (!heredoc)
            throw ArgumentNullException("heredoc");
        ast::LangElement* body;
        if (rule == 539) {
            // An empty body still needs a position, so it gets a zero-length span where the start
            // token ends, or at offset 0 if that token has no valid position.
            Span start = Symbol(1, n).Position;
            body = factory_->Literal(Span(start.IsValid() ? start.End() : 0, 0),
                                     ast::LiteralValue(std::u16string_view()), u"");
        } else {
            if (rule == 540) {
                auto [value, source] = Symbol(2, n).Value.Strings();
                body =
                    factory_->Literal(Symbol(2, n).Position, ast::LiteralValue(StringView(value)), StringView(source));
            } else {
                body = EncapsedConcat(Symbol(2, n).Position, Symbol(2, n).Value);
            }
            // PHP takes the indentation to strip from the closing marker, so this has to wait for
            // the end token's value. An empty body has nothing to strip and skips the step.
            body = RemoveHereDocIndentation(body, heredoc);
        }
        // The start token's cell carries a token number as its kind, and it is passed on as the
        // quote form.
        auto quote = static_cast<Tokens>(Symbol(1, n).Value.Kind());
        currentValue_.SetObject(factory_->HeredocExpression(currentPosition_, body, quote, *heredoc));
        return true;
    }

    // Constants and class constants.
    case 545: { // constant: name
        const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>();
        if (!name)
            throw ArgumentNullException("name");
        // Constants have their own imports through `use const`, apart from those of classes and
        // functions.
        currentValue_.SetObject(factory_->ConstUse(currentPosition_, TranslateQNRConstant(*name)));
        return true;
    }
    case 546:   // class_name :: identifier
    case 547: { // variable_class_name :: identifier
        ast::TypeRef* type = rule == 546 ? Symbol(1, 3).Value.TypeReference()
                                         : TypeReferenceOf(Symbol(1, 3).Position, Symbol(1, 3).Value.Node());
        currentValue_.SetObject(factory_->ClassConstUse(currentPosition_, type, NameOf(Symbol(3, 3).Value.String()),
                                                        Symbol(3, 3).Position));
        return true;
    }
    case 548:   // class_name :: { expr }
    case 549: { // variable_class_name :: { expr }
        ast::TypeRef* type = rule == 548 ? Symbol(1, 5).Value.TypeReference()
                                         : TypeReferenceOf(Symbol(1, 5).Position, Symbol(1, 5).Value.Node());
        // The constant's name is known only at run time, so the expression, fourth of five
        // symbols, takes the place of the name and its position.
        currentValue_.SetObject(factory_->ClassConstUse(currentPosition_, type, Symbol(4, 5).Value.Node()));
        return true;
    }
    case 552: // object_operator: ->
    case 553: // ?->
        currentValue_ = SemanticValueType();
        // No node is built for the operator. Rules 568, 572, 580 and 607 read this kind from their
        // second symbol and pass it to AdjustNullSafeOperator.
        currentValue_.SetKind(
            static_cast<int32_t>(rule == 552 ? Tokens::T_OBJECT_OPERATOR : Tokens::T_NULLSAFE_OBJECT_OPERATOR));
        return true;
    case 556: // dereferencable: ( expr )
    case 563: // callable_expr: ( expr )
        currentValue_.SetObject(
            factory_->EncapsedExpression(currentPosition_, Symbol(2, 3).Value.Node(), Tokens::T_LPAREN));
        return true;

    // Variables, properties and array access.
    case 567: // array_object_dereferenceable [ optional_expr ]
    case 579: // new_variable [ optional_expr ]
        // Symbol 3 is the optional index, which is left out in `$a[] = 1`.
        currentValue_.SetObject(
            factory_->ArrayItem(currentPosition_, false, Symbol(1, 4).Value.Node(), Symbol(3, 4).Value.Node()));
        return true;
    case 572: // array_object_dereferenceable object_operator property_name
    case 580: // new_variable object_operator property_name
        currentValue_.SetObject(
            AdjustNullSafeOperator(CreateProperty(currentPosition_, Symbol(1, 3).Value.Node(), Symbol(3, 3).Value),
                                   Symbol(2, 3).Value.Kind()));
        return true;
    case 573: // simple_variable: T_VARIABLE
        currentValue_.SetObject(
            factory_->Variable(currentPosition_, VariableNameOf(Symbol(1, 1).Value.String()), NoObject, true));
        return true;
    case 574: { // $ { expr }
        // The name's position runs from the opening to the closing brace, while the variable's
        // also includes the dollar sign.
        ast::LangElement* name = factory_->EncapsedExpression(
            CombineSpans(Symbol(2, 4).Position, Symbol(4, 4).Position), Symbol(3, 4).Value.Node(), Tokens::T_LBRACE);
        currentValue_.SetObject(factory_->Variable(currentPosition_, name, NoObject));
        return true;
    }
    case 575: // $ simple_variable
        // In `$$a` the second symbol is the finished node for `$a`, which becomes the name
        // expression of the outer variable.
        currentValue_.SetObject(factory_->Variable(currentPosition_, Symbol(2, 2).Value.Node(), NoObject));
        return true;
    case 576: // static_member: class_name :: simple_variable
    case 581: // new_variable: class_name :: simple_variable
        currentValue_.SetObject(
            CreateStaticProperty(currentPosition_, Symbol(1, 3).Value.TypeReference(), Symbol(3, 3).Value.Node()));
        return true;
    case 577: // static_member: variable_class_name :: simple_variable
    case 582: // new_variable: new_variable :: simple_variable
        // The class part is an expression here, so its own position is passed along for the type
        // reference that wraps it.
        currentValue_.SetObject(CreateStaticProperty(currentPosition_, Symbol(1, 3).Value.Node(), Symbol(1, 3).Position,
                                                     Symbol(3, 3).Value.Node()));
        return true;

    // Member and property names: a text, or a name expression.
    case 583: // member_name: identifier
    case 586: // property_name: T_STRING
        // A null text is replaced by an interned empty string. Otherwise MemberNameTextOf would
        // return null for a text cell, and a caller would go looking for a name expression that
        // isn't there.
        currentValue_ = MemberNameText(Symbol(1, 1).Value.String() ? Symbol(1, 1).Value.String() : Intern(u""));
        return true;
    case 584: // member_name: { expr }
    case 587: // property_name: { expr }
        currentValue_ =
            MemberNameNode(factory_->EncapsedExpression(currentPosition_, Symbol(2, 3).Value.Node(), Tokens::T_LBRACE));
        return true;
    case 585: // member_name: simple_variable
    case 588: // property_name: simple_variable
        currentValue_ = MemberNameNode(Symbol(1, 1).Value.Node());
        return true;

    // Interpolated strings.
    case 601:   // encaps_list encaps_var
    case 602: { // encaps_list T_ENCAPSED_AND_WHITESPACE
        auto* list = NodeListOf(Symbol(1, 2).Value);
        if (!list)
            list = NewNodeList();
        // Rule 601 appends a node that is already built, and 602 first makes a literal from the
        // text. `"a $b c"` starts with rule 604 for the first two parts, then 602 adds " c" to the
        // same list.
        list->push_back(rule == 601 ? Symbol(2, 2).Value.Node()
                                    : EncapsedPiece(Symbol(2, 2).Position, Symbol(2, 2).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    case 603: { // encaps_var
        auto* list = NewNodeList();
        list->push_back(Symbol(1, 1).Value.Node());
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    case 604: { // T_ENCAPSED_AND_WHITESPACE encaps_var
        auto* list = NewNodeList();
        const SemanticValueType& piece = Symbol(1, 2).Value;
        auto [value, source] = piece.Strings();
        // The text goes in before the variable, because the list order is the order of
        // concatenation.
        list->push_back(
            factory_->Literal(Symbol(1, 2).Position, ast::LiteralValue(StringView(value)), StringView(source)));
        list->push_back(Symbol(2, 2).Value.Node());
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    case 605: // encaps_var: T_VARIABLE
    case 614: // encaps_var_offset: T_VARIABLE
        currentValue_.SetObject(
            factory_->Variable(currentPosition_, VariableNameOf(Symbol(1, 1).Value.String()), NoObject, true));
        return true;
    case 606: { // T_VARIABLE [ encaps_var_offset ]
        // The variable gets only its own token's position, and the array access covers all four
        // symbols. Simple interpolation takes one index, so in `"$a[0][1]"` the part `[1]` remains
        // text.
        ast::LangElement* variable =
            factory_->Variable(Symbol(1, 4).Position, VariableNameOf(Symbol(1, 4).Value.String()), NoObject, true);
        currentValue_.SetObject(factory_->ArrayItem(currentPosition_, false, variable, Symbol(3, 4).Value.Node()));
        return true;
    }
    case 607: { // T_VARIABLE object_operator T_STRING
        ast::LangElement* variable =
            factory_->Variable(Symbol(1, 3).Position, VariableNameOf(Symbol(1, 3).Value.String()), NoObject, true);
        // Simple interpolation also stops after one property: in `"$a->b->c"` this rule covers
        // `$a->b`, and `->c` remains text.
        currentValue_.SetObject(AdjustNullSafeOperator(
            CreateProperty(currentPosition_, variable, Symbol(3, 3).Value.String()), Symbol(2, 3).Value.Kind()));
        return true;
    }
    case 608: // ${ expr }
        // The expression supplies the variable's name, so it is wrapped in a variable before the
        // braces are added around it.
        currentValue_.SetObject(factory_->EncapsedExpression(
            currentPosition_, factory_->Variable(Symbol(2, 3).Position, Symbol(2, 3).Value.Node(), NoObject),
            Tokens::T_DOLLAR_OPEN_CURLY_BRACES));
        return true;
    case 609: // ${ T_STRING_VARNAME }
        // The name is passed with false where the T_VARIABLE rules pass true: this token is a bare
        // name, and the dollar sign belongs to the opening token.
        currentValue_.SetObject(factory_->EncapsedExpression(
            currentPosition_,
            factory_->Variable(Symbol(2, 3).Position, VariableNameOf(Symbol(2, 3).Value.String()), NoObject, false),
            Tokens::T_DOLLAR_OPEN_CURLY_BRACES));
        return true;
    case 610: { // ${ T_STRING_VARNAME [ expr ] }
        ast::LangElement* variable =
            factory_->Variable(Symbol(2, 6).Position, VariableNameOf(Symbol(2, 6).Value.String()), NoObject, false);
        // The position runs from the name to the closing bracket, symbols 2 to 5, and leaves the
        // outer braces to the enclosing node.
        ast::LangElement* item = factory_->ArrayItem(CombineSpans(Symbol(2, 6).Position, Symbol(5, 6).Position), false,
                                                     variable, Symbol(4, 6).Value.Node());
        currentValue_.SetObject(
            factory_->EncapsedExpression(currentPosition_, item, Tokens::T_DOLLAR_OPEN_CURLY_BRACES));
        return true;
    }
    case 611: // { variable }
        currentValue_.SetObject(
            factory_->EncapsedExpression(currentPosition_, Symbol(2, 3).Value.Node(), Tokens::T_LBRACE));
        return true;
    case 612: { // encaps_var_offset: T_STRING
        // An unquoted word in `"$a[key]"` is a string key in PHP and not a constant, so it becomes
        // a string literal.
        const std::u16string* text = Symbol(1, 1).Value.String();
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(
            factory_->Literal(currentPosition_, ast::LiteralValue(StringView(text)), LiteralText(currentPosition_)));
        return true;
    }
    case 613: { // encaps_var_offset: T_NUM_STRING
        ast::LangElement* offset = NumericStringOffset(currentPosition_, Symbol(1, 1).Value);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(offset);
        return true;
    }
    case 625: { // encaps_var_offset: - T_NUM_STRING
        // currentPosition_ includes the minus sign, so the position of the digits is passed
        // separately.
        ast::LangElement* offset =
            NegativeNumericStringOffset(currentPosition_, Symbol(2, 2).Value, Symbol(2, 2).Position);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(offset);
        return true;
    }
    // currentValue_ is left untouched for a rule that has no case here.
    default:
        return false;
    }
}

void Parser::ResetVariableState() {}

} // namespace quorvale::php::syntax
