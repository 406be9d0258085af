// An entry of a type-reference table: one PHP type that a mask bit stands for.
#pragma once

#include "syntax/QualifiedName.h"
#include "types/TypeRefMask.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}
namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}
namespace quorvale::php::syntax::ast {
class Expression;
}

namespace quorvale::php::nodes::typeref {

/// The PHP type of a reference. Every string kind answers `String`, every
/// class kind `Object`, every callable kind `Callable`.
enum class PhpTypeCode : int32_t {
    TemplateArgument = 0,
    Null = 1,
    Bool = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Array = 6,
    Object = 7,
    Resource = 8,
    Callable = 9,
    Mixed = 10,
    Never = 11,
};

/// The concrete kinds. The hierarchy is closed: code that needs a kind's own
/// data switches on this tag (or calls `As<T>()`), never casts blindly.
enum class TypeRefKind : uint8_t {
    Class,
    GenericClass,
    StructuredObject,
    Array,
    ArrayWithKeys,
    Primitive,
    EmptyString,
    Lambda,
    TemplateArgument,
    ClassString,
    InterfaceString,
    TraitString,
    EnumString,
    CallableString,
};

/// A key of an array or object shape with its value type.
struct TypeRefItem {
    std::u16string Key;
    TypeRefMask Value;
    friend bool operator==(const TypeRefItem&, const TypeRefItem&) = default;
};

/// The bindings of a call's template parameters: template name to the union
/// of the masks bound to it (in the caller's table).
using TemplateBindings = std::unordered_map<syntax::Name, TypeRefMask>;

class ITypeRef;
using ITypeRefPtr = std::shared_ptr<const ITypeRef>;

/// Immutable once built, so one reference may sit in several tables and be
/// read from any thread. Masks inside a reference (element types, arguments,
/// shape values, signatures) belong to the table the reference was made for.
class ITypeRef : public std::enable_shared_from_this<ITypeRef> {
public:
    ITypeRef(const ITypeRef&) = delete;
    ITypeRef& operator=(const ITypeRef&) = delete;
    virtual ~ITypeRef() = default;

    TypeRefKind Kind() const noexcept { return kind_; }

    /// Primitive codes outside 1-11 fail with an argument error.
    const syntax::QualifiedName& QualifiedName() const;
    bool IsObject() const noexcept { return (flags_ & ObjectFlag) != 0; }
    bool IsArray() const noexcept { return (flags_ & ArrayFlag) != 0; }
    /// Not a named class, closure or template: primitives, arrays, strings and object shapes.
    bool IsPrimitive() const noexcept { return (flags_ & PrimitiveFlag) != 0; }
    bool IsLambda() const noexcept { return (flags_ & LambdaFlag) != 0; }
    bool IsTemplate() const noexcept { return (flags_ & TemplateFlag) != 0; }
    /// The items of an array shape; null for every other kind (object shapes too).
    const std::vector<TypeRefItem>* Keys() const noexcept;
    /// Fails with an invalid-operation error for callables.
    TypeRefMask ElementType() const;
    std::span<const TypeRefMask> TypeArguments() const noexcept;
    /// Fails with an invalid-operation error for class, array and template kinds.
    TypeRefMask LambdaReturnType() const;
    PhpTypeCode TypeCode() const noexcept { return code_; }
    bool IsStringKind() const noexcept { return kind_ >= TypeRefKind::ClassString; }
    /// A class, generic class or object shape.
    bool IsClassKind() const noexcept { return kind_ <= TypeRefKind::StructuredObject; }

    /// The same type expressed in `target`; nested masks are imported one
    /// level deeper, which gives mixed beyond depth 5.
    ITypeRefPtr Transfer(const controlflow::typeref::TypeRefContext& source,
                         controlflow::typeref::TypeRefContext& target, int32_t depth) const;

    /// Whether a value of `source` (a mask of `table`) may be assigned where
    /// this type is expected; `sourceExpression` is the assigned syntax or
    /// null. Template parameters record what they are given in `*bindings`
    /// (made on first need; nothing is recorded when `bindings` is null).
    /// Without a graph, class questions are undecided, which counts as
    /// assignable.
    bool IsAssignableFrom(controlflow::typeref::TypeRefContext& table, TypeRefMask source,
                          const syntax::ast::Expression* sourceExpression, controlflow::ClassRefGraph* graph,
                          std::unique_ptr<TemplateBindings>* bindings) const;

    /// True for the same object, otherwise this kind's own equality. The
    /// relation is not symmetric (a plain class equals a generic class of the
    /// same name, not the reverse), so a table asks the new reference.
    bool Equals(const ITypeRef& other) const;
    int32_t GetHashCode() const;

    template <class T>
    const T* As() const noexcept {
        return T::IsKind(kind_) ? static_cast<const T*>(this) : nullptr;
    }

protected:
    enum Flags : uint8_t {
        ObjectFlag = 1,
        ArrayFlag = 2,
        PrimitiveFlag = 4,
        LambdaFlag = 8,
        TemplateFlag = 16,
    };
    ITypeRef(TypeRefKind kind, uint8_t flags, PhpTypeCode code) noexcept : kind_(kind), flags_(flags), code_(code) {}

    ITypeRefPtr Self() const { return shared_from_this(); }

private:
    TypeRefKind kind_;
    uint8_t flags_;
    PhpTypeCode code_;
};

} // namespace quorvale::php::nodes::typeref
