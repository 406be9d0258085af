// Call arguments, argument lists and array entries: value records stored inline.
#pragma once

#include "syntax/VariableNameRef.h"
#include "syntax/ast/Expression.h"

#include <cstdint>
#include <optional>
#include <span>

namespace quorvale::php::syntax {
class TreeVisitor;
}

namespace quorvale::php::syntax::ast {

/// The expression and name of a named argument (`name: expr`); immutable, in the arena.
struct NamedArgument {
    ast::Expression* Expression;
    VariableNameRef Name;
};

/// One argument of a call.
class ActualParam {
public:
    enum Flags : uint8_t { Default = 0, IsUnpack = 2, IsCallableConvert = 4 };

    ActualParam() = default;
    /// The shared empty argument list.
    static std::span<const ActualParam> EmptyArray() noexcept { return {}; }
    ActualParam(int32_t start, ast::Expression* expression, uint8_t flags = Default) noexcept
        : expression_(expression), start_(start), flags_(flags) {}
    /// A named argument.
    ActualParam(int32_t start, const NamedArgument* named, uint8_t flags = Default) noexcept
        : expression_(named ? named->Expression : nullptr), named_(named), start_(start), flags_(flags) {}

    /// The argument's expression (also of a named argument); null for the placeholder.
    ast::Expression* Expression() const noexcept { return expression_; }
    /// The name of a named argument.
    std::optional<VariableNameRef> Name() const {
        return named_ ? std::optional<VariableNameRef>(named_->Name) : std::nullopt;
    }
    const NamedArgument* Named() const noexcept { return named_; }
    int32_t Start() const noexcept { return start_; }
    uint8_t ArgumentFlags() const noexcept { return flags_; }
    bool IsSpread() const noexcept { return (flags_ & IsUnpack) != 0; }
    bool IsPlaceholder() const noexcept { return (flags_ & IsCallableConvert) != 0; }
    /// From the start to the end of the expression; the three dots of a
    /// placeholder; otherwise invalid.
    syntax::Span Span() const;
    void VisitMe(TreeVisitor& visitor) const;

private:
    ast::Expression* expression_ = nullptr;
    const NamedArgument* named_ = nullptr;
    int32_t start_ = 0;
    uint8_t flags_ = 0;
};

/// An argument list with its parentheses.
class CallSignature {
public:
    CallSignature() noexcept : span_(syntax::Span::Invalid()) {}
    CallSignature(std::span<const ActualParam> parameters, syntax::Span span) noexcept
        : parameters_(parameters), span_(span) {}
    std::span<const ActualParam> Parameters() const noexcept { return parameters_; }
    syntax::Span Span() const noexcept { return span_; }
    /// No arguments and no parentheses.
    static CallSignature Empty() noexcept { return CallSignature(); }
    /// The one-argument placeholder list of `f(...)`, copied into `storage`.
    static std::span<const ActualParam> CreateCallableConvert(int32_t start, ActualParam& storage) noexcept {
        storage = ActualParam(start, static_cast<ast::Expression*>(nullptr), ActualParam::IsCallableConvert);
        return std::span<const ActualParam>(&storage, 1);
    }
    bool IsCallableConvert() const noexcept { return parameters_.size() == 1 && parameters_[0].IsPlaceholder(); }

private:
    std::span<const ActualParam> parameters_;
    syntax::Span span_;
};

/// One entry of `array(...)`, `[...]` or `list(...)`; no span of its own.
class ArrayItem {
public:
    enum class Kind : uint8_t { Value = 0, ByRef = 1, Spread = 2 };

    ArrayItem() = default;
    /// The factory forms; a missing value is an argument-null error naming "value".
    static ArrayItem CreateValue(ast::Expression* index, ast::Expression* value);
    static ArrayItem CreateRef(ast::Expression* index, ast::Expression* variable);
    static ArrayItem CreateSpread(ast::Expression* value);
    /// The compact form of the parser's value cell: no key, no value and kind 0
    /// give the empty item (a skipped position of a destructuring list).
    static ArrayItem CreateFromCompressed(ast::Expression* key, ast::Expression* value, uint8_t kind);

    ast::Expression* Value() const noexcept { return value_; }
    ast::Expression* Index() const noexcept { return index_; }
    Kind ItemKind() const noexcept { return kind_; }
    bool IsByRef() const noexcept { return kind_ == Kind::ByRef; }
    bool IsSpread() const noexcept { return kind_ == Kind::Spread; }
    /// No key and no value.
    bool IsEmpty() const noexcept { return !value_ && !index_; }
    void VisitMe(TreeVisitor& visitor) const;

private:
    ArrayItem(ast::Expression* value, ast::Expression* index, Kind kind) noexcept
        : value_(value), index_(index), kind_(kind) {}

    ast::Expression* value_ = nullptr;
    ast::Expression* index_ = nullptr;
    Kind kind_ = Kind::Value;
};

} // namespace quorvale::php::syntax::ast
