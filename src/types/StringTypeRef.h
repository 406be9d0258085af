// The class-string family: `class-string<Foo>`, `interface-string`,
// `trait-string`, `enum-string`, `callable-string`.
#pragma once

#include "types/ClassTypeRef.h"
#include "types/nodes/NodeKind.h"

#include <string_view>

namespace quorvale::php::controlflow::typeref {

// Common base of the five string types that carry a class argument. The mask is the only state
// added here and no method changes it after construction, which lets TransferTyped hand out the
// same object again.
class StringTypeRef : public ITypeRef {
public:
    // Relies on the string kinds standing together at the end of TypeRefKind with ClassString
    // first; a kind added after them would be taken for a string type.
    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind >= TypeRefKind::ClassString; }

    /// The class argument; mixed when absent.
    TypeRefMask ClassMask() const noexcept { return classMask_; }
    /// "class-string", "interface-string", "trait-string", "enum-string", "callable-string".
    std::u16string_view SpecialName() const noexcept;
    /// What names of this kind resolve to: types, or functions for callable strings.
    nodes::NodeKind NodeKind() const noexcept;

    /// A new instance of the same kind.
    ITypeRefPtr Create(TypeRefMask classMask) const;
    /// A new instance of `kind`, which must be a string kind.
    static ITypeRefPtr Create(TypeRefKind kind, TypeRefMask classMask);

    bool EqualsTyped(const ITypeRef& other) const noexcept {
        // The kind is compared first because the downcast rests on it. It also keeps
        // `class-string<A>` and `interface-string<A>` apart although their masks agree.
        return other.Kind() == Kind() && static_cast<const StringTypeRef&>(other).classMask_ == classMask_;
    }
    // The kind is not mixed in, so types of different kinds with the same mask get the same value
    // here and EqualsTyped separates them. A mask value of 12 gives 12 ^ 5 = 9.
    int32_t HashTyped() const noexcept { return static_cast<int32_t>(static_cast<uint32_t>(classMask_.Value) ^ 5u); }
    ITypeRefPtr TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const;

protected:
    // Protected, so the kind is chosen by the concrete classes. All of them are primitive strings
    // to the rest of the type system, whatever class they name.
    StringTypeRef(TypeRefKind kind, TypeRefMask classMask)
        : ITypeRef(kind, PrimitiveFlag, PhpTypeCode::String), classMask_(classMask) {}

private:
    TypeRefMask classMask_;
};

class ClassStringTypeRef final : public StringTypeRef {
public:
    explicit ClassStringTypeRef(TypeRefMask classMask = TypeRefMask::Mixed())
        : StringTypeRef(TypeRefKind::ClassString, classMask) {}
    // Hides the range test of the base, so that asking for this class does not accept the other
    // string kinds.
    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::ClassString; }
};

class InterfaceStringTypeRef final : public StringTypeRef {
public:
    // The kind given here must agree with IsKind below and with the case in StringTypeRef::Create.
    explicit InterfaceStringTypeRef(TypeRefMask classMask = TypeRefMask::Mixed())
        : StringTypeRef(TypeRefKind::InterfaceString, classMask) {}
    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::InterfaceString; }
};

class TraitStringTypeRef final : public StringTypeRef {
public:
    explicit TraitStringTypeRef(TypeRefMask classMask = TypeRefMask::Mixed())
        : StringTypeRef(TypeRefKind::TraitString, classMask) {}
    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::TraitString; }
};

class EnumStringTypeRef final : public StringTypeRef {
public:
    explicit EnumStringTypeRef(TypeRefMask classMask = TypeRefMask::Mixed())
        : StringTypeRef(TypeRefKind::EnumString, classMask) {}
    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::EnumString; }
};

// The one string type whose names resolve to functions; it still holds a mask like the others.
class CallableStringTypeRef final : public StringTypeRef {
public:
    explicit CallableStringTypeRef(TypeRefMask classMask = TypeRefMask::Mixed())
        : StringTypeRef(TypeRefKind::CallableString, classMask) {}
    static constexpr bool IsKind(TypeRefKind kind) noexcept { return kind == TypeRefKind::CallableString; }
};

} // namespace quorvale::php::controlflow::typeref
