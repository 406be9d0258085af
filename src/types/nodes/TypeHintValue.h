// The declared or documented type of a return value or a parameter, with what
// is needed to resolve it.
#pragma once

#include "text/SharedString.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::syntax::ast {
class TypeRef;
}

namespace quorvale::php::nodes::typeref {
class ITypeContext;
}

namespace quorvale::php::nodes {

/// A value that a routine hands out for one question. The syntax element, the
/// naming context and the type context belong to the routine's declaration
/// and stay valid while the routine is held; they are compared by identity.
/// Neither an element nor a text: the routine has no type from the asked
/// sources.
class TypeHintValue {
public:
    TypeHintValue() noexcept = default;
    TypeHintValue(const syntax::ast::TypeRef* typeHint, text::SharedString typeText,
                  const syntax::NamingContext* naming, const typeref::ITypeContext* typeContext,
                  bool isNullableByDefault = false) noexcept
        : typeHint_(typeHint), typeText_(std::move(typeText)), naming_(naming), typeContext_(typeContext),
          isNullableByDefault_(isNullableByDefault) {}

    /// The type hint of the declaration, or null.
    const syntax::ast::TypeRef* TypeHint() const noexcept { return typeHint_; }
    /// The type text (doc comment or inferred), used without a type hint; may
    /// be missing.
    const text::SharedString& TypeText() const noexcept { return typeText_; }
    const syntax::NamingContext* NamingContext() const noexcept { return naming_; }
    const typeref::ITypeContext* TypeContext() const noexcept { return typeContext_; }
    /// Nullable through a default value of null.
    bool IsNullableByDefault() const noexcept { return isNullableByDefault_; }
    bool IsEmpty() const noexcept { return !typeHint_ && typeText_.IsNull(); }

    /// The type text, else the type hint's own text, else "<default>".
    std::u16string ToString() const;

    /// A copy with the type context replaced when one is given and the flag
    /// replaced when a value is given.
    TypeHintValue With(const typeref::ITypeContext* typeContext, std::optional<bool> isNullableByDefault = {}) const;

    /// Every value hashes alike, so equal values always share a hash.
    int32_t GetHashCode() const noexcept { return -1; }
    friend bool operator==(const TypeHintValue& a, const TypeHintValue& b) noexcept;

private:
    const syntax::ast::TypeRef* typeHint_ = nullptr;
    text::SharedString typeText_;
    const syntax::NamingContext* naming_ = nullptr;
    const typeref::ITypeContext* typeContext_ = nullptr;
    bool isNullableByDefault_ = false;
};

} // namespace quorvale::php::nodes
