// The default node factory: the syntax model's own node classes.
#pragma once

#include "parser/INodesFactory.h"
#include "syntax/IErrorSink.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/NodeCast.h"

#include <cstdint>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace quorvale::php::syntax {

class CodeSourceUnit;

/// Creates every node in the arena of its source unit and keeps nothing
/// between calls. Derived factories may override exactly the virtual
/// creators; the rest are final here.
class BasicNodesFactory : public INodesFactory {
public:
    /// A missing unit is an argument-null error naming "sourceUnit".
    explicit BasicNodesFactory(CodeSourceUnit* sourceUnit);
    /// Nodes made in `arena` instead of the unit's (a snippet parsed into a
    /// tree that owns another arena).
    BasicNodesFactory(CodeSourceUnit* sourceUnit, ast::NodeArena& arena);

    CodeSourceUnit* SourceUnit() const noexcept { return sourceUnit_; }
    ast::NodeArena& Arena() const noexcept { return *arena_; }
    /// Where the creators' checks report; none here.
    virtual IErrorSink<Span>* CheckingErrorSink() const { return nullptr; }

    ast::LangElement* GlobalCode(Span span, NodeList statements, NamingContext* context) override;
    ast::LangElement* Namespace(Span span, const std::optional<QualifiedName>& name, Span nameSpan,
                                ast::LangElement* body, NamingContext* context) final;
    ast::LangElement* Namespace(Span span, const std::optional<QualifiedName>& name, Span nameSpan,
                                NamingContext* context) final;
    ast::LangElement* Declare(Span span, NodeList declarations, ast::LangElement* statement) override;
    ast::LangElement* Use(Span span, std::span<ast::UseBase* const> uses, AliasKind kind) final;
    ast::LangElement* Function(Span span, bool conditional, bool byReference, PhpMemberAttributes attributes,
                               ast::TypeRef* returnType, Name name, Span nameSpan, NodeList typeParameters,
                               NodeList formalParameters, Span parametersSpan, ast::LangElement* body) override;
    ast::LangElement* Lambda(Span span, Span headingSpan, bool byReference, ast::TypeRef* returnType,
                             NodeList formalParameters, Span parametersSpan, NodeList lexicalVariables,
                             ast::LangElement* body) override;
    ast::LangElement* ArrowFunc(Span span, Span headingSpan, bool byReference, ast::TypeRef* returnType,
                                NodeList formalParameters, Span parametersSpan, ast::LangElement* expression) override;
    ast::LangElement* PropertyDecl(Span span, PhpMemberAttributes attributes, ast::TypeRef* type,
                                   const VariableNameRef& name, NodeList hooks, ast::LangElement* initialValue) final;
    ast::LangElement* PropertyHook(Span span, bool byReference, PhpMemberAttributes attributes, Name name,
                                   Span nameSpan, std::optional<NodeList> formalParameters, Span parametersSpan,
                                   ast::LangElement* body) final;
    ast::LangElement* Parameter(Span span, const VariableNameRef& name, ast::TypeRef* type, uint8_t flags,
                                ast::Expression* initialValue, PhpMemberAttributes attributes,
                                std::optional<NodeList> hooks) final;
    ast::LangElement* Type(Span span, Span headingSpan, bool conditional, PhpMemberAttributes attributes, Name name,
                           Span nameSpan, NodeList typeParameters, ast::TypeRef* baseClass, TypeRefList implements,
                           NodeList members, Span bodySpan) override;
    ast::LangElement* Method(Span span, bool byReference, PhpMemberAttributes attributes, ast::TypeRef* returnType,
                             Span returnTypeSpan, std::u16string_view name, Span nameSpan, NodeList typeParameters,
                             NodeList formalParameters, Span parametersSpan,
                             std::span<const ast::ActualParam> baseCtorParams, ast::LangElement* body) override;
    ast::LangElement* TraitUse(Span span, TypeRefList traits, ast::LangElement* adaptationBlock) final;
    ast::LangElement* TraitAdaptationPrecedence(Span span, ast::TraitsUse::TraitMethodRef method,
                                                TypeRefList excluded) final;
    ast::LangElement* TraitAdaptationAlias(Span span, ast::TraitsUse::TraitMethodRef* method, const NameRef& newName,
                                           std::optional<PhpMemberAttributes> newAttributes) final;
    ast::LangElement* Global(Span span, NodeList variables) final;
    ast::LangElement* DeclList(Span span, PhpMemberAttributes attributes, NodeList declarations,
                               ast::TypeRef* type) override;
    ast::LangElement* FieldDecl(Span span, VariableName name, ast::LangElement* initialValue) final;
    ast::LangElement* ClassConstDecl(Span span, std::u16string_view name, Span nameSpan, ast::LangElement* value) final;
    ast::LangElement* GlobalConstDecl(Span span, bool conditional, std::u16string_view name, Span nameSpan,
                                      ast::LangElement* value) final;
    ast::LangElement* EnumCase(Span span, std::u16string_view name, Span nameSpan, ast::LangElement* value) final;
    ast::LangElement* Block(Span span, NodeList statements) final;
    ast::LangElement* TraitAdaptationBlock(Span span, NodeList adaptations) final;
    ast::LangElement* ColonBlock(Span span, NodeList statements, Tokens closingToken) final;
    ast::LangElement* SimpleBlock(Span span, NodeList statements) final;
    ast::LangElement* Echo(Span span, NodeList arguments) final;
    ast::LangElement* Unset(Span span, NodeList variables) final;
    ast::LangElement* InlineHtml(Span span, std::u16string_view text) final;
    ast::LangElement* TryCatch(Span span, ast::LangElement* body, NodeList catches,
                               ast::LangElement* finallyItem) final;
    ast::LangElement* Catch(Span span, ast::TypeRef* types, ast::LangElement* variable, ast::LangElement* block) final;
    ast::LangElement* Finally(Span span, ast::LangElement* block) final;
    ast::LangElement* Throw(Span span, ast::LangElement* expression) final;
    ast::LangElement* HaltCompiler(Span span) final;
    ast::LangElement* ExpressionStmt(Span span, ast::LangElement* expression) final;
    ast::LangElement* Static(Span span, NodeList variables) final;
    ast::LangElement* StaticVarDecl(Span span, VariableName name, ast::LangElement* initialValue) final;
    ast::LangElement* EmptyStmt(Span span) final;
    ast::LangElement* Do(Span span, ast::LangElement* body, ast::LangElement* condition, Span conditionSpan,
                         Span whileSpan) final;
    ast::LangElement* While(Span span, ast::LangElement* condition, Span conditionSpan, ast::LangElement* body) final;
    ast::LangElement* For(Span span, NodeList initial, NodeList condition, NodeList step, Span headerSpan,
                          ast::LangElement* body) final;
    ast::LangElement* Foreach(Span span, ast::LangElement* enumeree, ast::ForeachVar* key, ast::ForeachVar* value,
                              ast::LangElement* body) override;
    ast::LangElement* If(ast::ConditionalStmt* first) final;
    ast::LangElement* Switch(Span span, ast::LangElement* value, Span valueSpan, NodeList items, Tokens closingToken,
                             Span closingTokenSpan) final;
    ast::LangElement* Case(Span span, ast::LangElement* value, ast::LangElement* block) final;
    ast::LangElement* Jump(Span span, ast::JumpStmt::Types kind, ast::LangElement* expression) final;
    ast::LangElement* Yield(Span span, ast::LangElement* key, ast::LangElement* value) final;
    ast::LangElement* YieldFrom(Span span, ast::LangElement* expression) final;
    ast::LangElement* Label(Span span, std::u16string_view name, Span nameSpan) final;
    ast::LangElement* Goto(Span span, std::u16string_view label, Span labelSpan) final;

    ast::LangElement* EncapsedExpression(Span span, ast::LangElement* expression, Tokens openDelimiter) override;
    ast::LangElement* StringEncapsedExpression(Span span, ast::LangElement* expression, Tokens openDelimiter) override;
    ast::LangElement* HeredocExpression(Span span, ast::LangElement* expression, Tokens quote,
                                        const HereDocTokenValue& heredoc) final;
    ast::LangElement* Exit(Span span, ast::LangElement* status) final;
    ast::LangElement* Eval(Span span, ast::LangElement* code) final;
    ast::LangElement* Empty(Span span, ast::LangElement* expression) final;
    ast::LangElement* Isset(Span span, NodeList variables) final;
    ast::LangElement* Inclusion(Span span, bool conditional, ast::IncludingEx::InclusionTypes kind,
                                ast::LangElement* target) final;
    ast::LangElement* Literal(Span span, const ast::LiteralValue& value, std::u16string_view sourceText) override;
    ast::LangElement* Literal(Span span, int64_t value, std::u16string_view sourceText) override;
    ast::LangElement* Literal(Span span, double value, std::u16string_view sourceText) override;
    ast::LangElement* BinaryOperation(Span span, Tokens operation, ast::LangElement* left,
                                      ast::LangElement* right) final;
    ast::LangElement* UnaryOperation(Span span, ast::Operations operation, ast::LangElement* operand) final;
    ast::LangElement* IncrementDecrement(Span span, ast::LangElement* variable, bool increment, bool postfix) final;
    ast::LangElement* ConditionalEx(Span span, ast::LangElement* condition, ast::LangElement* whenTrue,
                                    ast::LangElement* whenFalse) final;
    ast::LangElement* Concat(Span span, NodeList parts) final;
    ast::LangElement* Assignment(Span span, ast::LangElement* target, ast::LangElement* value,
                                 ast::Operations operation) override;
    ast::LangElement* Variable(Span span, VariableName name, ast::LangElement* object, bool hasDollar) final;
    ast::LangElement* Variable(Span span, ast::TypeRef* type, VariableName name) final;
    ast::LangElement* Variable(Span span, ast::LangElement* nameExpression, ast::LangElement* object) final;
    ast::LangElement* Variable(Span span, ast::TypeRef* type, ast::LangElement* nameExpression) final;
    ast::ForeachVar* ForeachVariable(Span span, ast::LangElement* target, bool byReference) final;
    ast::TypeRef* TypeReference(Span span, const QualifiedName& className) final;
    ast::TypeRef* AliasedTypeReference(Span span, const QualifiedName& name, ast::TypeRef* original) final;
    ast::TypeRef* PrimitiveTypeReference(Span span, ast::PrimitiveTypeRef::PrimitiveType type) final;
    ast::TypeRef* ReservedTypeReference(Span span, ast::ReservedTypeRef::ReservedType type) final;
    ast::TypeRef* NullableTypeReference(Span span, ast::LangElement* target) final;
    ast::TypeRef* TypeReference(Span span, ast::LangElement* expression) final;
    ast::TypeRef* TypeReference(Span span, TypeRefList types) final;
    ast::TypeRef* IntersectionTypeReference(Span span, TypeRefList types) final;
    ast::TypeRef* AnonymousTypeReference(Span span, Span headingSpan, bool conditional, PhpMemberAttributes attributes,
                                         NodeList typeParameters, ast::TypeRef* baseClass, TypeRefList implements,
                                         NodeList members, Span bodySpan) override;
    ast::LangElement* PseudoConstUse(Span span, ast::PseudoConstUseTypes kind) override;
    ast::LangElement* ConstUse(Span span, const TranslatedQualifiedName& name) final;
    ast::LangElement* ClassConstUse(Span span, ast::TypeRef* type, Name name, Span nameSpan) override;
    ast::LangElement* ClassConstUse(Span span, ast::TypeRef* type, ast::LangElement* nameExpression) final;
    ast::LangElement* Call(Span span, const TranslatedQualifiedName& name, const ast::CallSignature& signature,
                           ast::LangElement* object) override;
    ast::LangElement* Call(Span span, ast::LangElement* nameExpression, const ast::CallSignature& signature,
                           ast::LangElement* object) final;
    ast::LangElement* Call(Span span, Name name, Span nameSpan, const ast::CallSignature& signature,
                           ast::TypeRef* type) override;
    ast::LangElement* Call(Span span, ast::LangElement* nameExpression, const ast::CallSignature& signature,
                           ast::TypeRef* type) final;
    ast::LangElement* Clone(Span span, const ast::CallSignature& signature) final;
    ast::ActualParam ActualParameter(Span span, ast::LangElement* expression, uint8_t flags,
                                     std::optional<VariableNameRef> name) final;
    ast::LangElement* NewArray(Span span, std::span<const ast::ArrayItem> items, bool keyword) final;
    ast::LangElement* ArrayItem(Span span, bool braces, ast::LangElement* array, ast::LangElement* index) final;
    ast::ArrayItem ArrayItemValue(Span span, ast::LangElement* key, ast::LangElement* value) final;
    ast::ArrayItem ArrayItemRef(Span span, ast::LangElement* key, ast::LangElement* variable) final;
    ast::ArrayItem ArrayItemSpread(Span span, ast::LangElement* expression) final;
    ast::LangElement* New(Span span, ast::TypeRef* type, std::optional<std::span<const ast::ActualParam>> arguments,
                          Span argumentsSpan) final;
    ast::LangElement* InstanceOf(Span span, ast::LangElement* expression, ast::TypeRef* type) final;
    ast::LangElement* List(Span span, std::span<const ast::ArrayItem> items, bool keyword) final;
    ast::LangElement* Shell(Span span, ast::LangElement* command) final;
    ast::LangElement* Match(Span span, ast::LangElement* value, NodeList arms) final;
    ast::LangElement* MatchArm(Span span, NodeList conditions, ast::LangElement* body) final;
    ast::LangElement* Attribute(Span span, ast::TypeRef* type, const ast::CallSignature& signature) final;
    ast::LangElement* AttributeGroup(Span span, std::optional<NodeList> attributes) final;
    ast::LangElement* PHPDoc(Span span, PHPDocBlock* block) final;

    /// A doc block in the unit's arena whose extent is its span.
    PHPDocBlock* CreateDocBlock(Span span, std::u16string_view text) override;

protected:
    /// Whether a derived factory makes every node through this factory's
    /// creators (or links what it makes itself), so that the root needs no
    /// walk to set the parents.
    virtual bool LinksEveryParent() const noexcept { return false; }
    /// A given valid span as is; otherwise from the first statement's start to
    /// the last one's end (invalid when there are none).
    static Span BlockSpan(Span span, NodeList statements);
    /// Reports a node that cannot be written to (after unwrapping one level of
    /// parentheses) to the checking sink.
    void CheckVarUse(ast::LangElement* element) const;
    static bool IsAllNull(std::span<const ast::ArrayItem> items) noexcept;
    static std::optional<ast::PrimitiveTypeRef::PrimitiveType> IsPHP8PrimitiveTypeName(ast::TypeRef* type);

    /// The node as a T: null passes, a node of another class is an
    /// invalid-cast error (`std::bad_cast`). The checked cast is answered from
    /// the per-class memo (`ast::NodeCast`).
    template <class T>
    static T* As(ast::LangElement* element) {
        if (!element)
            return nullptr;
        T* typed = ast::NodeCast<T>(element);
        if (!typed)
            throw std::bad_cast();
        return typed;
    }
    /// The list as an arena array of T (empty for none).
    template <class T, class E>
    ast::NodeArray<T> ToArray(std::span<E* const> items) const {
        if (items.empty())
            return {};
        std::span<T*> typed = arena_->AllocateArray<T*>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            typed[i] = As<T>(items[i]);
        return typed;
    }
    /// A node made in the arena, with the children it is given linked to it
    /// (see `Link`). Anything else is made as it is.
    template <class T, class... Args>
    T* New(Args&&... args) const {
        T* node = arena_->New<T>(std::forward<Args>(args)...);
        // The arguments are read after the constructor took them: only
        // pointers and spans are read, which a move leaves as they were.
        if constexpr (std::is_base_of_v<ast::LangElement, T>)
            (Link(node, args), ...);
        return node;
    }
    /// Makes `parent` the containing element of the children a creator's
    /// argument holds: a node, a list of nodes, the arguments of a call, the
    /// items of an array, the target of a foreach variable or the trait of a
    /// method reference. Other arguments hold no children.
    ///
    /// Every node's parent is set here, when its parent is made, instead of by
    /// a walk of the finished tree; the creators that make a node whose
    /// traversal visits other children than its arguments (an `if` chain, a
    /// `use` list, hooks of a plain parameter) link them themselves. The
    /// result equals `UpdateParentHelper::UpdateParents` on the finished tree.
    template <class A>
    static void Link(ast::LangElement* parent, const A& argument) noexcept {
        using D = std::remove_cvref_t<A>;
        if constexpr (std::is_pointer_v<D>) {
            using P = std::remove_cv_t<std::remove_pointer_t<D>>;
            if constexpr (std::is_base_of_v<ast::LangElement, P>) {
                if (argument)
                    argument->SetContainingElement(parent);
            } else if constexpr (std::is_same_v<P, ast::ForeachVar>) {
                if (argument)
                    Link(parent, argument->Target());
            } else if constexpr (std::is_same_v<P, ast::TraitsUse::TraitMethodRef>) {
                if (argument)
                    Link(parent, argument->Trait);
            }
        } else if constexpr (IsNodeSpan<D>::value) {
            for (auto* child : argument)
                Link(parent, child);
        } else if constexpr (std::is_same_v<D, std::span<const ast::ActualParam>>) {
            for (const ast::ActualParam& parameter : argument)
                Link(parent, parameter.Expression());
        } else if constexpr (std::is_same_v<D, ast::CallSignature>) {
            Link(parent, argument.Parameters());
        } else if constexpr (std::is_same_v<D, std::span<const ast::ArrayItem>>) {
            for (const ast::ArrayItem& item : argument)
                if (!item.IsEmpty()) {
                    Link(parent, item.Index());
                    Link(parent, item.Value());
                }
        } else if constexpr (std::is_same_v<D, ast::TraitsUse::TraitMethodRef>) {
            Link(parent, argument.Trait);
        }
    }
    /// The children of a creator's result that the traversal reaches through
    /// its arguments; for creators that make the node by a helper.
    template <class T, class... Children>
    static T* Linked(T* node, const Children&... children) noexcept {
        (Link(node, children), ...);
        return node;
    }
    /// The parser makes no type parameters; a derived factory may pass some,
    /// and only then does the declaration get a type signature.
    void SetTypeParameters(ast::AstNode& node, NodeList typeParameters) const;

private:
    template <class S>
    struct IsNodeSpan : std::false_type {};
    template <class E, std::size_t N>
    struct IsNodeSpan<std::span<E*, N>> : std::bool_constant<std::is_base_of_v<ast::LangElement, std::remove_cv_t<E>>> {
    };
    template <class E, std::size_t N>
    struct IsNodeSpan<std::span<E* const, N>>
        : std::bool_constant<std::is_base_of_v<ast::LangElement, std::remove_cv_t<E>>> {};

    CodeSourceUnit* sourceUnit_;
    ast::NodeArena* arena_;
};

} // namespace quorvale::php::syntax
