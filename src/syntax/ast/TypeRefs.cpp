/*
 * Implements the parts of the type reference nodes that need other declarations or more than one
 * line. Primitive and reserved references keep a kind and a start offset, and their text,
 * qualified name and span length are all worked out from the shared name of that kind. Composite
 * references build their text by asking their members for theirs, so a nested type is printed
 * recursively. Each VisitMe passes the node to the visitor operation of its own class, which is
 * how a visitor learns the concrete type.
 */
#include "syntax/ast/TypeRefs.h"

#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "text/ObjectPools.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

#include <array>

namespace quorvale::php::syntax::ast {

const syntax::Name& PrimitiveTypeRef::SimpleName() const {
    switch (type_) {
    case PrimitiveType::Int:
        return syntax::QualifiedName::Int().Name();
    case PrimitiveType::Float:
        return syntax::QualifiedName::Float().Name();
    case PrimitiveType::String:
        return syntax::QualifiedName::String().Name();
    case PrimitiveType::Bool:
        return syntax::QualifiedName::Bool().Name();
    case PrimitiveType::Array:
        return syntax::QualifiedName::Array().Name();
    case PrimitiveType::Callable:
        return syntax::QualifiedName::Callable().Name();
    case PrimitiveType::Void:
        return syntax::QualifiedName::Void().Name();
    case PrimitiveType::Iterable:
        return syntax::QualifiedName::Iterable().Name();
    case PrimitiveType::Object:
        return syntax::QualifiedName::Object().Name();
    case PrimitiveType::Mixed:
        return syntax::QualifiedName::Mixed().Name();
    case PrimitiveType::Never:
        return syntax::QualifiedName::Never().Name();
    case PrimitiveType::True:
        return syntax::QualifiedName::True().Name();
    case PrimitiveType::False:
        return syntax::QualifiedName::False().Name();
    case PrimitiveType::Null:
        return syntax::QualifiedName::Null().Name();
    }
    // Reached only when type_ holds a value cast from outside the enumeration, since each
    // enumerator returns above.
    throw InvalidOperationException();
}
syntax::Span PrimitiveTypeRef::Span() const {
    // The length comes from the name, not from a stored end: an Int starting at 10 gives a span of
    // start 10 and length 3. A negative start means no position is known.
    return start_ < 0 ? syntax::Span::Invalid() : syntax::Span(start_, SimpleName().Value().Length());
}
std::optional<syntax::QualifiedName> PrimitiveTypeRef::QualifiedName() const {
    // Built from the simple name with no namespace parts and with the last flag false.
    return syntax::QualifiedName(SimpleName(), syntax::Name::EmptyNames(), false);
}
void PrimitiveTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitPrimitiveTypeRef(*this);
}

const syntax::Name& ReservedTypeRef::Name() const {
    switch (type_) {
    case ReservedType::Parent:
        return syntax::Name::ParentClassName();
    case ReservedType::Self:
        return syntax::Name::SelfClassName();
    case ReservedType::Static:
        return syntax::Name::StaticClassName();
    }
    throw InvalidOperationException();
}
std::optional<ReservedTypeRef::ReservedType> ReservedTypeRef::Lookup(const syntax::Name& name) {
    // Built once, on the first call. A name that matches no entry gives none, which is how an
    // ordinary class name is told apart.
    static const std::array<std::pair<syntax::Name, ReservedType>, 3> table{{
        {syntax::Name::StaticClassName(), ReservedType::Static},
        {syntax::Name::SelfClassName(), ReservedType::Self},
        {syntax::Name::ParentClassName(), ReservedType::Parent},
    }};
    for (const auto& [key, type] : table)
        if (key == name)
            return type;
    return std::nullopt;
}
syntax::Span ReservedTypeRef::Span() const {
    // As for primitive types, the keyword supplies the length: "self" at 20 gives start 20 and
    // length 4.
    return start_ < 0 ? syntax::Span::Invalid() : syntax::Span(start_, Name().Value().Length());
}
void ReservedTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitReservedTypeRef(*this);
}

void ClassTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitClassTypeRef(*this);
}

bool TranslatedTypeRef::Equals(const TranslatedTypeRef& other) const noexcept {
    // Also covers two null references, which count as equal.
    if (asWritten_ == other.asWritten_)
        return true;
    auto* mine = dynamic_cast<const ClassTypeRef*>(asWritten_);
    auto* theirs = dynamic_cast<const ClassTypeRef*>(other.asWritten_);
    // Both sides must be class references; for any other pairing a cast gives null and the result
    // is false. The resolved className_ plays no part here, whereas SemanticComparer compares just
    // that name.
    return mine && theirs && mine->Equals(*theirs);
}
void TranslatedTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitTranslatedTypeRef(*this);
}
void IndirectTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIndirectTypeRef(*this);
}

std::u16string NullableTypeRef::ToString() const {
    // A missing target prints as empty text, leaving a bare "?".
    std::u16string target = targetType_ ? targetType_->ToString() : std::u16string();
    // The cast matches IntersectionTypeRef too, as it derives from MultipleTypeRef. A nullable
    // around int|string gives "int|string|null", one around int gives "?int".
    if (dynamic_cast<const MultipleTypeRef*>(targetType_))
        return target + u"|null";
    return u"?" + target;
}
void NullableTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitNullableTypeRef(*this);
}

std::u16string MultipleTypeRef::ToString() const {
    std::u16string* builder = nullptr;
    // The lease must stay alive while builder is used, so it is a named local rather than a
    // discarded result.
    auto lease = doccomments::ObjectPoolsExtensions::Scoped(text::ObjectPools::StringBuilderPool(), builder);
    // IntersectionTypeRef inherits this method unchanged, so the runtime type picks the separator.
    const char16_t* separator = dynamic_cast<const IntersectionTypeRef*>(this) ? u"&" : u"|";
    bool first = true;
    for (const TypeRef* member : types_) {
        if (!first)
            builder->append(separator);
        // Cleared before the null test, so a null member adds no text but still counts as a
        // position between separators.
        first = false;
        if (!member)
            continue;
        // Parentheses keep the grouping readable: a union of int and the intersection A&B prints
        // as "int|(A&B)".
        if (dynamic_cast<const MultipleTypeRef*>(member))
            builder->append(u"(").append(member->ToString()).append(u")");
        else
            builder->append(member->ToString());
    }
    // Copies the text out before the lease is destroyed on return.
    return *builder;
}
void MultipleTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitMultipleTypeRef(*this);
}
void IntersectionTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitIntersectionTypeRef(*this);
}

syntax::Span AnonymousTypeRef::Span() const {
    // The node stores no position of its own; without a declaration the span is invalid.
    return declaration_ ? declaration_->Span() : syntax::Span::Invalid();
}
void AnonymousTypeRef::VisitMe(TreeVisitor& visitor) {
    visitor.VisitAnonymousTypeRef(*this);
}

} // namespace quorvale::php::syntax::ast
