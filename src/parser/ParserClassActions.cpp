// The semantic actions of class-like declarations and their members.
#include "parser/Parser.h"

#include "syntax/Errors.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"

#include <typeinfo>

namespace quorvale::php::syntax {

namespace {
using ast::ReservedTypeRef;

// Modifier flags travel through the semantic values as a long. Narrowing to 16 bits before
// widening matches the cast in the long form of `AddModifier`, so a set comes back with the same
// bits even if the top one is set.
constexpr int64_t Flag(PhpMemberAttributes attributes) noexcept {
    return static_cast<int16_t>(attributes);
}
} // namespace

// Class contexts.

bool Parser::IsInClassContext() const noexcept {
    // True between the action that opens a class body and the one that ends it, because the push
    // and the pop sit in two separate rules.
    return !classContexts_.empty();
}

// Records what `self` and `parent` stand for while the body is parsed. The name is built in full
// here: class C inside namespace A\B is stored as A\B\C, and without a namespace just as C. A null
// base means there is nothing for `parent` to resolve to.
void Parser::PushClassContext(std::u16string_view name, ast::TypeRef* base, PhpMemberAttributes attributes) {
    const NamingContext* context = namingContext();
    const std::optional<QualifiedName>* space = context ? &context->CurrentNamespace() : nullptr;
    // There are three ways to have no namespace: no naming context, a context without a current
    // namespace, or a namespace without a parts array. Each gives the plain name with an empty
    // namespace list. The tests must run in this order, since a later one dereferences what an
    // earlier one checked.
    QualifiedName declared = space && *space && space->value().NamespacesArray()
                                 ? QualifiedName(Name(name), space->value().NamespacesArray(), false)
                                 : QualifiedName(Name(name), std::vector<Name>(), false);
    classContexts_.push_back(ClassContext{base, attributes, std::move(declared)});
}

// The placeholder name is the marker `ResolveReservedTypeRef` compares with, so `self` stays
// unresolved in an anonymous class while `parent` can still resolve through the base.
void Parser::PushAnonymousClassContext(ast::TypeRef* base) {
    classContexts_.push_back(ClassContext{base, PhpMemberAttributes{},
                                          QualifiedName(Name::AnonymousClassName(), std::vector<Name>(), false)});
}

// An unmatched pop does nothing. With nested classes the pop uncovers the outer context, so `self`
// after an inner anonymous class names the outer class again.
void Parser::PopClassContext() {
    if (!classContexts_.empty())
        classContexts_.pop_back();
}

// Turns `self` or `parent` into a reference to the class it names. The result wraps the reserved
// reference instead of replacing it, so the written form can still be read back with `AsWritten`,
// as the interface list rules do. Where no class can be named, the reserved reference is returned
// bare.
ast::TypeRef* Parser::ResolveReservedTypeRef(Span span, ReservedTypeRef::ReservedType kind) {
    ast::TypeRef* reserved = factory_->ReservedTypeReference(span, kind);
    const ClassContext* context = CurrentClassContext();
    if (!context)
        return reserved;
    switch (kind) {
    case ReservedTypeRef::ReservedType::Parent: {
        // `parent` in a class without an extends clause, or in a trait or interface, whose
        // contexts are pushed with a null base, stays as written.
        if (!context->Base)
            return reserved;
        // A base that is present but has no qualified name cannot be aliased. This throws and does
        // not fall back to the reserved reference.
        std::optional<QualifiedName> base = context->Base->QualifiedName();
        if (!base)
            throw InvalidOperationException("the base class has no name");
        return factory_->AliasedTypeReference(span, *base, reserved);
    }
    case ReservedTypeRef::ReservedType::Self:
        // A trait's self is whichever class uses it; an anonymous class has no name to give.
        if ((context->Attributes & PhpMemberAttributes::Trait) != PhpMemberAttributes{} ||
            context->Name.Name() == Name::AnonymousClassName().View())
            return reserved;
        return factory_->AliasedTypeReference(span, context->Name, reserved);
    // What `static` means depends on the class the call is made on at run time, so the enclosing
    // declaration cannot settle it.
    case ReservedTypeRef::ReservedType::Static:
        return reserved;
    }
    // Reached when the kind matches none of the three cases; each of them returns or throws by
    // itself.
    throw ArgumentOutOfRangeException("kind");
}

// Modifiers, doc comments, lists.

PhpMemberAttributes Parser::AddModifier(PhpMemberAttributes current, PhpMemberAttributes added, Span span) {
    // The error is raised when the two sets share a bit, for example when a flag is given twice.
    // It is reported at the added modifier and does not stop the action: the union is returned
    // either way, so the declaration is still built.
    if ((current & added) != PhpMemberAttributes{})
        errors_->Error(span, Errors::multiple_visibility_modifiers, {});
    return current | added;
}

// The form used on semantic values: both longs are narrowed to the enum's 16 bits, combined by the
// overload above, and widened again by `Flag`.
int64_t Parser::AddModifier(int64_t current, int64_t added, Span span) {
    return Flag(AddModifier(static_cast<PhpMemberAttributes>(static_cast<int16_t>(current)),
                            static_cast<PhpMemberAttributes>(static_cast<int16_t>(added)), span));
}

// A null node and a parser without an adapter are both accepted, so actions can pass a factory
// result straight in. `SetDocSpan` and `SetMemberDoc` keep the same rule and differ in which
// annotation they ask of the doc blocks.
void Parser::SetDoc(ast::LangElement* node) {
    if (node && adapter_)
        adapter_->DocBlocks().Annotate(*node);
}

void Parser::SetDocSpan(ast::LangElement* node) {
    if (node && adapter_)
        adapter_->DocBlocks().AnnotateSpan(*node);
}

void Parser::SetMemberDoc(ast::LangElement* node) {
    if (node && adapter_)
        adapter_->DocBlocks().AnnotateMember(*node);
}

// An enum without a backing type passes a null node here, which fails the first cast and returns
// quietly. Once a type is present, the declaration has to be a `TypeDecl`; anything else throws.
void Parser::SetEnumBackingType(ast::LangElement* declaration, ast::LangElement* type) {
    auto* backing = dynamic_cast<ast::TypeRef*>(type);
    if (!backing)
        return;
    auto* typeDecl = dynamic_cast<ast::TypeDecl*>(declaration);
    if (!typeDecl)
        throw std::bad_cast();
    ast::AstExtensions::SetEnumBackingType(Arena(), *typeDecl, backing);
}

// Gives one entry per input entry, in the same order. A null list, which is what an absent
// implements or extends clause leaves, gives an empty vector.
std::vector<ast::TypeRef*> Parser::FinalizeNamedTypeRefArray(const std::vector<ast::TypeRef*>* list) {
    std::vector<ast::TypeRef*> named;
    if (!list)
        return named;
    named.reserve(list->size());
    for (ast::TypeRef* type : *list)
        named.push_back(ConvertToNamedTypeRef(type));
    return named;
}

// The object test comes first because an empty rule leaves a value without an object. Callers
// therefore get null for an absent list.
std::vector<ast::TypeRef*>* Parser::TypeRefListOf(const SemanticValueType& value) const {
    return value.Object() ? value.TypeRefList() : nullptr;
}

// The parser owns the reference, and semantic values carry its address. That address stops being
// valid once `ResetClassState` clears the container.
ast::TraitsUse::TraitMethodRef* Parser::NewTraitMethodRef(ast::TypeRef* trait, NameRef name) {
    return &traitMethodRefs_.emplace_back(ast::TraitsUse::TraitMethodRef{trait, std::move(name)});
}

// Returns a view into the string the value points at, not a copy, so the string must outlive the
// use. A value without an object gives the empty view.
std::u16string_view Parser::TextOf(const SemanticValueType& value) {
    const std::u16string* text = value.Object() ? value.String() : nullptr;
    return text ? std::u16string_view(*text) : std::u16string_view();
}

// Actions.

bool Parser::DoClassDeclarationAction(int32_t rule) {
    // A heading: each span present widens it, nested from the right as the pairwise form combines.
    auto heading = [](Span first, Span second, Span third, Span fourth, Span fifth) {
        // Invalid spans drop out. With no modifiers, `class` at 10 to 15, the name at 16 to 19, no
        // extends and an implements list at 20 to 32, the result is 10 to 32. The arguments must
        // come in source order, because the pairwise form takes its start from the first valid
        // span.
        return CombineSpans(first, CombineSpans(second, third, CombineSpans(fourth, fifth)));
    };
    // The engine may have preset the value from the first symbol, so it is cleared before the
    // flags are stored.
    auto setModifiers = [this](int64_t flags) {
        currentValue_ = SemanticValueType();
        currentValue_.SetLong(flags);
    };
    switch (rule) {
    // Before each body: the context that resolves self and parent inside it.
    case 189: // class_modifiers T_CLASS T_STRING extends_from
        // By now the extends clause has already been reduced, so a `self` or `parent` in it was
        // resolved in the surrounding context, not in the one opened here.
        PushClassContext(TextOf(Symbol(3, 4).Value), Symbol(4, 4).Value.TypeReference(),
                         ModifiersOf(Symbol(1, 4).Value));
        return true;
    case 196: // T_TRAIT T_STRING
        // The trait flag is what keeps `self` unresolved in the body, and the null base does the
        // same for `parent`.
        PushClassContext(TextOf(Symbol(2, 2).Value), nullptr, PhpMemberAttributes::Trait);
        return true;
    case 198: // T_INTERFACE T_STRING
        PushClassContext(TextOf(Symbol(2, 2).Value), nullptr, PhpMemberAttributes::Interface);
        return true;
    case 200: // T_ENUM T_STRING enum_backing_type extends_from
        PushClassContext(TextOf(Symbol(2, 4).Value), Symbol(4, 4).Value.TypeReference(), PhpMemberAttributes::Enum);
        return true;
    case 396: // class_modifiers T_CLASS ctor_arguments extends_from
        // The constructor arguments come before this push, so in `new class(self::X)` the `self`
        // still means the enclosing class.
        PushAnonymousClassContext(Symbol(4, 4).Value.TypeReference());
        return true;

    case 190: { // class_modifiers T_CLASS T_STRING extends_from @ implements_list ... { class_statement_list }
                // exit_scope
        auto at = [this](int32_t k) { return Symbol(k, 12).Position; };
        // The context marker (@) fills slot 5 of the 12, which is why the interfaces are read from
        // slot 6 and the members from slot 10. Adding or removing a symbol in the grammar rule
        // shifts these numbers.
        ast::TypeRef* base = ConvertToNamedTypeRef(Symbol(4, 12).Value.TypeReference());
        std::vector<ast::TypeRef*> interfaces = FinalizeNamedTypeRefArray(TypeRefListOf(Symbol(6, 12).Value));
        // The span is combined by hand from the modifiers, the keyword and the closing brace. When
        // there are no modifiers their span is invalid, and the declaration starts at `class`.
        ast::LangElement* declaration =
            factory_->Type(CombineSpans(at(1), at(2), at(11)), heading(at(1), at(2), at(3), at(4), at(6)),
                           isConditional(), ModifiersOf(Symbol(1, 12).Value), NameOf(Symbol(3, 12).Value.String()),
                           at(3), {}, base, interfaces, Nodes(Symbol(10, 12).Value), CombineSpans(at(9), at(11)));
        SetDoc(declaration);
        // This matches the push made before the body. Without it, a later `self` outside this
        // class would still resolve to it.
        PopClassContext();
        currentValue_.SetObject(declaration);
        return true;
    }
    case 197: { // T_TRAIT T_STRING @ backup_doc_comment enter_scope { class_statement_list } exit_scope
        auto at = [this](int32_t k) { return Symbol(k, 9).Position; };
        // A trait has neither base nor interfaces, so its heading is just the keyword and the
        // name. The marker is in slot 3 here, which puts the members in slot 7.
        ast::LangElement* declaration =
            factory_->Type(currentPosition_, CombineSpans(at(1), at(2)), isConditional(), PhpMemberAttributes::Trait,
                           NameOf(Symbol(2, 9).Value.String()), at(2), {}, nullptr, {}, Nodes(Symbol(7, 9).Value),
                           CombineSpans(at(6), at(8)));
        SetDoc(declaration);
        PopClassContext();
        currentValue_.SetObject(declaration);
        return true;
    }
    case 199: { // T_INTERFACE T_STRING @ interface_extends_list ... { class_statement_list } exit_scope
        auto at = [this](int32_t k) { return Symbol(k, 10).Position; };
        // An interface can extend several others, so its extends list goes where a class passes
        // its implements list, and the base stays null.
        std::vector<ast::TypeRef*> extended = FinalizeNamedTypeRefArray(TypeRefListOf(Symbol(4, 10).Value));
        ast::LangElement* declaration =
            factory_->Type(currentPosition_, CombineSpans(at(1), at(2), at(4)), isConditional(),
                           PhpMemberAttributes::Interface, NameOf(Symbol(2, 10).Value.String()), at(2), {}, nullptr,
                           extended, Nodes(Symbol(8, 10).Value), CombineSpans(at(7), at(9)));
        SetDoc(declaration);
        PopClassContext();
        currentValue_.SetObject(declaration);
        return true;
    }
    case 201: { // T_ENUM T_STRING enum_backing_type extends_from @ implements_list ... { class_statement_list } ...
        auto at = [this](int32_t k) { return Symbol(k, 12).Position; };
        ast::TypeRef* base = ConvertToNamedTypeRef(Symbol(4, 12).Value.TypeReference());
        std::vector<ast::TypeRef*> interfaces = FinalizeNamedTypeRefArray(TypeRefListOf(Symbol(6, 12).Value));
        ast::LangElement* declaration =
            factory_->Type(currentPosition_, heading(at(1), at(2), at(3), at(4), at(6)), isConditional(),
                           PhpMemberAttributes::Enum, NameOf(Symbol(2, 12).Value.String()), at(2), {}, base, interfaces,
                           Nodes(Symbol(10, 12).Value), CombineSpans(at(9), at(11)));
        SetDoc(declaration);
        // The backing type is not among the arguments of `Type`, so it is attached to the finished
        // node. For an enum without one, slot 3 holds no node and the call changes nothing.
        SetEnumBackingType(declaration, Symbol(3, 12).Value.Node());
        PopClassContext();
        currentValue_.SetObject(declaration);
        return true;
    }

    case 191: // class_modifiers: ε
        // Class modifiers start from zero, unlike the empty member modifiers, which start as
        // public.
        setModifiers(0);
        return true;
    case 192: { // class_modifiers class_modifier
        Span first = Symbol(1, 2).Position, second = Symbol(2, 2).Position;
        // Passing the second position makes a repeated modifier be reported at the repetition, not
        // at the first one.
        setModifiers(AddModifier(Symbol(1, 2).Value.Long(), Symbol(2, 2).Value.Long(), second));
        // The empty list carries no position, so the engine would give none.
        currentPosition_ = CombineSpans(first, second);
        currentHasPosition_ = true;
        return true;
    }
    case 193:   // T_ABSTRACT
    case 194:   // T_FINAL
    case 195: { // T_READONLY
        // Indexed by rule number, so the entries must keep the order of rules 193 to 195. Rule 194
        // gives index 1, which is `Final`.
        static constexpr PhpMemberAttributes classModifiers[] = {
            PhpMemberAttributes::Abstract, PhpMemberAttributes::Final, PhpMemberAttributes::ReadOnly};
        setModifiers(Flag(classModifiers[rule - 193]));
        return true;
    }

    case 202: // enum_backing_type: ε
    case 205: // enum_case_expr: ε
    case 207: // extends_from: ε
    case 209: // interface_extends_list: ε
    case 211: // implements_list: ε (the empty list)
        // Readers of an absent part test for an object first, so the empty value reaches them as
        // null or as an empty list.
        currentValue_ = SemanticValueType();
        return true;
    case 203: // : type_expr
    case 206: // = expr
        currentValue_ = Symbol(2, 2).Value;
        return true;
    case 210:   // interface_extends_list: T_EXTENDS name_list
    case 212: { // implements_list: T_IMPLEMENTS name_list
        // These lists are read after the declaration's own context opened, so
        // self and parent here would name the declaration itself or its base
        // (an interface extending itself). Reserved names are no interfaces:
        // they go back to the written reference, which the declaration reports.
        if (std::vector<ast::TypeRef*>* list = TypeRefListOf(Symbol(2, 2).Value))
            for (ast::TypeRef*& type : *list)
                if (auto* translated = dynamic_cast<ast::TranslatedTypeRef*>(type))
                    if (dynamic_cast<ast::ReservedTypeRef*>(translated->AsWritten()))
                        type = translated->AsWritten();
        // The loop replaced entries inside the list that this value points at, so passing the
        // value on hands over the changed list.
        currentValue_ = Symbol(2, 2).Value;
        return true;
    }
    case 204: { // enum_case: T_CASE identifier enum_case_expr ;
        ast::LangElement* enumCase = factory_->EnumCase(currentPosition_, TextOf(Symbol(2, 4).Value),
                                                        Symbol(2, 4).Position, Symbol(3, 4).Value.Node());
        // A case stands alone, not in a list whose declaration took the doc
        // comment before it: without this the comment above a case is lost.
        SetDoc(enumCase);
        // The member lookup is a fallback and must not run when the first call found a comment, or
        // it could replace it.
        if (!PHPDocBlockHelper::GetPHPDoc(enumCase))
            SetMemberDoc(enumCase);
        currentValue_.SetObject(enumCase);
        return true;
    }
    case 208: { // extends_from: T_EXTENDS name
        const auto* name = Symbol(2, 2).Value.Get<const QualifiedNameRef>();
        // Cleared before the name is tested, so a missing name leaves the same empty value as
        // having no extends clause.
        currentValue_ = SemanticValueType();
        if (name)
            currentValue_.SetObject(CreateTypeRef(*name, false));
        return true;
    }
    case 333:   // name_list: name
    case 334: { // name_list , name
        // Picks the slot of the new name: `Symbol(1, 1)` for a list's first name, `Symbol(3, 3)`
        // after a comma. The list belongs to `typeRefLists_` and serves extends, implements, trait
        // use and `insteadof` alike.
        const int32_t n = rule == 333 ? 1 : 3;
        std::vector<ast::TypeRef*>* list = rule == 333 ? nullptr : TypeRefListOf(Symbol(1, 3).Value);
        if (!list)
            list = typeRefLists_.New();
        if (const auto* name = Symbol(n, n).Value.Get<const QualifiedNameRef>())
            list->push_back(CreateTypeRef(*name, false));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }

    case 397: { // anonymous_class: class_modifiers T_CLASS ctor_arguments extends_from @ implements_list ... }
        auto at = [this](int32_t k) { return Symbol(k, 12).Position; };
        ast::TypeRef* base = ConvertToNamedTypeRef(Symbol(4, 12).Value.TypeReference());
        std::vector<ast::TypeRef*> interfaces = FinalizeNamedTypeRefArray(TypeRefListOf(Symbol(6, 12).Value));
        ast::TypeRef* type = factory_->AnonymousTypeReference(
            CombineSpans(at(1), at(2), at(11)), heading(at(1), at(2), at(3), at(4), at(6)), isConditional(),
            ModifiersOf(Symbol(1, 12).Value), {}, base, interfaces, Nodes(Symbol(10, 12).Value),
            CombineSpans(at(9), at(11)));
        // The doc comment belongs to the class declaration inside the type reference, so the
        // reference has to be opened first.
        if (auto* anonymous = dynamic_cast<ast::AnonymousTypeRef*>(type))
            SetDoc(anonymous->Declaration());
        const auto* arguments = Symbol(3, 12).Value.Get<std::vector<ast::ActualParam>>();
        PopClassContext();
        currentValue_ = SemanticValueType();
        // The constructor arguments are written inside the class syntax but belong to the `new`
        // expression. They travel in this bundle until rule 399 or 400 builds that node.
        currentValue_.SetAnonymousClass(AnonymousClass{type, arguments, at(3)});
        return true;
    }
    case 398: { // new_dereferenceable: T_NEW class_name_reference argument_list
        ast::TypeRef* type = Symbol(2, 3).Value.TypeReference();
        const auto* arguments = Symbol(3, 3).Value.Get<std::vector<ast::ActualParam>>();
        // Stays empty when the value holds no arguments. The call below still passes a list,
        // whereas a `new` without parentheses (rule 401) passes `nullopt`.
        std::span<const ast::ActualParam> items;
        if (arguments)
            items = *arguments;
        currentValue_.SetObject(factory_->New(currentPosition_, type, items, Symbol(3, 3).Position));
        return true;
    }
    case 399:   // T_NEW anonymous_class
    case 400: { // T_NEW attributes anonymous_class
        const int32_t n = rule == 399 ? 2 : 3;
        AnonymousClass anonymous = Symbol(n, n).Value.GetAnonymousClass();
        // Attributes in `new #[A] class {}` describe the class, so they go on its declaration and
        // not on the `new` node.
        if (rule == 400)
            if (auto* type = dynamic_cast<ast::AnonymousTypeRef*>(anonymous.Declaration))
                FinalizeAttributes(type->Declaration(), NodeListOf(Symbol(2, 3).Value));
        // Left unset when the class had no argument list, so `New` can tell that from a list with
        // no entries.
        std::optional<std::span<const ast::ActualParam>> arguments;
        if (anonymous.Arguments)
            arguments = std::span<const ast::ActualParam>(*anonymous.Arguments);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(
            factory_->New(currentPosition_, anonymous.Declaration, arguments, anonymous.ArgumentsSpan));
        return true;
    }
    case 401: // new_non_dereferenceable: T_NEW class_name_reference
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(
            factory_->New(currentPosition_, Symbol(2, 2).Value.TypeReference(), std::nullopt, Span::Invalid()));
        return true;
    default:
        // `LearnGroupAndDoAction` reads false as "not my rule" and tries the next group. A case
        // that acts must therefore return true, or the rule could end up recorded under another
        // group.
        return false;
    }
}

bool Parser::DoClassMemberAction(int32_t rule) {
    auto setModifiers = [this](int64_t flags) {
        currentValue_ = SemanticValueType();
        currentValue_.SetLong(flags);
    };
    // Here n is the number of symbols in the rule. Above 1, the list in symbol 1 is continued;
    // with 0 or 1 a new one is started. So `append(0, nullptr)` gives an empty list, and
    // `append(3, member)` skips the comma. A null item is dropped.
    auto append = [this](int32_t n, ast::LangElement* item) {
        std::vector<ast::LangElement*>* list = n > 1 ? NodeListOf(Symbol(1, n).Value) : nullptr;
        if (!list)
            list = NewNodeList();
        if (item)
            list->push_back(item);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
    };
    switch (rule) {
    case 322: // class_statement_list class_statement
    case 375: // property_hook_list property_hook
        append(2, Symbol(2, 2).Value.Node());
        return true;
    case 323: // class_statement_list: ε
    case 374: // property_hook_list: ε
        append(0, nullptr);
        return true;
    case 370:   // property_list , property
    case 385: { // class_const_list , class_const_decl
        // The member's own rule (372 or 387) has already looked for a comment, and one found there
        // is kept.
        ast::LangElement* member = Symbol(3, 3).Value.Node();
        // The comment before the first member is the list's; one written
        // after a comma belongs to the member that follows it.
        if (member && !PHPDocBlockHelper::GetPHPDoc(member))
            SetDoc(member);
        append(3, member);
        return true;
    }
    case 371: // property_list: property
    case 386: // class_const_list: class_const_decl
        append(1, Symbol(1, 1).Value.Node());
        return true;
    case 376: // property_hook_list attributes property_hook
        append(3, FinalizeAttributes(Symbol(3, 3).Value.Node(), NodeListOf(Symbol(2, 3).Value)));
        return true;

    case 324: { // variable_modifiers optional_type_without_static property_list ;
        // One node holds the whole statement: `public int $a, $b;` becomes a single list with the
        // shared modifiers and type and two members.
        ast::LangElement* list = factory_->DeclList(currentPosition_, ModifiersOf(Symbol(1, 4).Value),
                                                    Nodes(Symbol(3, 4).Value), Symbol(2, 4).Value.TypeReference());
        SetDoc(list);
        currentValue_.SetObject(list);
        return true;
    }
    case 325:   // method_modifiers T_CONST class_const_list ;
    case 326: { // method_modifiers T_CONST type_expr class_const_list ;
        // The constant list is the symbol before the semicolon in both forms, so it is read from n
        // - 1: slot 3 of 4 without a type, slot 4 of 5 with one.
        const int32_t n = rule == 325 ? 4 : 5;
        ast::TypeRef* type = rule == 325 ? nullptr : Symbol(3, 5).Value.TypeReference();
        ast::LangElement* list =
            factory_->DeclList(currentPosition_, ModifiersOf(Symbol(1, n).Value), Nodes(Symbol(n - 1, n).Value), type);
        SetDoc(list);
        currentValue_.SetObject(list);
        return true;
    }
    case 327: { // method_modifiers function returns_ref identifier backup_doc_comment ( parameter_list )
                // return_type backup_fn_flags method_body backup_fn_flags
        auto at = [this](int32_t k) { return Symbol(k, 12).Position; };
        // A value of 1 in slot 3 marks a method that returns by reference. The body in slot 11 is
        // null for a method ended by a semicolon.
        ast::LangElement* method =
            factory_->Method(currentPosition_, Symbol(3, 12).Value.Long() == 1, ModifiersOf(Symbol(1, 12).Value),
                             Symbol(9, 12).Value.TypeReference(), at(9), TextOf(Symbol(4, 12).Value), at(4), {},
                             Nodes(Symbol(7, 12).Value), CombineSpans(at(6), at(8)), {}, Symbol(11, 12).Value.Node());
        SetDoc(method);
        currentValue_.SetObject(method);
        return true;
    }
    case 328:        // enum_case
    case 329:        // hooked_property
    case 330:        // attributed_class_statement
    case 352:        // variable_modifiers: non_empty_member_modifiers
    case 355:        // method_modifiers: non_empty_member_modifiers
    case 356:        // non_empty_member_modifiers: member_modifier
    case 380:        // property_hook_modifiers: non_empty_member_modifiers
        return true; // $$ = $1, as the engine prepared it
    case 331:        // class_statement: attributes attributed_class_statement
        currentValue_.SetObject(FinalizeAttributes(Symbol(2, 2).Value.Node(), NodeListOf(Symbol(1, 2).Value)));
        return true;
    case 350: // method_body: ; (abstract and interface methods)
    case 377: // optional_property_hook_list: ε
    case 382: // property_hook_body: ;
        // No body is an empty value, while `{ }` goes through the next rules and gives a block
        // without statements. The two stay distinct in the tree.
        currentValue_ = SemanticValueType();
        return true;
    case 351:   // method_body: { inner_statement_list }
    case 383: { // property_hook_body: { inner_statement_list }
        // The span covers both braces, and `FinalizeBlock` uses it to merge the doc comments still
        // pending between them.
        ast::LangElement* body =
            FinalizeBlock(CombineSpans(Symbol(1, 3).Position, Symbol(3, 3).Position), NodeListOf(Symbol(2, 3).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(body);
        return true;
    }
    case 378: // optional_property_hook_list: { property_hook_list }
    case 384: // property_hook_body: => expr ;
        // For a `=>` hook the expression itself becomes the body; it is not wrapped in a block.
        currentValue_ = Symbol(2, 3).Value;
        return true;

    case 353: // variable_modifiers: T_VAR (public)
    case 354: // method_modifiers: ε
    case 379: // property_hook_modifiers: ε
        // This default applies when no modifier was written, or `var` was. A list such as `static`
        // alone comes through rule 356 and adds no public flag.
        setModifiers(Flag(PhpMemberAttributes::Public));
        return true;
    case 357: // non_empty_member_modifiers member_modifier
        setModifiers(AddModifier(Symbol(1, 2).Value.Long(), Symbol(2, 2).Value.Long(), Symbol(2, 2).Position));
        return true;
    case 358:   // T_PUBLIC
    case 359:   // T_PROTECTED
    case 360:   // T_PRIVATE
    case 361:   // T_PUBLIC_SET
    case 362:   // T_PROTECTED_SET
    case 363:   // T_PRIVATE_SET
    case 364:   // T_STATIC
    case 365:   // T_ABSTRACT
    case 366:   // T_FINAL
    case 367: { // T_READONLY
        // Indexed by rule number minus 358, so the order must follow the grammar: rule 364 gives
        // index 6, `Static`, and rule 367 gives index 9, `ReadOnly`.
        static constexpr PhpMemberAttributes memberModifiers[] = {
            PhpMemberAttributes::Public,    PhpMemberAttributes::Protected,    PhpMemberAttributes::Private,
            PhpMemberAttributes::PublicSet, PhpMemberAttributes::ProtectedSet, PhpMemberAttributes::PrivateSet,
            PhpMemberAttributes::Static,    PhpMemberAttributes::Abstract,     PhpMemberAttributes::Final,
            PhpMemberAttributes::ReadOnly};
        setModifiers(Flag(memberModifiers[rule - 358]));
        return true;
    }

    case 372: { // property: variable_init_optional backup_doc_comment
        // Name and optional initializer arrive as one value, because the variable was reduced
        // before it was known to be a property.
        VariableNameValue variable = VariableNameValueOf(Symbol(1, 2).Value);
        ast::LangElement* field = factory_->FieldDecl(currentPosition_, variable.Name().Name(), variable.Initializer());
        SetMemberDoc(field);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(field);
        return true;
    }
    case 373: { // hooked_property: variable_modifiers optional_type_without_static variable_init_optional
                // backup_doc_comment { property_hook_list }
        VariableNameValue variable = VariableNameValueOf(Symbol(3, 7).Value);
        ast::LangElement* property = factory_->PropertyDecl(currentPosition_, ModifiersOf(Symbol(1, 7).Value),
                                                            Symbol(2, 7).Value.TypeReference(), variable.Name(),
                                                            Nodes(Symbol(6, 7).Value), variable.Initializer());
        SetDoc(property);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(property);
        return true;
    }
    case 381: { // property_hook: property_hook_modifiers returns_ref T_STRING backup_doc_comment
                // optional_parameter_list backup_fn_flags property_hook_body backup_fn_flags
        // Only a written parameter list, parentheses included, has a position.
        Span parametersSpan = Symbol(5, 8).Position;
        // Unset for a hook written without parentheses, such as `set { }`. A written list sets it
        // even when it holds no parameters.
        std::optional<NodeList> parameters;
        if (parametersSpan.IsValid() && Symbol(5, 8).HasPosition)
            parameters = Nodes(Symbol(5, 8).Value);
        ast::LangElement* hook =
            factory_->PropertyHook(currentPosition_, Symbol(2, 8).Value.Long() == 1, ModifiersOf(Symbol(1, 8).Value),
                                   NameOf(Symbol(3, 8).Value.String()), Symbol(3, 8).Position, parameters,
                                   parametersSpan, Symbol(7, 8).Value.Node());
        SetDoc(hook);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(hook);
        return true;
    }
    case 387:   // class_const_decl: identifier = expr backup_doc_comment
    case 388: { // const_decl: T_STRING = expr backup_doc_comment
        std::u16string_view name = TextOf(Symbol(1, 4).Value);
        Span nameSpan = Symbol(1, 4).Position;
        ast::LangElement* value = Symbol(3, 4).Value.Node();
        // Both rules have the same four symbols, and only the factory call differs: class
        // constants and global constants become different nodes.
        ast::LangElement* constant = rule == 387
                                         ? factory_->ClassConstDecl(currentPosition_, name, nameSpan, value)
                                         : factory_->GlobalConstDecl(currentPosition_, false, name, nameSpan, value);
        SetMemberDoc(constant);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(constant);
        return true;
    }
    default:
        return false;
    }
}

bool Parser::DoTraitUseAction(int32_t rule) {
    auto methodOf = [](const SemanticValueType& value) { return value.Get<ast::TraitsUse::TraitMethodRef>(); };
    auto typesOf = [this](const SemanticValueType& value) {
        std::vector<ast::TypeRef*>* list = TypeRefListOf(value);
        // An absent list becomes an empty one, so the trait rules need no null test.
        return list ? TypeRefList(*list) : TypeRefList();
    };
    switch (rule) {
    case 332: { // class_statement: T_USE name_list trait_adaptations
        // The adaptations are null after `use T;` but an empty block after `use T { }`, as rules
        // 335 and 336 leave them.
        ast::LangElement* use =
            factory_->TraitUse(currentPosition_, typesOf(Symbol(2, 3).Value), Symbol(3, 3).Value.Node());
        SetDoc(use);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(use);
        return true;
    }
    case 335: // trait_adaptations: ;
        currentValue_ = SemanticValueType();
        return true;
    case 336: // { }
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(factory_->TraitAdaptationBlock(currentPosition_, {}));
        return true;
    case 337: { // { trait_adaptation_list }
        ast::LangElement* block = factory_->TraitAdaptationBlock(currentPosition_, Nodes(Symbol(2, 3).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(block);
        return true;
    }
    case 338:   // trait_adaptation_list: trait_adaptation
    case 339: { // trait_adaptation_list trait_adaptation
        std::vector<ast::LangElement*>* list = rule == 339 ? NodeListOf(Symbol(1, 2).Value) : nullptr;
        if (!list)
            list = NewNodeList();
        if (ast::LangElement* adaptation = Symbol(rule == 339 ? 2 : 1, rule == 339 ? 2 : 1).Value.Node())
            list->push_back(adaptation);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(list);
        return true;
    }
    case 340: // trait_precedence
    case 341: // trait_alias
    case 348: // trait_method_reference: absolute_trait_method_reference
        // The engine has already set the value to the single symbol, so claiming the rule is
        // enough.
        return true;
    case 342: { // absolute_trait_method_reference T_INSTEADOF name_list ;
        ast::TraitsUse::TraitMethodRef* method = methodOf(Symbol(1, 4).Value);
        // In `A::f insteadof B, C` the method is `A::f` and the list holds B and C. The method is
        // passed dereferenced, so a null pointer is replaced by an empty reference; the alias
        // rules below hand over the pointer itself.
        ast::LangElement* precedence = factory_->TraitAdaptationPrecedence(
            currentPosition_, method ? *method : ast::TraitsUse::TraitMethodRef{}, typesOf(Symbol(3, 4).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(precedence);
        return true;
    }
    case 343:   // trait_method_reference T_AS T_STRING ;
    case 344: { // trait_method_reference T_AS reserved_non_modifiers ;
        NameRef newName(Symbol(3, 4).Position, TextOf(Symbol(3, 4).Value));
        // A plain rename such as `f as g` passes `nullopt` for the modifiers, so it stays distinct
        // from an alias that also sets the visibility.
        ast::LangElement* alias =
            factory_->TraitAdaptationAlias(currentPosition_, methodOf(Symbol(1, 4).Value), newName, std::nullopt);
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(alias);
        return true;
    }
    case 345: { // trait_method_reference T_AS member_modifier identifier ;
        // `f as protected g` gives both parts, so the name is in slot 4 and the modifier in slot
        // 3.
        NameRef newName(Symbol(4, 5).Position, TextOf(Symbol(4, 5).Value));
        ast::LangElement* alias = factory_->TraitAdaptationAlias(currentPosition_, methodOf(Symbol(1, 5).Value),
                                                                 newName, ModifiersOf(Symbol(3, 5).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(alias);
        return true;
    }
    case 346: { // trait_method_reference T_AS member_modifier ;: only the visibility changes
        // The invalid name marks that no new name was written.
        ast::LangElement* alias = factory_->TraitAdaptationAlias(currentPosition_, methodOf(Symbol(1, 4).Value),
                                                                 NameRef::Invalid(), ModifiersOf(Symbol(3, 4).Value));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(alias);
        return true;
    }
    case 347: { // trait_method_reference: identifier
        // A bare method name carries no trait; the null type sets it apart from the `T::f` form of
        // rule 349.
        ast::TraitsUse::TraitMethodRef* method =
            NewTraitMethodRef(nullptr, NameRef(Symbol(1, 1).Position, TextOf(Symbol(1, 1).Value)));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(method);
        return true;
    }
    case 349: { // absolute_trait_method_reference: name T_DOUBLE_COLON identifier
        const auto* name = Symbol(1, 3).Value.Get<const QualifiedNameRef>();
        ast::TypeRef* trait = name ? CreateTypeRef(*name, false) : nullptr;
        ast::TraitsUse::TraitMethodRef* method =
            NewTraitMethodRef(trait, NameRef(Symbol(3, 3).Position, TextOf(Symbol(3, 3).Value)));
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(method);
        return true;
    }
    default:
        return false;
    }
}

void Parser::ResetClassState() {
    // A parse that stopped inside a class body leaves its contexts behind. They must go before the
    // next parse, or its first `self` could resolve to a class from the last one. Lists and method
    // references handed out earlier must no longer be used after this call.
    classContexts_.clear();
    typeRefLists_.Reset();
    traitMethodRefs_.clear();
}

} // namespace quorvale::php::syntax
