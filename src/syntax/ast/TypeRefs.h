// Type reference nodes: primitive, reserved, class, translated, indirect, nullable, union, intersection, anonymous.
#pragma once

#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "syntax/ast/Expression.h"
#include "syntax/ast/TypeRef.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::php::syntax::ast {

// A forward declaration is enough because this header only stores and returns a pointer. Code that
// looks inside the declaration, such as AnonymousTypeRef::Span, has to live where the full type is
// included.
class AnonymousTypeDecl;

// A built-in type name. Only the kind and the start offset are stored; everything else, including
// the end of the span, is derived from SimpleName.
class PrimitiveTypeRef final : public TypeRef {
public:
    // SemanticComparer uses the numeric value as the hash of the reference, and SimpleName needs a
    // case for every enumerator, so a new kind must be added there as well.
    enum class PrimitiveType : int32_t {
        Int = 0,
        Float = 1,
        String = 2,
        Bool = 3,
        Array = 4,
        Callable = 5,
        Void = 6,
        Iterable = 7,
        Object = 8,
        Mixed = 9,
        Never = 10,
        True = 11,
        False = 12,
        Null = 13,
    };
    // An invalid span is stored as -1, which Span turns back into an invalid span.
    PrimitiveTypeRef(syntax::Span span, PrimitiveType type) : type_(type), start_(span.IsValid() ? span.Start() : -1) {}
    PrimitiveType Type() const noexcept { return type_; }
    /// The shared lower-case name of the kind; a kind outside the enumeration
    /// is an invalid-operation error.
    const syntax::Name& SimpleName() const;
    syntax::Span Span() const override;
    // Keeps the start and drops the length. Setting start 40 and length 10 on an Int reads back as
    // start 40 and length 3.
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    std::optional<syntax::QualifiedName> QualifiedName() const override;
    // Throws for a kind outside the enumeration, as do QualifiedName and a Span with a known
    // start, because they all go through SimpleName.
    std::u16string ToString() const override { return SimpleName().Value().ToU16String(); }
    void VisitMe(TreeVisitor& visitor) override;

private:
    PrimitiveType type_;
    int32_t start_;
};

// One of the keywords that stand for a class relative to the current one. It stores a kind and a
// start offset in the same way as PrimitiveTypeRef.
class ReservedTypeRef final : public TypeRef {
public:
    enum class ReservedType : int32_t { Parent = 0, Self = 1, Static = 2 };
    // As in PrimitiveTypeRef, -1 marks a missing position.
    ReservedTypeRef(syntax::Span span, ReservedType type) : type_(type), start_(span.IsValid() ? span.Start() : -1) {}
    ReservedType Type() const noexcept { return type_; }
    /// `ParentClassName`, `SelfClassName` or `StaticClassName`; another kind is
    /// an invalid-operation error.
    const syntax::Name& Name() const;
    /// The kind named `name` (ignoring case): "static", "self", "parent".
    static std::optional<ReservedType> Lookup(const syntax::Name& name);
    syntax::Span Span() const override;
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    // Gives the keyword itself as a name, for example "self", and not the class it stands for. A
    // caller that needs the real class must resolve it separately.
    std::optional<syntax::QualifiedName> QualifiedName() const override { return syntax::QualifiedName(Name()); }
    std::u16string ToString() const override { return Name().Value().ToU16String(); }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ReservedType type_;
    int32_t start_;
};

// A class named directly in the source. Unlike the keyword references it stores the whole span,
// since the written length cannot be derived from the kind.
class ClassTypeRef final : public TypeRef {
public:
    ClassTypeRef(syntax::Span span, syntax::QualifiedName className) : span_(span), className_(std::move(className)) {}
    const syntax::QualifiedName& ClassName() const noexcept { return className_; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    std::optional<syntax::QualifiedName> QualifiedName() const override { return className_; }
    std::u16string ToString() const override { return className_.ToString(); }
    /// Equal names, ignoring case and the fully-qualified flag.
    bool Equals(const ClassTypeRef& other) const noexcept { return className_ == other.className_; }
    // Hashes the same field that Equals compares; the two must keep using the same one, or equal
    // references could land in different buckets.
    int32_t GetHashCode() const noexcept { return className_.GetHashCode(); }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    syntax::QualifiedName className_;
};

/// A reference as written together with the name it resolves to.
class TranslatedTypeRef final : public TypeRef {
public:
    // The written reference is held by raw pointer, may be null and is not freed by this class.
    TranslatedTypeRef(syntax::QualifiedName className, TypeRef* asWritten)
        : asWritten_(asWritten), className_(std::move(className)) {}
    TypeRef* AsWritten() const noexcept { return asWritten_; }
    // The resolved name, which also serves as QualifiedName and ToString. The text as it was
    // written has to be asked of AsWritten.
    const syntax::QualifiedName& ClassName() const noexcept { return className_; }
    syntax::Span Span() const override { return asWritten_ ? asWritten_->Span() : syntax::Span::Invalid(); }
    // Ignored, because the position belongs to the written reference; to move this node, set the
    // span there.
    void SetSpan(syntax::Span) override {}
    // Both bounds point at the written reference, in line with Span, which forwards to it.
    SpanBound StartBound() const override { return {asWritten_, -1}; }
    SpanBound EndBound() const override { return {asWritten_, -1}; }
    std::optional<syntax::QualifiedName> QualifiedName() const override { return className_; }
    std::u16string ToString() const override { return className_.ToString(); }
    /// Equal when the written references are equal (names for class references,
    /// identity otherwise).
    bool Equals(const TranslatedTypeRef& other) const noexcept;
    int32_t GetHashCode() const noexcept { return className_.GetHashCode(); }
    void VisitMe(TreeVisitor& visitor) override;

private:
    TypeRef* asWritten_;
    syntax::QualifiedName className_;
};

/// `new $name`, `$obj::CONST`: the class is named by an expression's value.
class IndirectTypeRef final : public TypeRef {
public:
    // The span argument is accepted so that the constructor has the same shape as its siblings,
    // but it is not kept.
    IndirectTypeRef(syntax::Span, ast::Expression* classNameExpression) : classNameExpression_(classNameExpression) {}
    ast::Expression* ClassNameExpression() const noexcept { return classNameExpression_; }
    // No span is stored; it is computed from the node, whose two bounds both name the class name
    // expression.
    syntax::Span Span() const override { return ComputedSpan(this); }
    void SetSpan(syntax::Span) override {}
    SpanBound StartBound() const override { return {classNameExpression_, -1}; }
    SpanBound EndBound() const override { return {classNameExpression_, -1}; }
    // The name depends on a runtime value, so there is none to give, and ToString is empty for the
    // same reason. A caller must handle both, for example by looking at ClassNameExpression.
    std::optional<syntax::QualifiedName> QualifiedName() const override { return std::nullopt; }
    std::u16string ToString() const override { return {}; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    ast::Expression* classNameExpression_;
};

// A type that also admits null. The target is itself a type reference, so it may be a primitive, a
// class or a whole union.
class NullableTypeRef final : public TypeRef {
public:
    NullableTypeRef(syntax::Span span, TypeRef* targetType) : span_(span), targetType_(targetType) {}
    TypeRef* TargetType() const noexcept { return targetType_; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    // Passes on the name of the target, so the nullable and the plain form of a type give the same
    // name and the nullability is lost here. A null target, or a union as target, gives none.
    std::optional<syntax::QualifiedName> QualifiedName() const override {
        return targetType_ ? targetType_->QualifiedName() : std::nullopt;
    }
    /// "{0}|null" around a union or intersection, else "?{0}".
    std::u16string ToString() const override;
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    TypeRef* targetType_;
};

/// A union of types in source order.
class MultipleTypeRef : public TypeRef {
public:
    MultipleTypeRef(syntax::Span span, NodeArray<TypeRef> types) : span_(span), types_(types) {}
    NodeArray<TypeRef> MultipleTypes() const noexcept { return types_; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    // A union has no single name, so callers have to go through MultipleTypes. IntersectionTypeRef
    // inherits this answer.
    std::optional<syntax::QualifiedName> QualifiedName() const override { return std::nullopt; }
    /// The members joined by "|" ("&" for an intersection); nested unions and
    /// intersections in parentheses.
    std::u16string ToString() const override;
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    NodeArray<TypeRef> types_;
};

// Differs from a union in its visitor operation and its runtime type, which ToString tests to
// choose "&". Since it is also a MultipleTypeRef, code that tells the two apart by cast must test
// for this class first.
class IntersectionTypeRef final : public MultipleTypeRef {
public:
    using MultipleTypeRef::MultipleTypeRef;
    void VisitMe(TreeVisitor& visitor) override;
};

// The type of a class declared in place. The declaration is held by raw pointer, may be null, and
// is the source of the span.
class AnonymousTypeRef final : public TypeRef {
public:
    AnonymousTypeRef(syntax::Span, AnonymousTypeDecl* declaration) : declaration_(declaration) {}
    AnonymousTypeDecl* Declaration() const noexcept { return declaration_; }
    syntax::Span Span() const override;
    // Ignored, because the span is read from the declaration.
    void SetSpan(syntax::Span) override {}
    std::optional<syntax::QualifiedName> QualifiedName() const override { return std::nullopt; }
    // Fixed text, so two different anonymous classes print alike; use Declaration to tell them
    // apart.
    std::u16string ToString() const override { return u"anonymous class"; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    AnonymousTypeDecl* declaration_;
};

} // namespace quorvale::php::syntax::ast
