// The operations through which the parser creates every node of a syntax tree.
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/IDocBlockFactory.h"
#include "syntax/Name.h"
#include "syntax/NameRef.h"
#include "syntax/NamingContext.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/QualifiedName.h"
#include "syntax/QualifiedNameRef.h"
#include "syntax/Tokens.h"
#include "syntax/TranslatedQualifiedName.h"
#include "syntax/VariableName.h"
#include "syntax/VariableNameRef.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Operations.h"
#include "syntax/ast/PseudoConstUseTypes.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/HereDocTokenValue.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvale::php::syntax {

/// A sequence of nodes handed to a creator; the creator copies what it keeps.
using NodeList = std::span<ast::LangElement* const>;
using TypeRefList = std::span<ast::TypeRef* const>;

/// Nodes are `ast::LangElement` and positions `Span`. The order of the
/// operations is part of the interface: derived factories and tests rely on
/// it. Lists built from source with a trailing comma keep the marker (a null
/// node, or an argument without expression) as their last element.
class INodesFactory : public ::quorvale::php::ast::docblock::IDocBlockFactory<PHPDocBlock> {
public:
    // Overriding works only because the base factory's destructor is virtual too. Deleting a
    // factory through a pointer to this class therefore runs the concrete factory's destructor and
    // releases whatever it owns.
    ~INodesFactory() override = default;

    // Declarations and statements.
    virtual ast::LangElement* GlobalCode(Span span, NodeList statements, NamingContext* context) = 0; // 1
    // Covers `namespace A { }` and, with an empty optional, the unnamed `namespace { }`. Do not
    // keep the address of `name`: a caller that passes a plain QualifiedName binds the reference
    // to a temporary that dies when the call returns.
    virtual ast::LangElement* Namespace(Span span, const std::optional<QualifiedName>& name, Span nameSpan,
                                        ast::LangElement* body, NamingContext* context) = 0; // 2
    // Chosen by having one argument fewer, for a namespace whose body is not at hand, as in
    // `namespace A;`. A derived class that overrides only one of the two overloads hides the other
    // from callers that use the derived type, which holds for each overloaded name below.
    virtual ast::LangElement* Namespace(Span span, const std::optional<QualifiedName>& name, Span nameSpan,
                                        NamingContext* context) = 0;                                      // 3
    virtual ast::LangElement* Declare(Span span, NodeList declarations, ast::LangElement* statement) = 0; // 4
    virtual ast::LangElement* Use(Span span, std::span<ast::UseBase* const> uses, AliasKind kind) = 0;    // 5
    // The two neighbouring flags have the same type, so swapping them still compiles. For
    // `function f($a,) {}` the parameter list has two elements, the second null, so loops must
    // test an element before using it and counts must leave the marker out.
    virtual ast::LangElement* Function(Span span, bool conditional, bool byReference, PhpMemberAttributes attributes,
                                       ast::TypeRef* returnType, Name name, Span nameSpan, NodeList typeParameters,
                                       NodeList formalParameters, Span parametersSpan,
                                       ast::LangElement* body) = 0; // 6
    virtual ast::LangElement* Lambda(Span span, Span headingSpan, bool byReference, ast::TypeRef* returnType,
                                     NodeList formalParameters, Span parametersSpan, NodeList lexicalVariables,
                                     ast::LangElement* body) = 0; // 7
    virtual ast::LangElement* ArrowFunc(Span span, Span headingSpan, bool byReference, ast::TypeRef* returnType,
                                        NodeList formalParameters, Span parametersSpan,
                                        ast::LangElement* expression) = 0; // 8
    virtual ast::LangElement* PropertyDecl(Span span, PhpMemberAttributes attributes, ast::TypeRef* type,
                                           const VariableNameRef& name, NodeList hooks,
                                           ast::LangElement* initialValue) = 0; // 9
    // An absent parameter list and an empty one are different inputs: `set { }` writes no list at
    // all. Test the optional before reading its span.
    virtual ast::LangElement* PropertyHook(Span span, bool byReference, PhpMemberAttributes attributes, Name name,
                                           Span nameSpan, std::optional<NodeList> formalParameters, Span parametersSpan,
                                           ast::LangElement* body) = 0; // 10
    // `flags` holds eight bits, so a mask of 0x100 would arrive as 0. `hooks` is optional here,
    // whereas PropertyDecl takes a plain list and cannot tell absent hooks from an empty hook
    // block.
    virtual ast::LangElement* Parameter(Span span, const VariableNameRef& name, ast::TypeRef* type, uint8_t flags,
                                        ast::Expression* initialValue, PhpMemberAttributes attributes,
                                        std::optional<NodeList> hooks) = 0; // 11
    virtual ast::LangElement* Type(Span span, Span headingSpan, bool conditional, PhpMemberAttributes attributes,
                                   Name name, Span nameSpan, NodeList typeParameters, ast::TypeRef* baseClass,
                                   TypeRefList implements, NodeList members, Span bodySpan) = 0; // 12
    virtual ast::LangElement* Method(Span span, bool byReference, PhpMemberAttributes attributes,
                                     ast::TypeRef* returnType, Span returnTypeSpan, std::u16string_view name,
                                     Span nameSpan, NodeList typeParameters, NodeList formalParameters,
                                     Span parametersSpan, std::span<const ast::ActualParam> baseCtorParams,
                                     ast::LangElement* body) = 0;                                             // 13
    virtual ast::LangElement* TraitUse(Span span, TypeRefList traits, ast::LangElement* adaptationBlock) = 0; // 14
    // This rule takes its method reference by value, while the alias below takes a pointer. The
    // trait method after `insteadof` and the excluded traits arrive already resolved into these
    // separate arguments.
    virtual ast::LangElement* TraitAdaptationPrecedence(Span span, ast::TraitsUse::TraitMethodRef method,
                                                        TypeRefList excluded) = 0; // 15
    // PHP allows `f as protected;`, which gives no new name, and `f as g;`, which gives no
    // modifier. The missing modifier is an empty optional, but `newName` is a reference and cannot
    // be null, so its absence has to be read from the NameRef itself.
    virtual ast::LangElement* TraitAdaptationAlias(Span span, ast::TraitsUse::TraitMethodRef* method,
                                                   const NameRef& newName,
                                                   std::optional<PhpMemberAttributes> newAttributes) = 0; // 16
    virtual ast::LangElement* Global(Span span, NodeList variables) = 0;                                  // 17
    // Modifiers and the type are passed once for the whole list, because the single declarations
    // have no parameter for them. `public int $a, $b;` takes two FieldDecl calls, whose results
    // then go into one call here with the attributes and the type.
    virtual ast::LangElement* DeclList(Span span, PhpMemberAttributes attributes, NodeList declarations,
                                       ast::TypeRef* type) = 0;                                            // 18
    virtual ast::LangElement* FieldDecl(Span span, VariableName name, ast::LangElement* initialValue) = 0; // 19
    virtual ast::LangElement* ClassConstDecl(Span span, std::u16string_view name, Span nameSpan,
                                             ast::LangElement* value) = 0; // 20
    virtual ast::LangElement* GlobalConstDecl(Span span, bool conditional, std::u16string_view name, Span nameSpan,
                                              ast::LangElement* value) = 0; // 21
    // A plain `case A;` has no value expression, while a backed `case A = 1;` has one, so `value`
    // needs a null test before use.
    virtual ast::LangElement* EnumCase(Span span, std::u16string_view name, Span nameSpan,
                                       ast::LangElement* value) = 0;                               // 22
    virtual ast::LangElement* Block(Span span, NodeList statements) = 0;                           // 23
    virtual ast::LangElement* TraitAdaptationBlock(Span span, NodeList adaptations) = 0;           // 24
    // PHP's alternative syntax ends a block with a keyword such as `endif` or `endwhile` instead
    // of a brace. The closing token records which one, since the statements alone do not show it.
    virtual ast::LangElement* ColonBlock(Span span, NodeList statements, Tokens closingToken) = 0; // 25
    virtual ast::LangElement* SimpleBlock(Span span, NodeList statements) = 0;                     // 26
    virtual ast::LangElement* Echo(Span span, NodeList arguments) = 0;                             // 27
    virtual ast::LangElement* Unset(Span span, NodeList variables) = 0;                            // 28
    // The view owns no characters. Token text is a view of the source, so a node that stores the
    // view instead of a copy must not outlive that buffer. The same goes for the other string
    // views in this interface.
    virtual ast::LangElement* InlineHtml(Span span, std::u16string_view text) = 0;                 // 29
    virtual ast::LangElement* TryCatch(Span span, ast::LangElement* body, NodeList catches,
                                       ast::LangElement* finallyItem) = 0; // 30
    // One type reference stands for all the caught classes. For `catch (A | B $e)` the two
    // references are first joined through the TypeReference overload that takes a list, and the
    // result is passed here.
    virtual ast::LangElement* Catch(Span span, ast::TypeRef* types, ast::LangElement* variable,
                                    ast::LangElement* block) = 0;                                              // 31
    virtual ast::LangElement* Finally(Span span, ast::LangElement* block) = 0;                                 // 32
    virtual ast::LangElement* Throw(Span span, ast::LangElement* expression) = 0;                              // 33
    virtual ast::LangElement* HaltCompiler(Span span) = 0;                                                     // 34
    virtual ast::LangElement* ExpressionStmt(Span span, ast::LangElement* expression) = 0;                     // 35
    // For `static $a = 1, $b;` StaticVarDecl runs twice, the second time without an initial value,
    // and this call then groups the two results.
    virtual ast::LangElement* Static(Span span, NodeList variables) = 0;                                       // 36
    virtual ast::LangElement* StaticVarDecl(Span span, VariableName name, ast::LangElement* initialValue) = 0; // 37
    virtual ast::LangElement* EmptyStmt(Span span) = 0;                                                        // 38
    // The body comes before the condition, as in the source, while While takes them the other way
    // round. Both are plain node pointers, so the compiler does not catch a swap. The two trailing
    // spans can be swapped just as silently.
    virtual ast::LangElement* Do(Span span, ast::LangElement* body, ast::LangElement* condition, Span conditionSpan,
                                 Span whileSpan) = 0; // 39
    virtual ast::LangElement* While(Span span, ast::LangElement* condition, Span conditionSpan,
                                    ast::LangElement* body) = 0; // 40
    // The three lists have one type and are told apart by position only. In `for (;;)` all three
    // are empty, and PHP treats an empty condition as true, so an empty list must not be read as a
    // false condition.
    virtual ast::LangElement* For(Span span, NodeList initial, NodeList condition, NodeList step, Span headerSpan,
                                  ast::LangElement* body) = 0; // 41
    // The key precedes the value although it is the optional part: `foreach ($a as $v)` has only a
    // value. Both come from ForeachVariable, which records whether the target is taken by
    // reference.
    virtual ast::LangElement* Foreach(Span span, ast::LangElement* enumeree, ast::ForeachVar* key,
                                      ast::ForeachVar* value, ast::LangElement* body) = 0; // 42
    // The one creator without a position argument, so a factory has to take the position from the
    // statements it receives. No operation here returns a ConditionalStmt either: the caller
    // builds it first.
    virtual ast::LangElement* If(ast::ConditionalStmt* first) = 0;                         // 43
    virtual ast::LangElement* Switch(Span span, ast::LangElement* value, Span valueSpan, NodeList items,
                                     Tokens closingToken, Span closingTokenSpan) = 0;                       // 44
    // There is no separate operation for `default:`, which has no value to compare with. Code that
    // reads `value` must allow for that.
    virtual ast::LangElement* Case(Span span, ast::LangElement* value, ast::LangElement* block) = 0;        // 45
    virtual ast::LangElement* Jump(Span span, ast::JumpStmt::Types kind, ast::LangElement* expression) = 0; // 46
    // In `yield 5` the 5 is the value, not the key, even though the key is the earlier argument. A
    // bare `yield` has neither.
    virtual ast::LangElement* Yield(Span span, ast::LangElement* key, ast::LangElement* value) = 0;         // 47
    virtual ast::LangElement* YieldFrom(Span span, ast::LangElement* expression) = 0;                       // 48
    virtual ast::LangElement* Label(Span span, std::u16string_view name, Span nameSpan) = 0;                // 49
    virtual ast::LangElement* Goto(Span span, std::u16string_view label, Span labelSpan) = 0;               // 50

    // Expressions, calls, literals and type references.
    virtual ast::LangElement* EncapsedExpression(Span span, ast::LangElement* expression,
                                                 Tokens openDelimiter) = 0; // 51
    virtual ast::LangElement* StringEncapsedExpression(Span span, ast::LangElement* expression,
                                                       Tokens openDelimiter) = 0; // 52
    // The heredoc value is only borrowed. The lexer's provider shares its ownership and puts a
    // bare pointer in the token's value cell, so a node that keeps the address depends on that
    // owner staying alive.
    virtual ast::LangElement* HeredocExpression(Span span, ast::LangElement* expression, Tokens quote,
                                                const HereDocTokenValue& heredoc) = 0; // 53
    virtual ast::LangElement* Exit(Span span, ast::LangElement* status) = 0;           // 54
    virtual ast::LangElement* Eval(Span span, ast::LangElement* code) = 0;             // 55
    virtual ast::LangElement* Empty(Span span, ast::LangElement* expression) = 0;      // 56
    virtual ast::LangElement* Isset(Span span, NodeList variables) = 0;                // 57
    virtual ast::LangElement* Inclusion(Span span, bool conditional, ast::IncludingEx::InclusionTypes kind,
                                        ast::LangElement* target) = 0; // 58
    // `sourceText` keeps the spelling that the value loses: `0x10` and `16` give the same number
    // but different texts.
    virtual ast::LangElement* Literal(Span span, const ast::LiteralValue& value,
                                      std::u16string_view sourceText) = 0;                           // 59
    // Pass exactly an int64_t. A plain int converts equally well to int64_t and to double, so
    // `Literal(span, 5, text)` is ambiguous and does not compile.
    virtual ast::LangElement* Literal(Span span, int64_t value, std::u16string_view sourceText) = 0; // 60
    // The text need not contain a point or an exponent: PHP reads an integer literal too large for
    // its integer type as a float. The chosen overload gives the type, not the spelling.
    virtual ast::LangElement* Literal(Span span, double value, std::u16string_view sourceText) = 0;  // 61
    // The operator arrives as a lexer token, whereas UnaryOperation and Assignment take an
    // `ast::Operations` value. Mapping the token to an operation is thus left to the factory here,
    // but is done by the caller for the other two.
    virtual ast::LangElement* BinaryOperation(Span span, Tokens operation, ast::LangElement* left,
                                              ast::LangElement* right) = 0;                                        // 62
    virtual ast::LangElement* UnaryOperation(Span span, ast::Operations operation, ast::LangElement* operand) = 0; // 63
    // Four forms come from two flags: `$i++` is true, true; `++$i` is true, false; `$i--` is
    // false, true; `--$i` is false, false. Swapping the flags would turn `++$i` into `$i--`.
    virtual ast::LangElement* IncrementDecrement(Span span, ast::LangElement* variable, bool increment,
                                                 bool postfix) = 0; // 64
    // The short form `$a ?: $b` has no middle operand, so `whenTrue` may have no node while the
    // other two do.
    virtual ast::LangElement* ConditionalEx(Span span, ast::LangElement* condition, ast::LangElement* whenTrue,
                                            ast::LangElement* whenFalse) = 0; // 65
    virtual ast::LangElement* Concat(Span span, NodeList parts) = 0;          // 66
    virtual ast::LangElement* Assignment(Span span, ast::LangElement* target, ast::LangElement* value,
                                         ast::Operations operation) = 0; // 67
    virtual ast::LangElement* Variable(Span span, VariableName name, ast::LangElement* object,
                                       bool hasDollar) = 0;                                                        // 68
    virtual ast::LangElement* Variable(Span span, ast::TypeRef* type, VariableName name) = 0;                      // 69
    // This overload and the next differ only in the static type of the second argument: a TypeRef
    // pointer selects the static member form, a LangElement pointer the variable or instance form.
    virtual ast::LangElement* Variable(Span span, ast::LangElement* nameExpression, ast::LangElement* object) = 0; // 70
    virtual ast::LangElement* Variable(Span span, ast::TypeRef* type, ast::LangElement* nameExpression) = 0;       // 71
    virtual ast::ForeachVar* ForeachVariable(Span span, ast::LangElement* target, bool byReference) = 0;           // 72
    virtual ast::TypeRef* TypeReference(Span span, const QualifiedName& className) = 0;                            // 73
    virtual ast::TypeRef* AliasedTypeReference(Span span, const QualifiedName& name, ast::TypeRef* original) = 0;  // 74
    virtual ast::TypeRef* PrimitiveTypeReference(Span span, ast::PrimitiveTypeRef::PrimitiveType type) = 0;        // 75
    virtual ast::TypeRef* ReservedTypeReference(Span span, ast::ReservedTypeRef::ReservedType type) = 0;           // 76
    virtual ast::TypeRef* NullableTypeReference(Span span, ast::LangElement* target) = 0;                          // 77
    virtual ast::TypeRef* TypeReference(Span span, ast::LangElement* expression) = 0;                              // 78
    // Takes the same arguments as IntersectionTypeReference, so only the method name separates
    // `A|B` from `A&B`. For `(A&B)|null` the intersection is created first and then passed as one
    // element of this list.
    virtual ast::TypeRef* TypeReference(Span span, TypeRefList types) = 0;                                         // 79
    virtual ast::TypeRef* IntersectionTypeReference(Span span, TypeRefList types) = 0;                             // 80
    // Mirrors Type without the name and its span, but returns a type reference so that the result
    // can be handed to New. For `new class(1) extends B {}` this call comes first, and the
    // argument 1 goes to New, not here.
    virtual ast::TypeRef* AnonymousTypeReference(Span span, Span headingSpan, bool conditional,
                                                 PhpMemberAttributes attributes, NodeList typeParameters,
                                                 ast::TypeRef* baseClass, TypeRefList implements, NodeList members,
                                                 Span bodySpan) = 0;                                              // 81
    virtual ast::LangElement* PseudoConstUse(Span span, ast::PseudoConstUseTypes kind) = 0;                       // 82
    virtual ast::LangElement* ConstUse(Span span, const TranslatedQualifiedName& name) = 0;                       // 83
    virtual ast::LangElement* ClassConstUse(Span span, ast::TypeRef* type, Name name, Span nameSpan) = 0;         // 84
    virtual ast::LangElement* ClassConstUse(Span span, ast::TypeRef* type, ast::LangElement* nameExpression) = 0; // 85
    // The four overloads cover a known or computed name, called on an object or on a type. This
    // one and the one with a Name are told apart by their argument count.
    virtual ast::LangElement* Call(Span span, const TranslatedQualifiedName& name, const ast::CallSignature& signature,
                                   ast::LangElement* object) = 0; // 86
    // Differs from the last overload only in the type of the final pointer. A literal nullptr
    // there is ambiguous, so a call without an object must pass a null typed as LangElement*.
    virtual ast::LangElement* Call(Span span, ast::LangElement* nameExpression, const ast::CallSignature& signature,
                                   ast::LangElement* object) = 0; // 87
    virtual ast::LangElement* Call(Span span, Name name, Span nameSpan, const ast::CallSignature& signature,
                                   ast::TypeRef* type) = 0; // 88
    virtual ast::LangElement* Call(Span span, ast::LangElement* nameExpression, const ast::CallSignature& signature,
                                   ast::TypeRef* type) = 0;                              // 89
    // The operand has no parameter of its own: it is inside the signature, and a factory has to
    // fetch it from there.
    virtual ast::LangElement* Clone(Span span, const ast::CallSignature& signature) = 0; // 90
    // Returned by value, so the caller can gather arguments in contiguous storage and pass them on
    // as a span. `name` is set for a named argument such as `f(x: 1)`. As with Parameter, flags
    // above 255 do not fit.
    virtual ast::ActualParam ActualParameter(Span span, ast::LangElement* expression, uint8_t flags,
                                             std::optional<VariableNameRef> name) = 0;                      // 91
    virtual ast::LangElement* NewArray(Span span, std::span<const ast::ArrayItem> items, bool keyword) = 0; // 92
    // Creates the access `$a[0]`, not an entry of an array literal; entries come from the three
    // operations below, which return `ast::ArrayItem` values. In `$a[] = 1` there is no index.
    virtual ast::LangElement* ArrayItem(Span span, bool braces, ast::LangElement* array,
                                        ast::LangElement* index) = 0;                                      // 93
    virtual ast::ArrayItem ArrayItemValue(Span span, ast::LangElement* key, ast::LangElement* value) = 0;  // 94
    virtual ast::ArrayItem ArrayItemRef(Span span, ast::LangElement* key, ast::LangElement* variable) = 0; // 95
    virtual ast::ArrayItem ArrayItemSpread(Span span, ast::LangElement* expression) = 0;                   // 96
    // The optional separates `new A`, without parentheses, from `new A()`, with an empty list. In
    // `new A(1,)` the span has two elements, the last without an expression, so its size is not
    // the argument count.
    virtual ast::LangElement* New(Span span, ast::TypeRef* type,
                                  std::optional<std::span<const ast::ActualParam>> arguments,
                                  Span argumentsSpan) = 0;                                                       // 97
    virtual ast::LangElement* InstanceOf(Span span, ast::LangElement* expression, ast::TypeRef* type) = 0;       // 98
    virtual ast::LangElement* List(Span span, std::span<const ast::ArrayItem> items, bool keyword) = 0;          // 99
    virtual ast::LangElement* Shell(Span span, ast::LangElement* command) = 0;                                   // 100
    virtual ast::LangElement* Match(Span span, ast::LangElement* value, NodeList arms) = 0;                      // 101
    // A `default` arm has no conditions. In `1, 2, => $x` the list has three elements, the last
    // null, so do not take the last element for a condition.
    virtual ast::LangElement* MatchArm(Span span, NodeList conditions, ast::LangElement* body) = 0;              // 102
    virtual ast::LangElement* Attribute(Span span, ast::TypeRef* type, const ast::CallSignature& signature) = 0; // 103
    virtual ast::LangElement* AttributeGroup(Span span, std::optional<NodeList> attributes) = 0;                 // 104
    // The block is passed as a bare pointer. When the lexer's provider works with a factory, that
    // factory owns the blocks; otherwise the provider does. A node that keeps the pointer must not
    // outlive that owner.
    virtual ast::LangElement* PHPDoc(Span span, PHPDocBlock* block) = 0;                                         // 105
};

} // namespace quorvale::php::syntax
