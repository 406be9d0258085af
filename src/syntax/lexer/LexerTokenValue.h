// The value the lexer attaches to a token.
#pragma once

#include "syntax/ast/IStringLiteralValue.h"
#include "syntax/lexer/HereDocTokenValue.h"
#include "text/SharedString.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <variant>

namespace quorvale::php::syntax {

/// A scalar word and a reference part, laid out like the parser's value cell
/// so that the token provider can copy it over field by field: the scalar holds
/// an integer, a double's bits or a kind code; the first reference a string, a
/// heredoc value or a string literal with raw bytes; the second reference the
/// raw text of string pieces.
struct LexerTokenValue {
    using Reference = std::variant<std::monostate, text::SharedString, std::shared_ptr<const HereDocTokenValue>,
                                   std::shared_ptr<const ast::IStringLiteralValue>>;

    int64_t Scalar = 0;
    Reference Object;
    text::SharedString Object2;
    uint8_t Flag = 0;

    int64_t Long() const noexcept { return Scalar; }
    void SetLong(int64_t value) noexcept { Scalar = value; }
    double Double() const noexcept { return std::bit_cast<double>(Scalar); }
    void SetDouble(double value) noexcept { Scalar = std::bit_cast<int64_t>(value); }
    int32_t Kind() const noexcept { return static_cast<int32_t>(Scalar); }
    void SetKind(int32_t kind) noexcept { Scalar = kind; }

    /// Stores the first reference and clears the rest of the reference part.
    template <class T>
    void SetObject(T&& value) {
        Object = std::forward<T>(value);
        Object2 = {};
        Flag = 0;
    }
    void ClearReferences() noexcept {
        Object = std::monostate{};
        Object2 = {};
        Flag = 0;
    }

    /// The first reference as a string; empty when it holds something else.
    text::SharedString String() const {
        if (auto* s = std::get_if<text::SharedString>(&Object))
            return *s;
        return {};
    }
    std::shared_ptr<const HereDocTokenValue> HereDocValue() const {
        if (auto* h = std::get_if<std::shared_ptr<const HereDocTokenValue>>(&Object))
            return *h;
        return nullptr;
    }
};

} // namespace quorvale::php::syntax
