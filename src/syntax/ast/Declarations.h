// Declaration nodes: constants, functions, classes and their members, parameters, attributes.
#pragma once

#include "syntax/Name.h"
#include "syntax/NameRef.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/QualifiedName.h"
#include "syntax/VariableName.h"
#include "syntax/VariableNameRef.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Statements.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::php::syntax::ast {

// Defines the tree nodes for constants, functions, types, their members, parameters and
// attributes. A constructor takes the finished child nodes, and the accessors hand them back
// unchanged; children are raw pointers or NodeArray values that no class here frees, so they must
// outlive their parent. Where one statement declares several names, a list node holds the shared
// modifiers and type, while its entries hold the names and initializers. Rare data sits in the
// property bag of the node. A visitor enters through VisitMe, which calls the method for the
// concrete class.
class ConstantDecl : public LangElementEntireSpan {
public:
    ConstantDecl(syntax::Span span, VariableName name, syntax::Span nameSpan, ast::Expression* initializer);
    const VariableName& Name() const noexcept { return name_; }
    ast::Expression* Initializer() const noexcept { return initializer_; }
    int32_t NameStart() const noexcept { return nameStart_; }
    /// (NameStart, name length).
    syntax::Span NameSpan() const;

private:
    // Never null after construction, since the constructor throws on a null name.
    VariableName name_;
    // Stored without a check, so a null pointer is accepted and returned as it is.
    ast::Expression* initializer_;
    // -1 when the constructor got an invalid name span; NameSpan() then returns an invalid span.
    int32_t nameStart_;
};

// A constant declared at file or namespace level. Whether it is conditional can be changed after
// construction, unlike the flag of a function, which is fixed by the constructor.
class GlobalConstantDecl final : public ConstantDecl {
public:
    /// The marker of a constant declared inside a conditional block.
    class IsConditionalProperty final : public PropertyObject {
    public:
        static IsConditionalProperty* Instance();
    };
    using ConstantDecl::ConstantDecl;
    // Tests for the marker in the bag, so an unmarked constant counts as unconditional.
    bool IsConditional() const { return GetProperty<IsConditionalProperty>() != nullptr; }
    void SetIsConditional(bool conditional);
    void VisitMe(TreeVisitor& visitor) override;
};

// One name of a class constant declaration. Its modifiers and type are not here but in the
// ConstDeclList that holds it.
class ClassConstantDecl final : public ConstantDecl {
public:
    using ConstantDecl::ConstantDecl;
    void VisitMe(TreeVisitor& visitor) override;
};

// One const statement: const A = 1, B = 2; makes a single list with two constants.
class GlobalConstDeclList final : public Statement {
public:
    GlobalConstDeclList(syntax::Span span, NodeArray<GlobalConstantDecl> constants)
        : Statement(span), constants_(constants) {}
    NodeArray<GlobalConstantDecl> Constants() const noexcept { return constants_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<GlobalConstantDecl> constants_;
};

// Declared ahead because Signature and TypeSignature name these types before their definitions.
class FormalParam;
class FormalTypeParam;

/// The formal-parameter part of a function, method, hook or closure.
struct Signature {
    NodeArray<FormalParam> Parameters;
    // Constructors fill this struct by position as {parameters, returnsByReference, span}, so the
    // order of the three members must not change.
    bool ReturnsByReference = false;
    /// From "(" to ")"; invalid when no parameter list was written.
    syntax::Span Span = syntax::Span::Invalid();
};

/// Type parameters of a declaration (the parser makes none).
class TypeSignature final : public PropertyObject {
public:
    // The object is attached to a node with AstExtensions::SetTypeSignature, which stores the
    // pointer in the bag; it has to live as long as that node.
    explicit TypeSignature(NodeArray<FormalTypeParam> typeParams) noexcept : typeParams_(typeParams) {}
    NodeArray<FormalTypeParam> TypeParams() const noexcept { return typeParams_; }

private:
    NodeArray<FormalTypeParam> typeParams_;
};

// A named function statement. Its conditional flag is an ordinary field, so reading it needs no
// lookup in the bag, while TypeDecl keeps the same fact as a property.
class FunctionDecl final : public Statement {
public:
    FunctionDecl(syntax::Span span, bool isConditional, bool returnsByReference, PhpMemberAttributes modifiers,
                 TypeRef* returnType, NameRef name, NodeArray<FormalParam> parameters, syntax::Span parametersSpan,
                 BlockStmt* body);
    const NameRef& Name() const noexcept { return name_; }
    // The ast:: qualifier is required: inside the class, plain Signature means this accessor and
    // not the struct.
    const ast::Signature& Signature() const noexcept { return signature_; }
    TypeRef* ReturnType() const noexcept { return returnType_; }
    BlockStmt* Body() const noexcept { return body_; }
    PhpMemberAttributes Modifiers() const noexcept { return modifiers_; }
    bool IsConditional() const noexcept { return isConditional_; }
    /// From the declaration's start to the end of the return type (or signature).
    syntax::Span HeadingSpan() const;
    void VisitMe(TreeVisitor& visitor) override;

private:
    NameRef name_;
    ast::Signature signature_;
    TypeRef* returnType_;
    BlockStmt* body_;
    // Kept as given; neither the constructor nor HeadingSpan() interprets it.
    PhpMemberAttributes modifiers_;
    bool isConditional_;
};

// Base of what can stand directly in a type's body. The modifiers belong to the whole statement,
// so in public $a, $b; they apply to both fields through the list that derives from this class.
class TypeMemberDecl : public LangElementEntireSpan {
public:
    TypeMemberDecl(syntax::Span span, PhpMemberAttributes modifiers)
        : LangElementEntireSpan(span), modifiers_(modifiers) {}
    PhpMemberAttributes Modifiers() const noexcept { return modifiers_; }

private:
    PhpMemberAttributes modifiers_;
};

// Common part of named and anonymous types. Subclasses add just the way the type gets its name,
// through QualifiedName(); the base type, interfaces, members and spans are fixed here at
// construction.
class TypeDecl : public Statement {
public:
    /// The declaration's extra flags, made on first need.
    class TypeDeclData final : public PropertyObject {
    public:
        // Separate bits that may be combined: a conditional and partial declaration holds 3.
        enum : int32_t { IsConditionalFlag = 1, IsPartialFlag = 2 };
        int32_t Flags = 0;
    };

    TypeDecl(syntax::Span span, syntax::Span headingSpan, bool isConditional, PhpMemberAttributes modifiers,
             bool isPartial, TypeRef* baseClass, NodeArray<TypeRef> implementsList, NodeArray<TypeMemberDecl> members,
             syntax::Span bodySpan);
    /// The `extends` reference; visited only when it is a `TypeRef`.
    LangElement* BaseClass() const noexcept { return baseClass_; }
    // Interfaces are held apart from the base class, so a search for all supertypes has to read
    // both.
    NodeArray<TypeRef> Interfaces() const noexcept { return interfaces_; }
    NodeArray<TypeMemberDecl> Members() const noexcept { return members_; }
    PhpMemberAttributes MemberAttributes() const noexcept { return memberAttributes_; }
    syntax::Span HeadingSpan() const noexcept { return headingSpan_; }
    syntax::Span BodySpan() const noexcept { return bodySpan_; }
    bool IsConditional() const;
    bool IsPartial() const;
    /// The name of the declared type, fully qualified.
    virtual syntax::QualifiedName QualifiedName() const = 0;

private:
    // Held as the general element type although the constructor takes a TypeRef, so a reader who
    // needs the TypeRef must test the type first.
    LangElement* baseClass_;
    NodeArray<TypeRef> interfaces_;
    NodeArray<TypeMemberDecl> members_;
    syntax::Span headingSpan_, bodySpan_;
    PhpMemberAttributes memberAttributes_;
    // Storage for the flag word inside the node, which avoids an allocation. It is entered in the
    // bag only when a flag is set, and IsConditional() and IsPartial() read it through the bag, so
    // changing this member alone has no effect on a node without the entry.
    TypeDeclData flags_;
};

// A type declared with a name. The node class is the same for an enum as for other kinds;
// MemberAttributes() tells them apart, as AstExtensions::GetEnumBackingType does.
class NamedTypeDecl final : public TypeDecl {
public:
    NamedTypeDecl(syntax::Span span, syntax::Span headingSpan, bool isConditional, PhpMemberAttributes modifiers,
                  bool isPartial, NameRef name, TypeRef* baseClass, NodeArray<TypeRef> implementsList,
                  NodeArray<TypeMemberDecl> members, syntax::Span bodySpan)
        : TypeDecl(span, headingSpan, isConditional, modifiers, isPartial, baseClass, implementsList, members,
                   bodySpan),
          name_(std::move(name)) {}
    const NameRef& Name() const noexcept { return name_; }
    /// The nearest namespace declaration above, looked up on each read (the
    /// parent links are set once, after parsing).
    const NamespaceDecl* ContainingNamespace() const { return LookupContainingElement<NamespaceDecl>(this); }
    // Assembled anew from the containing namespace on each call, so keep the result if it is
    // needed repeatedly.
    syntax::QualifiedName QualifiedName() const override;
    void VisitMe(TreeVisitor& visitor) override;

private:
    NameRef name_;
};

// A type without a written name. The start position is part of the generated name, so two such
// types in one file differ: starts 16 and 300 end in 00000010 and 0000012C.
class AnonymousTypeDecl final : public TypeDecl {
public:
    using TypeDecl::TypeDecl;
    /// "class@anonymous", U+0000, the file path ("<unknown>" without one) and
    /// the start position as eight upper-case hexadecimal digits.
    syntax::Name Name() const;
    /// The generated name with the invalid span.
    NameRef NameReference() const { return NameRef(syntax::Span::Invalid(), Name()); }
    // The generated name with an empty namespace path, whatever namespace surrounds the type; the
    // file path in the name sets it apart.
    syntax::QualifiedName QualifiedName() const override;
    static std::u16string GeneratePhpLikeName(std::u16string_view filePath, int32_t start);
    void VisitMe(TreeVisitor& visitor) override;
};

// A method with its heading and optional body. Arguments for a base constructor are rare, so they
// go into the bag and cost an ordinary method nothing.
class MethodDecl final : public TypeMemberDecl {
public:
    /// Non-empty arguments passed to the base constructor.
    class BaseCtorParamsHolder final : public PropertyObject {
    public:
        // The span does not own the arguments, so their storage must outlive the holder.
        explicit BaseCtorParamsHolder(std::span<const ActualParam> parameters) noexcept : Parameters(parameters) {}
        std::span<const ActualParam> Parameters;
    };

    /// `baseCtorParams` (arena-held, may be null) is kept as a property when it holds arguments.
    MethodDecl(syntax::Span span, const NameRef& name, bool returnsByReference, NodeArray<FormalParam> parameters,
               syntax::Span parametersSpan, TypeRef* returnType, PhpMemberAttributes modifiers,
               BaseCtorParamsHolder* baseCtorParams, BlockStmt* body);
    const syntax::Name& Name() const noexcept { return name_; }
    // -1 when the name had no valid position, so test it before using it as an offset.
    int32_t NameStart() const noexcept { return nameStart_; }
    NameRef NameReference() const { return NameRef(syntax::Span(nameStart_, name_.Value().Length()), name_); }
    const ast::Signature& Signature() const noexcept { return signature_; }
    TypeRef* ReturnType() const noexcept { return returnType_; }
    /// Null for abstract and interface methods.
    BlockStmt* Body() const noexcept { return body_; }
    syntax::Span HeadingSpan() const;
    /// The shared special name equal to `name` character for character, else `name`.
    static syntax::Name Intern(const syntax::Name& name);
    void VisitMe(TreeVisitor& visitor) override;

private:
    // May be a copy of a shared special name, as chosen by Intern(). The text is the same as
    // written in either case.
    syntax::Name name_;
    ast::Signature signature_;
    TypeRef* returnType_;
    BlockStmt* body_;
    // The name's length is not stored; NameReference() takes it from the name itself, which works
    // because Intern() never changes the text.
    int32_t nameStart_;
};

// One name in a field declaration, with its optional initializer. Modifiers and type are found on
// the FieldDeclList around it.
class FieldDecl final : public LangElementEntireSpan {
public:
    // A null initializer is accepted and stands for a field written without a value.
    FieldDecl(syntax::Span span, VariableName name, ast::Expression* initializer)
        : LangElementEntireSpan(span), name_(std::move(name)), initializer_(initializer) {}
    const VariableName& Name() const noexcept { return name_; }
    ast::Expression* Initializer() const noexcept { return initializer_; }
    /// (span start, name length + 1).
    syntax::Span NameSpan() const;
    /// A field is also a list of one element, itself.
    std::size_t Count() const noexcept { return 1; }
    /// Index 0 is the field; any other is an argument-out-of-range error naming "index".
    FieldDecl* operator[](std::size_t index);
    void VisitMe(TreeVisitor& visitor) override;

private:
    VariableName name_;
    ast::Expression* initializer_;
};

// One field statement: public int $a, $b = 2; becomes a list of two fields that share the
// modifiers and the type.
class FieldDeclList final : public TypeMemberDecl {
public:
    FieldDeclList(syntax::Span span, PhpMemberAttributes modifiers, NodeArray<FieldDecl> fields, TypeRef* type)
        : TypeMemberDecl(span, modifiers), fields_(fields), type_(type) {}
    NodeArray<FieldDecl> Fields() const noexcept { return fields_; }
    TypeRef* Type() const noexcept { return type_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<FieldDecl> fields_;
    // Applies to all fields of the list; passed through unchecked, null included.
    TypeRef* type_;
};

// The class-constant counterpart of FieldDeclList: the modifiers and the optional type are held
// once for all constants of the statement.
class ConstDeclList final : public TypeMemberDecl {
public:
    ConstDeclList(syntax::Span span, PhpMemberAttributes modifiers, NodeArray<ClassConstantDecl> constants,
                  TypeRef* type)
        : TypeMemberDecl(span, modifiers), constants_(constants), type_(type) {}
    NodeArray<ClassConstantDecl> Constants() const noexcept { return constants_; }
    TypeRef* Type() const noexcept { return type_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<ClassConstantDecl> constants_;
    TypeRef* type_;
};

// One case of an enum. PHP allows case A; as well as case A = 1; and the value is stored
// unchecked, so code that reads it must allow for null.
class EnumCaseDecl final : public TypeMemberDecl {
public:
    // The modifiers are always Static, because a case belongs to the enum itself and the
    // constructor takes no modifiers from the caller.
    EnumCaseDecl(syntax::Span span, NameRef name, ast::Expression* value)
        : TypeMemberDecl(span, PhpMemberAttributes::Static), name_(std::move(name)), value_(value) {}
    const NameRef& Name() const noexcept { return name_; }
    ast::Expression* Value() const noexcept { return value_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NameRef name_;
    ast::Expression* value_;
};

// One get or set hook of a property. It is reached through PropertyDecl::Hooks() or
// FormalParam::PropertyHooks() and is no type member itself, so it carries its own modifiers.
class PropertyHookDecl final : public LangElementEntireSpan {
public:
    /// `body`: an expression (`=> expr`), a block, or null (`;`).
    PropertyHookDecl(syntax::Span span, bool returnsByReference, PhpMemberAttributes modifiers, NameRef name,
                     NodeArray<FormalParam> parameters, syntax::Span parametersSpan, LangElement* body)
        : LangElementEntireSpan(span),
          name_(std::move(name)), signature_{parameters, returnsByReference, parametersSpan}, body_(body),
          modifiers_(modifiers) {}
    const NameRef& Name() const noexcept { return name_; }
    PhpMemberAttributes Modifiers() const noexcept { return modifiers_; }
    const ast::Signature& Signature() const noexcept { return signature_; }
    // The common base type is used because the body may be an expression or a block; a caller has
    // to test which it got, after testing for null.
    LangElement* Body() const noexcept { return body_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NameRef name_;
    ast::Signature signature_;
    LangElement* body_;
    PhpMemberAttributes modifiers_;
};

// A single property with its hooks. Unlike FieldDeclList it holds one name directly, with type and
// initializer beside it, since a hook list belongs to exactly one property.
class PropertyDecl final : public TypeMemberDecl {
public:
    PropertyDecl(syntax::Span span, PhpMemberAttributes modifiers, TypeRef* type, VariableNameRef name,
                 NodeArray<PropertyHookDecl> hooks, ast::Expression* initializer)
        : TypeMemberDecl(span, modifiers), name_(std::move(name)), type_(type), initializer_(initializer),
          hooks_(hooks) {}
    const VariableNameRef& Name() const noexcept { return name_; }
    TypeRef* Type() const noexcept { return type_; }
    ast::Expression* Initializer() const noexcept { return initializer_; }
    // These hooks are a direct member, whereas those of a promoted parameter are kept in the
    // property bag.
    NodeArray<PropertyHookDecl> Hooks() const noexcept { return hooks_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    VariableNameRef name_;
    TypeRef* type_;
    ast::Expression* initializer_;
    NodeArray<PropertyHookDecl> hooks_;
};

// Declared ahead because TraitsUse points to the block, while the block's own definition needs
// TraitsUse to be complete for its nested TraitAdaptation type.
class TraitAdaptationBlock;

// A use statement in a type's body, as in use A, B { A::foo insteadof B; }. The traits go into the
// list and the rules in braces into the adaptation block.
class TraitsUse final : public TypeMemberDecl {
public:
    /// The adapted member: the optional trait and the member's name.
    struct TraitMethodRef {
        // Null when the member is written without its trait, as in foo as bar.
        TypeRef* Trait = nullptr;
        NameRef Name;
    };
    // The left-hand side shared by both kinds of rule, so a list can mix them; the VisitMe of the
    // derived class tells a visitor which kind it has.
    class TraitAdaptation : public LangElementEntireSpan {
    public:
        TraitAdaptation(syntax::Span span, TraitMethodRef traitMethod)
            : LangElementEntireSpan(span), traitMethod_(std::move(traitMethod)) {}
        const TraitMethodRef& TraitMethod() const noexcept { return traitMethod_; }

    private:
        TraitMethodRef traitMethod_;
    };
    // Just declared here, as both derive from TraitAdaptation and are defined once the enclosing
    // class is complete.
    class TraitAdaptationPrecedence;
    class TraitAdaptationAlias;

    // A trait use has no modifiers, so the base gets the empty value. The block pointer is stored
    // unchecked and may be null.
    TraitsUse(syntax::Span span, NodeArray<TypeRef> traitsList, ast::TraitAdaptationBlock* adaptationBlock)
        : TypeMemberDecl(span, PhpMemberAttributes{}), traitsList_(traitsList), adaptationBlock_(adaptationBlock) {}
    NodeArray<TypeRef> TraitsList() const noexcept { return traitsList_; }
    // The qualified return type is needed because the accessor has the same name as the class.
    ast::TraitAdaptationBlock* TraitAdaptationBlock() const noexcept { return adaptationBlock_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<TypeRef> traitsList_;
    ast::TraitAdaptationBlock* adaptationBlock_;
};

// A rule that picks one trait's method over others: A::foo insteadof B, C keeps A::foo as the
// method and lists B and C as the excluded traits.
class TraitsUse::TraitAdaptationPrecedence final : public TraitAdaptation {
public:
    TraitAdaptationPrecedence(syntax::Span span, TraitMethodRef traitMethod, NodeArray<TypeRef> insteadOf)
        : TraitAdaptation(span, std::move(traitMethod)), insteadOf_(insteadOf) {}
    NodeArray<TypeRef> InsteadOf() const noexcept { return insteadOf_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<TypeRef> insteadOf_;
};

// A rule that adds a name, a visibility or both: foo as protected bar fills both members, and foo
// as bar leaves the modifiers without a value.
class TraitsUse::TraitAdaptationAlias final : public TraitAdaptation {
public:
    TraitAdaptationAlias(syntax::Span span, TraitMethodRef oldname, NameRef newName,
                         std::optional<PhpMemberAttributes> newModifiers)
        : TraitAdaptation(span, std::move(oldname)), newName_(std::move(newName)), newModifiers_(newModifiers) {}
    std::optional<PhpMemberAttributes> NewModifiers() const noexcept { return newModifiers_; }
    /// Invalid when only a modifier is given.
    const NameRef& NewName() const noexcept { return newName_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NameRef newName_;
    // The optional keeps "no modifier written" apart from a modifier whose numeric value is zero.
    std::optional<PhpMemberAttributes> newModifiers_;
};

// The braces of a trait use with the rules inside. A rule is held by its base type and needs
// VisitMe or a type test to reach the part that differs.
class TraitAdaptationBlock final : public LangElementEntireSpan {
public:
    TraitAdaptationBlock(syntax::Span span, NodeArray<TraitsUse::TraitAdaptation> adaptations)
        : LangElementEntireSpan(span), adaptations_(adaptations) {}
    NodeArray<TraitsUse::TraitAdaptation> Adaptations() const noexcept { return adaptations_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<TraitsUse::TraitAdaptation> adaptations_;
};

/// A parameter that has nothing but its name (also a closure's `use` variable).
class FormalParam : public LangElementEntireSpan {
public:
    // Packs a parameter's properties into one byte: three single flags, two two-bit values and the
    // read-only bit. All eight bits are taken, so a further flag needs a wider type here, in
    // ParamFlags() and in FormalParamEx.
    enum Flags : uint8_t {
        Default = 0,
        IsByRef = 1,
        IsFinal = 2, // a promoted property's `final`
        IsVariadic = 4,
        // Nonzero on purpose of the encoding: a promoted public parameter holds 0x08, while 0 in
        // these two bits means that no visibility is recorded.
        VisibilityPublic = 0x08,
        VisibilityPrivate = 0x10,
        // The two bits form a number, not two flags: 0x18 includes 0x08 and 0x10. Mask with
        // VisibilityMask and compare, since a test for the private bit alone would also match
        // protected.
        VisibilityProtected = 0x18,
        VisibilityMask = 0x18,
        SetPublic = 0x20,
        SetPrivate = 0x40,
        // Built like the visibility, two bits higher: 0x60 includes both 0x20 and 0x40 and must be
        // compared after masking.
        SetProtected = 0x60,
        SetVisibilityMask = 0x60,
        IsReadOnly = 0x80,
        // The sum of 0x18, 0x60 and 0x80. IsFinal lies outside it and needs a test of its own.
        ConstructorPropertyMask = 0xF8,
    };
    FormalParam(syntax::Span span, VariableName name) : LangElementEntireSpan(span), name_(std::move(name)) {}
    const VariableName& Name() const noexcept { return name_; }
    VariableNameRef NameReference() const { return VariableNameRef(Span(), name_); }
    // This and the next three virtual methods answer for a bare parameter, so a caller can treat
    // both parameter classes alike without a type test.
    virtual TypeRef* TypeHint() const noexcept { return nullptr; }
    virtual ast::Expression* DefaultValue() const noexcept { return nullptr; }
    virtual uint8_t ParamFlags() const noexcept { return 0; }
    // A bare parameter is nothing but its name, so its whole span is the name's span as well.
    virtual syntax::Span NameSpan() const { return Span(); }
    // Goes through the virtual ParamFlags(), so it holds for both classes although the base stores
    // no flags.
    bool PassedByRef() const noexcept { return (ParamFlags() & IsByRef) != 0; }
    bool IsVariadicParam() const noexcept { return (ParamFlags() & IsVariadic) != 0; }
    /// Promoted to a property: any visibility or read-only flag set.
    bool IsConstructorProperty() const noexcept { return (ParamFlags() & (VisibilityMask | IsReadOnly)) != 0; }
    /// The promotion flags as member attributes.
    PhpMemberAttributes ConstructorPropertyFlags() const noexcept;
    /// The hooks of a promoted property (kept in the bag), empty otherwise.
    NodeArray<PropertyHookDecl> PropertyHooks() const;
    void VisitMe(TreeVisitor& visitor) override;

private:
    VariableName name_;
};

// A parameter with anything beyond its name: a type, a default value, flags or promotion to a
// property. The base holds the name, and the overrides below return what the base answers with
// null or 0.
class FormalParamEx final : public FormalParam {
public:
    /// The hooks of a promoted parameter, kept as a property.
    class HooksProperty final : public PropertyObject {
    public:
        // The bag entry is made only for a non-empty hook list, so PropertyHooks() returns the
        // same empty result for "none given" and "empty list".
        explicit HooksProperty(NodeArray<PropertyHookDecl> hooks) noexcept : Hooks(hooks) {}
        NodeArray<PropertyHookDecl> Hooks;
    };
    /// `modifiers` sets the promotion bits; `hooks` must be arena-held when given.
    FormalParamEx(syntax::Span span, const VariableNameRef& name, TypeRef* typeHint, uint8_t flags,
                  ast::Expression* defaultValue, PhpMemberAttributes modifiers, HooksProperty* hooks);
    TypeRef* TypeHint() const noexcept override { return typeHint_; }
    ast::Expression* DefaultValue() const noexcept override { return defaultValue_; }
    uint8_t ParamFlags() const noexcept override { return flags_; }
    // Kept separately, because the node's own span may also take in the type and the default
    // value.
    syntax::Span NameSpan() const override { return nameSpan_; }
    /// The promotion bits for `modifiers` (visibility, set-visibility, read-only).
    static uint8_t ModifiersToFlags(PhpMemberAttributes modifiers) noexcept;

private:
    TypeRef* typeHint_;
    ast::Expression* defaultValue_;
    syntax::Span nameSpan_;
    // Computed once in the constructor from two sources: by-reference and variadic from the flags
    // argument, the rest from the modifiers.
    uint8_t flags_;
};

/// A declared type parameter; the parser makes none.
class FormalTypeParam final : public LangElementEntireSpan {
public:
    FormalTypeParam(syntax::Span span, syntax::Name name) : LangElementEntireSpan(span), name_(std::move(name)) {}
    const syntax::Name& Name() const noexcept { return name_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Name name_;
};

// One attribute within a group: the class and its arguments. It stores no span and derives its
// range from these two parts on each call.
class AttributeElement final : public LangElement {
public:
    AttributeElement(TypeRef* classType, ast::CallSignature callSignature)
        : classType_(classType), callSignature_(callSignature) {}
    TypeRef* ClassType() const noexcept { return classType_; }
    const ast::CallSignature& CallSignature() const noexcept { return callSignature_; }
    /// The class reference's span, extended to the end of the argument list when there is one.
    syntax::Span Span() const override;
    // Does nothing, because the range is always computed; a span set by a caller would have no
    // place to go.
    void SetSpan(syntax::Span) override {}
    void VisitMe(TreeVisitor& visitor) override;

private:
    TypeRef* classType_;
    // The empty signature, with its invalid span, means that no parentheses were written, and
    // Span() relies on that.
    ast::CallSignature callSignature_;
};

// One bracketed list: #[A, B(1)] is a single group of two attributes, while #[A] #[B] makes two
// groups. A declaration's groups are attached with AstExtensions::SetAttributes, which also links
// them to their element.
class AttributeGroup final : public LangElementEntireSpan {
public:
    AttributeGroup(syntax::Span span, NodeArray<AttributeElement> attributes)
        : LangElementEntireSpan(span), attributes_(attributes) {}
    NodeArray<AttributeElement> Attributes() const noexcept { return attributes_; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    NodeArray<AttributeElement> attributes_;
};

} // namespace quorvale::php::syntax::ast
