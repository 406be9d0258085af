// The parser's value cell: one grammar symbol's value, copied by value.
#pragma once

#include "syntax/AnonymousClass.h"
#include "syntax/PropertyObject.h"
#include "syntax/QualifiedName.h"
#include "syntax/VariableNameValue.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/TypeRef.h"
#include "text/Span.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// Debug and sanitizer builds remember what each reference slot holds and check
// it on every typed read; release builds carry no tag.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_CHECKED_VALUE_CELL 1
#else
#define QV_CHECKED_VALUE_CELL 0
#endif

namespace quorvale::php::syntax {

/// A union without a kind field: a 64-bit scalar (integer, float bits,
/// Boolean, kind code, or a span for the compound kinds) and a reference part
/// of two references and a flag byte. Which kind a symbol carries is fixed by
/// the grammar; the cell owns nothing it refers to.
///
/// References to polymorphic objects (nodes and the parser's value objects,
/// all `PropertyObject`s) are stored through that base, so any typed view of
/// the same object reads it back correctly; other payloads (strings, lists)
/// are stored as themselves.
class SemanticValueType {
public:
    struct ReferenceTypes {
        const void* First = nullptr;
        const void* Second = nullptr;
        uint8_t Flags = 0;
#if QV_CHECKED_VALUE_CELL
        const std::type_info* FirstType = nullptr;
        const std::type_info* SecondType = nullptr;
#endif
    };

    SemanticValueType() noexcept = default;

    // Scalar kinds.
    bool Bool() const noexcept {
        return scalar_ != 0;
    }
    void SetBool(bool value) noexcept {
        scalar_ = value ? 1 : 0;
    }
    int64_t Long() const noexcept {
        return scalar_;
    }
    void SetLong(int64_t value) noexcept {
        scalar_ = value;
    }
    double Double() const noexcept {
        return std::bit_cast<double>(scalar_);
    }
    void SetDouble(double value) noexcept {
        scalar_ = std::bit_cast<int64_t>(value);
    }
    int32_t Kind() const noexcept {
        return static_cast<int32_t>(scalar_);
    }
    void SetKind(int32_t value) noexcept {
        scalar_ = value;
    }

    /// The first reference, untyped.
    const void* Object() const noexcept {
        return refs_.First;
    }
    /// Stores the reference in the first slot, clears the second and the flag
    /// byte; the scalar stays.
    template <class T>
    void SetObject(T* value) noexcept {
        refs_.First = Erase(value);
        refs_.Second = nullptr;
        refs_.Flags = 0;
#if QV_CHECKED_VALUE_CELL
        refs_.FirstType = TagOf<T>();
        refs_.SecondType = nullptr;
#endif
    }
    void SetObject(std::nullptr_t) noexcept {
        SetObject(static_cast<const PropertyObject*>(nullptr));
    }

    /// The first reference as a T; null reads as null for every kind. In
    /// checked builds an object of another class is an invalid-cast error
    /// (`std::bad_cast`).
    template <class T>
    T* Get() const {
        return Typed<T>(refs_.First, FirstTag());
    }
    template <class T>
    T* GetSecond() const {
        return Typed<T>(refs_.Second, SecondTag());
    }

    // Single-reference kinds (written through `SetObject`).
    const std::u16string* String() const {
        return Get<const std::u16string>();
    }
    ast::LangElement* Node() const {
        return Get<ast::LangElement>();
    }
    ast::TypeRef* TypeReference() const {
        return Get<ast::TypeRef>();
    }
    std::vector<ast::LangElement*>* NodeList() const {
        return Get<std::vector<ast::LangElement*>>();
    }
    std::vector<ast::TypeRef*>* TypeRefList() const {
        return Get<std::vector<ast::TypeRef*>>();
    }
    std::vector<const std::u16string*>* StringList() const {
        return Get<std::vector<const std::u16string*>>();
    }
    /// T_ENCAPSED_AND_WHITESPACE: two strings.
    std::pair<const std::u16string*, const std::u16string*> Strings() const {
        return {Get<const std::u16string>(), GetSecond<const std::u16string>()};
    }
    void SetStrings(const std::u16string* first, const std::u16string* second) noexcept {
        SetObject(first);
        refs_.Second = second;
#if QV_CHECKED_VALUE_CELL
        refs_.SecondType = TagOf<const std::u16string>();
#endif
    }

    /// The span goes to the scalar, the base-name text, the parts and the flag
    /// to the reference part. The cell only points at them: the name must
    /// outlive the cell's use.
    void SetQualifiedNameReference(syntax::Span span, const QualifiedName& name) noexcept;
    /// A qualified name rebuilt from the parts; a cell without base-name text
    /// or without parts is an argument-null error.
    std::pair<syntax::Span, QualifiedName> QualifiedNameReference() const;

    /// A negative start is an argument-out-of-range error naming "start".
    void SetParam(const ast::ActualParam& param);
    ast::ActualParam Param() const;

    void SetItem(const ast::ArrayItem& item) noexcept;
    /// Rebuilt by the compact-form constructor: no index, no value and no flags
    /// give the empty item; an index or flags without a value is an
    /// argument-null error naming "value".
    ast::ArrayItem Item() const;

    /// The span of the argument list goes to the scalar, the declaration and
    /// the argument list to the two references. The list must outlive the
    /// cell's use.
    void SetAnonymousClass(const AnonymousClass& value) noexcept;
    AnonymousClass GetAnonymousClass() const;

    /// The span of the name ("$" included; invalid for an empty name) goes to
    /// the scalar, the name text and the initial value to the references.
    void SetVariableName(syntax::Span span, const std::u16string* name, ast::Expression* initializer) noexcept;
    /// A value rebuilt from the parts on every read.
    VariableNameValue GetVariableName() const;
    /// The stored name text (null for none).
    const std::u16string* VariableNameText() const {
        return Get<const std::u16string>();
    }
    /// The value with `name` for the stored text: a reader that already holds
    /// a shared name of that text (the token provider's) saves the copy.
    VariableNameValue GetVariableName(VariableName name) const;

    const ReferenceTypes& References() const noexcept {
        return refs_;
    }
    int64_t Scalar() const noexcept {
        return scalar_;
    }

private:
    /// Marks the named form of a `Param` (argument flags use 2 and 4 only).
    static constexpr uint8_t NamedFlag = 0x80;

    template <class T>
    static const void* Erase(T* value) noexcept {
        if constexpr (std::is_base_of_v<PropertyObject, std::remove_cv_t<T>>)
            return static_cast<const PropertyObject*>(value);
        else
            return value;
    }
    template <class T>
    static const std::type_info* TagOf() noexcept {
        if constexpr (std::is_base_of_v<PropertyObject, std::remove_cv_t<T>>)
            return &typeid(PropertyObject);
        else
            return &typeid(std::remove_cv_t<T>);
    }
    const std::type_info* FirstTag() const noexcept {
#if QV_CHECKED_VALUE_CELL
        return refs_.FirstType;
#else
        return nullptr;
#endif
    }
    const std::type_info* SecondTag() const noexcept {
#if QV_CHECKED_VALUE_CELL
        return refs_.SecondType;
#else
        return nullptr;
#endif
    }
    template <class T>
    static T* Typed(const void* slot, [[maybe_unused]] const std::type_info* tag) {
        if (!slot)
            return nullptr;
        if constexpr (std::is_base_of_v<PropertyObject, std::remove_cv_t<T>>) {
            auto* object = static_cast<PropertyObject*>(const_cast<void*>(slot));
#if QV_CHECKED_VALUE_CELL
            if (tag != &typeid(PropertyObject) && (!tag || *tag != typeid(PropertyObject)))
                throw std::bad_cast();
            auto* typed = dynamic_cast<std::remove_cv_t<T>*>(object);
            if (!typed)
                throw std::bad_cast();
            return typed;
#else
            return static_cast<std::remove_cv_t<T>*>(object);
#endif
        } else {
#if QV_CHECKED_VALUE_CELL
            if (!tag || *tag != typeid(std::remove_cv_t<T>))
                throw std::bad_cast();
#endif
            return static_cast<T*>(const_cast<void*>(slot));
        }
    }

    int64_t scalar_ = 0;
    ReferenceTypes refs_;
};

static_assert(std::is_trivially_copyable_v<SemanticValueType>);

} // namespace quorvale::php::syntax
