// The semantic actions of functions, parameters, types and arguments.
#include "parser/Parser.h"

#include "syntax/Errors.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"

namespace quorvale::php::syntax {

namespace {
/// Modifier sets travel as 16-bit values sign-extended into the cell's number.
int64_t ModifierCell(int64_t modifiers) {
    // The value is cut to 16 bits before the sign extension, so higher bits are lost and bit 15
    // turns the result negative: 0x8000 is stored as -32768. Rule 268 narrows the number back to
    // int16_t before it uses it as a modifier set.
    return static_cast<int16_t>(static_cast<uint16_t>(modifiers));
}
} // namespace

// The text held in the value is first turned into a VariableNameValue's name by VariableNameOf,
// then handed back to the same value, which adds what rules 368 and 369 stored beside it.
VariableNameValue Parser::VariableNameValueOf(const SemanticValueType& value) const {
    return value.GetVariableName(VariableNameOf(value.VariableNameText()));
}

// A null list means the first element, and a new list is taken from typeRefLists_. Otherwise the
// list is extended in place and the same pointer returned, so the left symbol and the result of a
// left-recursive rule share one list.
std::vector<ast::TypeRef*>* Parser::AddToTypeList(std::vector<ast::TypeRef*>* list, ast::TypeRef* type) {
    if (!list)
        list = typeRefLists_.New();
    list->push_back(type);
    return list;
}

// Works like AddToTypeList, with argumentLists_ as the source of new lists; the argument itself is
// stored by value.
std::vector<ast::ActualParam>* Parser::AddToArguments(std::vector<ast::ActualParam>* list,
                                                      const ast::ActualParam& argument) {
    if (!list)
        list = argumentLists_.New();
    list->push_back(argument);
    return list;
}

// Runs the action of one grammar rule and leaves its result in currentValue_. Symbol(i, n) reads
// the i-th of the n symbols on the rule's right side, so n has to equal the length of the
// production, or a neighbouring symbol is read instead. The case labels are rule numbers and must
// stay in step with the grammar.
bool Parser::DoFunctionAction(int32_t rule) {
    switch (rule) {
    case 368:   // variable_init_optional: T_VARIABLE = expr
    case 369: { // T_VARIABLE
        // The two forms differ in length: with an initializer the variable is symbol 1 of 3,
        // without one it is symbol 1 of 1.
        const int32_t n = rule == 368 ? 3 : 1;
        const auto& variable = Symbol(1, n);
        ast::Expression* initializer =
            rule == 368 ? ast::NodeCast<ast::Expression>(Symbol(3, 3).Value.Node()) : nullptr;
        const std::u16string* name = variable.Value.String();
        Span span = variable.Position;
        currentValue_ = SemanticValueType();
        currentValue_.SetVariableName(span, name, initializer);
        return true;
    }

    // Function declarations and parameters.
    case 184: { // function returns_ref function_name backup_doc_comment ( parameter_list ) return_type
                // backup_fn_flags enter_scope { inner_statement_list } exit_scope backup_fn_flags
        constexpr int32_t n = 15;
        const std::u16string* name = Symbol(3, n).Value.String();
        std::vector<ast::LangElement*>* parameters = NodeListOf(Symbol(6, n).Value);
        // The block's span runs from the opening brace, symbol 11, to the closing brace, symbol
        // 13, so an empty body still covers both braces.
        ast::LangElement* body = FinalizeBlock(CombineSpans(Symbol(11, n).Position, Symbol(13, n).Position),
                                               NodeListOf(Symbol(12, n).Value));
        // The node gets two spans besides its own: the name's, and the parameter list's from
        // parenthesis to parenthesis. A null parameter list is passed on as an empty one.
        ast::LangElement* function =
            factory_->Function(currentPosition_, isConditional(), Symbol(2, n).Value.Long() == 1, PhpMemberAttributes{},
                               Symbol(8, n).Value.TypeReference(), NameOf(name), Symbol(3, n).Position, NodeList(),
                               parameters ? NodeList(*parameters) : NodeList(),
                               CombineSpans(Symbol(5, n).Position, Symbol(7, n).Position), body);
        SetDoc(function);
        currentValue_.SetObject(function);
        return true;
    }
    case 185: // is_reference: ε
    case 186: // &
        // The flag is stored as a number, 0 when the ampersand is absent, so that rule 268 can
        // combine it with the variadic flag by a plain OR.
        currentValue_ = SemanticValueType();
        currentValue_.SetLong(rule == 186 ? ast::FormalParam::IsByRef : 0);
        return true;
    case 187: // is_variadic: ε
    case 188: // ...
        currentValue_ = SemanticValueType();
        currentValue_.SetLong(rule == 188 ? ast::FormalParam::IsVariadic : 0);
        return true;
    case 251: { // parameter_list: non_empty_parameter_list possible_comma
        std::vector<ast::LangElement*>* list = NodeListOf(Symbol(1, 2).Value);
        if (!list)
            list = NewNodeList();
        // With a trailing comma, ($a, $b,) gives three entries, the last one null. Code that walks
        // a parameter list has to expect that null and must not count it as a parameter.
        if (Symbol(2, 2).Value.Bool())
            list->push_back(nullptr); // the trailing-comma marker
        currentValue_.SetObject(list);
        return true;
    }
    case 252: // parameter_list: ε (an empty list, unlike the null of a missing list)
        currentValue_.SetObject(NewNodeList());
        return true;
    case 253: // optional_parameter_list: ε
        currentValue_ = SemanticValueType();
        return true;
    case 254: // ( parameter_list )
        // The inner list is handed on unchanged, so written but empty parentheses give an empty
        // list, while the omitted form above gives a value without a list.
        currentValue_ = Symbol(2, 3).Value;
        return true;
    case 255:   // non_empty_parameter_list: attributed_parameter
    case 256:   // non_empty_parameter_list , attributed_parameter
    case 320:   // static_var_list: static_var
    case 319: { // static_var_list , static_var
        const bool first = rule == 255 || rule == 320;
        // Here n is both the length of the rule and the index of its newest element: 1 of 1 for
        // the first element, 3 of 3 after a list and a comma.
        const int32_t n = first ? 1 : 3;
        std::vector<ast::LangElement*>* list = first ? nullptr : NodeListOf(Symbol(1, n).Value);
        if (!list)
            list = NewNodeList();
        list->push_back(Symbol(n, n).Value.Node());
        currentValue_.SetObject(list);
        return true;
    }
    case 257: { // attributed_parameter: attributes parameter
        // The attributes are joined to the parameter that rule 268 has already built, and the node
        // FinalizeAttributes returns is the one to pass on.
        ast::LangElement* parameter = FinalizeAttributes(Symbol(2, 2).Value.Node(), NodeListOf(Symbol(1, 2).Value));
        SetDocSpan(parameter);
        currentValue_.SetObject(parameter);
        return true;
    }
    case 259: // optional_property_modifiers: ε
        currentValue_ = SemanticValueType();
        // Zero stands for no modifiers. It also lacks the PromotedProperty bit, which rule 260
        // adds, so a plain parameter stays distinguishable from a promoted one.
        currentValue_.SetLong(0);
        return true;
    case 260: { // optional_property_modifiers property_modifier
        Span modifier = Symbol(2, 2).Position;
        // The set collected so far and the new modifier are merged by AddModifier, which also
        // receives the position of the new modifier alone, not of the whole set.
        int64_t modifiers = AddModifier(Symbol(1, 2).Value.Long(), Symbol(2, 2).Value.Long(), modifier);
        currentValue_ = SemanticValueType();
        // The promotion bit is set with whichever modifier comes first, so readonly alone is
        // enough to promote a parameter. Setting it again for later modifiers changes nothing.
        currentValue_.SetLong(ModifierCell(modifiers | static_cast<int64_t>(PhpMemberAttributes::PromotedProperty)));
        // The engine leaves the span invalid when the set on the left is empty.
        currentPosition_ = CombineSpans(Symbol(1, 2).Position, modifier);
        // The flag has to follow the span just computed; otherwise it would still describe the
        // position held before this action replaced it.
        currentHasPosition_ = currentPosition_.IsValid();
        return true;
    }
    case 261:   // property_modifier: T_PUBLIC
    case 262:   // T_PROTECTED
    case 263:   // T_PRIVATE
    case 264:   // T_READONLY
    case 265:   // T_PUBLIC_SET
    case 266:   // T_PROTECTED_SET
    case 267: { // T_PRIVATE_SET
        // The table is indexed by rule number minus 261, so its order must match the case labels:
        // rule 264 reads index 3, ReadOnly. A modifier inserted in the middle would shift the ones
        // after it.
        static constexpr PhpMemberAttributes modifiers[] = {
            PhpMemberAttributes::Public,    PhpMemberAttributes::Protected, PhpMemberAttributes::Private,
            PhpMemberAttributes::ReadOnly,  PhpMemberAttributes::PublicSet, PhpMemberAttributes::ProtectedSet,
            PhpMemberAttributes::PrivateSet};
        currentValue_ = SemanticValueType();
        currentValue_.SetLong(ModifierCell(static_cast<int64_t>(modifiers[rule - 261])));
        return true;
    }
    // This rule number lies outside the run from 261 to 267, so it cannot index the table above
    // and needs its own case.
    case 626: // property_modifier: T_FINAL
        currentValue_ = SemanticValueType();
        currentValue_.SetLong(ModifierCell(static_cast<int64_t>(PhpMemberAttributes::Final)));
        return true;
    case 268: { // parameter: optional_property_modifiers optional_type_without_static is_reference is_variadic
                // variable_init_optional optional_property_hook_list
        constexpr int32_t n = 6;
        // The hooks are not part of the parameter's own span.
        Span span = CombineSpans(Symbol(1, n).Position, Symbol(2, n).Position,
                                 CombineSpans(Symbol(3, n).Position, Symbol(4, n).Position, Symbol(5, n).Position));
        VariableNameValue variable = VariableNameValueOf(Symbol(5, n).Value);
        std::vector<ast::LangElement*>* hooks = NodeListOf(Symbol(6, n).Value);
        // The by-reference and variadic flags come from separate symbols and are merged here; for
        // &...$x both are set. The mask lets no other bits through before the value is narrowed to
        // eight bits.
        const auto flags = static_cast<uint8_t>((Symbol(3, n).Value.Long() | Symbol(4, n).Value.Long()) &
                                                (ast::FormalParam::IsByRef | ast::FormalParam::IsVariadic));
        // Reverses the widening done by ModifierCell, so a set whose bit 15 is in use gets back
        // its 16-bit form.
        const auto modifiers = static_cast<PhpMemberAttributes>(static_cast<int16_t>(Symbol(1, n).Value.Long()));
        // The node takes the hook-free span instead of currentPosition_. A missing hook list
        // becomes nullopt, which keeps it apart from a hook list that is present but empty.
        ast::LangElement* parameter = factory_->Parameter(
            span, variable.Name(), Symbol(2, n).Value.TypeReference(), flags, variable.Initializer(), modifiers,
            hooks ? std::optional<NodeList>(NodeList(*hooks)) : std::nullopt);
        SetDocSpan(parameter);
        currentValue_.SetObject(parameter);
        return true;
    }

    // Types.
    case 269: // optional_type: ε
    case 271: // optional_type_without_static: ε
    case 298: // return_type: ε
        // An omitted type leaves a default value with no type node in it; rules 184 and 268 pass
        // on whatever TypeReference() reads from it.
        currentValue_ = SemanticValueType();
        return true;
    case 299: // return_type: : type_expr
        currentValue_ = Symbol(2, 2).Value;
        return true;
    case 274: // type_expr: ? type
    case 278: // type_expr_without_static: ? type_without_static
        currentValue_.SetObject(factory_->NullableTypeReference(currentPosition_, Symbol(2, 2).Value.TypeReference()));
        return true;
    case 275:   // type_expr: union_type
    case 279:   // type_expr_without_static: union_type_without_static
    case 276:   // type_expr: intersection_type
    case 280: { // type_expr_without_static: intersection_type_without_static
        // Until this point a union or intersection is a bare list of members. This step wraps the
        // finished list in one node, so the list rules below must have added the last member by
        // then.
        std::vector<ast::TypeRef*>* types = TypeRefListOf(Symbol(1, 1).Value);
        TypeRefList members = types ? TypeRefList(*types) : TypeRefList();
        // Rules 275 and 279 are the union forms; the other two labels that reach this line build
        // an intersection.
        currentValue_.SetObject(rule == 275 || rule == 279
                                    ? factory_->TypeReference(currentPosition_, members)
                                    : factory_->IntersectionTypeReference(currentPosition_, members));
        return true;
    }
    case 282: // type: T_STATIC
        currentValue_.SetObject(
            factory_->ReservedTypeReference(currentPosition_, ast::ReservedTypeRef::ReservedType::Static));
        return true;
    case 283: // type_without_static: T_ARRAY
    case 284: // T_CALLABLE: keywords, primitive at every level
        currentValue_.SetObject(factory_->PrimitiveTypeReference(
            currentPosition_, rule == 283 ? ast::PrimitiveTypeRef::PrimitiveType::Array
                                          : ast::PrimitiveTypeRef::PrimitiveType::Callable));
        return true;
    case 285: // type_without_static: name
        // If the symbol holds no qualified name, currentValue_ stays as it was and the rule still
        // counts as handled.
        if (const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>())
            currentValue_.SetObject(CreateTypeRef(*name, true));
        return true;
    case 287:   // union_type_element: ( intersection_type )
    case 291: { // union_type_without_static_element: ( intersection_type_without_static )
        // The parenthesised list becomes a single type node, because the union rules take one
        // TypeReference per element. In (A&B)|C the union list therefore has two members, not
        // three.
        std::vector<ast::TypeRef*>* types = TypeRefListOf(Symbol(2, 3).Value);
        currentValue_.SetObject(
            factory_->IntersectionTypeReference(currentPosition_, types ? TypeRefList(*types) : TypeRefList()));
        return true;
    }
    case 288: // union_type: union_type_element | union_type_element
    case 292: // the same without static
    case 294: // intersection_type: type & type
    case 296: // the same without static
        // Two operands start a list, and the rules below extend it: A|B|C first gives [A, B], then
        // C is appended to that same list.
        currentValue_.SetObject(AddToTypeList(AddToTypeList(nullptr, Symbol(1, 3).Value.TypeReference()),
                                              Symbol(3, 3).Value.TypeReference()));
        return true;
    case 289: // union_type | union_type_element
    case 293: // the same without static
    case 295: // intersection_type & type
    case 297: // the same without static
        currentValue_.SetObject(AddToTypeList(TypeRefListOf(Symbol(1, 3).Value), Symbol(3, 3).Value.TypeReference()));
        return true;

    // Arguments.
    case 300: // argument_list: ( )
    case 305: // clone_argument_list: ( )
        // Empty parentheses give a real, empty list, not null.
        currentValue_.SetObject(argumentLists_.New());
        return true;
    case 301:   // argument_list: ( non_empty_argument_list possible_comma )
    case 306: { // clone_argument_list: ( non_empty_clone_argument_list possible_comma )
        auto* list = Symbol(2, 4).Value.Get<std::vector<ast::ActualParam>>();
        if (!list)
            list = argumentLists_.New();
        // A default-constructed argument is the marker here, so f($a, $b,) yields three entries.
        // Code that counts arguments has to leave out the last one in that case.
        if (Symbol(3, 4).Value.Bool())
            list->push_back(ast::ActualParam()); // the trailing-comma marker
        currentValue_.SetObject(list);
        return true;
    }
    case 302: { // ( ... ): a first-class callable
        auto* list = argumentLists_.New();
        Span dots = Symbol(2, 3).Position;
        // The placeholder is an entry with a null expression, recognised by its IsCallableConvert
        // flag. Its position is the start of the dots, or 0 when their span is invalid, since
        // Start() is not asked of an invalid span.
        list->push_back(ast::ActualParam(dots.IsValid() ? dots.Start() : 0, static_cast<ast::Expression*>(nullptr),
                                         ast::ActualParam::IsCallableConvert));
        currentValue_.SetObject(list);
        return true;
    }
    case 307: // clone_argument_list: ( argument_expr , )
        // The comma is a fixed part of this rule, so the marker is added without a test:
        // clone($x,) gives the argument and then the marker.
        currentValue_.SetObject(
            AddToArguments(AddToArguments(nullptr, Symbol(2, 4).Value.Param()), ast::ActualParam()));
        return true;
    case 303: // non_empty_argument_list: argument
    case 309: // non_empty_clone_argument_list: argument_no_expr
        currentValue_.SetObject(AddToArguments(nullptr, Symbol(1, 1).Value.Param()));
        return true;
    case 308: // non_empty_clone_argument_list: argument_expr , argument
        // Here the first two arguments arrive together, so the list starts with both; later ones
        // are appended by rule 310.
        currentValue_.SetObject(
            AddToArguments(AddToArguments(nullptr, Symbol(1, 3).Value.Param()), Symbol(3, 3).Value.Param()));
        return true;
    case 304: // non_empty_argument_list , argument
    case 310: // non_empty_clone_argument_list , argument
        currentValue_.SetObject(
            AddToArguments(Symbol(1, 3).Value.Get<std::vector<ast::ActualParam>>(), Symbol(3, 3).Value.Param()));
        return true;
    case 311: { // identifier : expr (a named argument)
        const std::u16string* text = Symbol(1, 3).Value.String();
        // The name keeps the span of the identifier alone, while the argument takes
        // currentPosition_. The identifier goes through VariableNameOf, the same conversion used
        // for variable names.
        VariableNameRef name(Symbol(1, 3).Position, VariableNameOf(text));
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

    // Static variables (the global list is built with the statements' lists).
    case 321: { // static_var: variable_init_optional
        VariableNameValue variable = VariableNameValueOf(Symbol(1, 1).Value);
        currentValue_ = SemanticValueType();
        // The name and initializer come from rules 368 and 369, so static $a; passes a null
        // initializer.
        currentValue_.SetObject(
            factory_->StaticVarDecl(currentPosition_, variable.Name().Name(), variable.Initializer()));
        return true;
    }
    default:
        // False tells the caller that the rule has no action here; nothing has been changed by
        // then.
        return false;
    }
}

void Parser::ResetFunctionState() {}

} // namespace quorvale::php::syntax
