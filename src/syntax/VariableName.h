// A PHP variable name without its "$".
#pragma once

#include "syntax/Name.h"
#include "text/SharedString.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace quorvale::php::syntax {

/// Variable names are case-sensitive in PHP: equality is ordinal.
class VariableName {
public:
    VariableName() noexcept = default;
    explicit VariableName(text::SharedString value) noexcept : value_(std::move(value)) {}
    /// Copies the text; common literals are shared instead.
    explicit VariableName(std::u16string_view value);
    /// The same text as `name`, sharing its storage: a token provider's
    /// stored name gives every use of a variable one string and no copy.
    explicit VariableName(const Name& name) noexcept : value_(name.Value()) {}

    const text::SharedString& Value() const noexcept { return value_; }
    std::u16string_view View() const noexcept { return value_.View(); }

    friend bool operator==(const VariableName& a, const VariableName& b) noexcept { return a.value_ == b.value_; }
    friend bool operator==(const VariableName& a, std::u16string_view b) noexcept {
        return !a.value_.IsNull() && a.value_.View() == b;
    }

    /// The variable of the current object, "this".
    static const VariableName& ThisVariableName();
    /// The automatic globals: "_ENV", "_SERVER", "GLOBALS", "_REQUEST", "_GET",
    /// "_POST", "_COOKIE", "HTTP_RAW_POST_DATA", "_FILES", "_SESSION".
    static std::span<const VariableName> AutoGlobals();
    /// True for those names exactly (case-sensitive); false for the empty text.
    static bool IsAutoGlobalVariableName(std::u16string_view text) noexcept;

private:
    text::SharedString value_;
};

} // namespace quorvale::php::syntax

template <>
struct std::hash<quorvale::php::syntax::VariableName> {
    std::size_t operator()(const quorvale::php::syntax::VariableName& n) const noexcept {
        return std::hash<std::u16string_view>()(n.View());
    }
};
