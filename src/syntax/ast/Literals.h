// Literal nodes: integers, floating-point numbers, strings, booleans and null.
#pragma once

#include "syntax/ast/Expression.h"
#include "syntax/ast/IStringLiteralValue.h"
#include "syntax/ast/NodeArena.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quorvale::php::syntax::ast {

/// The values `Literal::Create` accepts, picked by their type.
using LiteralValue = std::variant<std::monostate, int64_t, int32_t, double, bool, std::u16string_view,
                                  const IStringLiteralValue*, std::span<const uint8_t>>;

class Literal : public Expression {
public:
    /// The number flags of a literal's source text.
    enum NumberFlags : uint8_t {
        None = 0,
        IsDouble = 0x01,
        IsBinary = 0x02,
        LeadingZero = 0x04,
        IsOctal = 0x08,
        IsHex = 0x10,
        HasSeparator = 0x20,
        HasExponent = 0x40,
    };

    /// The literal as written, kept in the bag so that a literal without it costs nothing.
    std::optional<std::u16string_view> SourceText() const;
    /// Stores the text in `arena`; none removes the entry.
    void SetSourceText(NodeArena& arena, std::optional<std::u16string_view> text);

    /// Makes the node for `value`: none → null, integers → long, floating
    /// point → double (flag 0x01 added), Boolean → bool, text → string, a
    /// string value with raw bytes → raw string, bytes → binary string.
    /// Texts and bytes are copied into `arena`.
    static Literal* Create(NodeArena& arena, syntax::Span span, const LiteralValue& value,
                           std::u16string_view sourceText);
    static uint8_t DetermineNumberLiteralFlags(std::u16string_view text) noexcept;

private:
    class SourceTextProperty;
};

class LongIntLiteral final : public Literal {
public:
    LongIntLiteral(syntax::Span span, int64_t value, uint8_t flags) : span_(span), value_(value), flags_(flags) {}
    int64_t Value() const noexcept { return value_; }
    uint8_t Flags() const noexcept { return flags_; }
    Operations Operation() const override { return Operations::LongIntLiteral; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    int64_t value_;
    uint8_t flags_;
};

class DoubleLiteral final : public Literal {
public:
    /// Flag 0x01 is always set.
    DoubleLiteral(syntax::Span span, double value, uint8_t flags)
        : span_(span), value_(value), flags_(static_cast<uint8_t>(flags | IsDouble)) {}
    double Value() const noexcept { return value_; }
    uint8_t Flags() const noexcept { return flags_; }
    Operations Operation() const override { return Operations::DoubleLiteral; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    double value_;
    uint8_t flags_;
};

class StringLiteral : public Literal, public IStringLiteralValue {
public:
    Operations Operation() const override { return Operations::StringLiteral; }
    void VisitMe(TreeVisitor& visitor) override;
    /// The compact form when the span is the text and its two quotes, else the full form.
    static StringLiteral* Create(NodeArena& arena, syntax::Span span, std::u16string_view text);

    class Utf8StringLiteral;
    class Utf8SimpleStringLiteral;
    class RawStringLiteral;
};

class StringLiteral::Utf8StringLiteral final : public StringLiteral {
public:
    /// `value` must live as long as the tree.
    Utf8StringLiteral(syntax::Span span, std::u16string_view value) : span_(span), value_(value) {}
    std::u16string_view Value() const noexcept { return value_; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    bool Contains8bitText() const override { return false; }
    std::u16string ToString() const override { return std::u16string(value_); }

private:
    syntax::Span span_;
    std::u16string_view value_;
};

class StringLiteral::Utf8SimpleStringLiteral final : public StringLiteral {
public:
    Utf8SimpleStringLiteral(int32_t start, std::u16string_view value) : value_(value), start_(start) {}
    std::u16string_view Value() const noexcept { return value_; }
    /// From the start over the text and its two quotes; invalid without a start.
    syntax::Span Span() const override;
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    bool Contains8bitText() const override { return false; }
    std::u16string ToString() const override { return std::u16string(value_); }

private:
    std::u16string_view value_;
    int32_t start_;
};

class StringLiteral::RawStringLiteral final : public StringLiteral {
public:
    RawStringLiteral(syntax::Span span, const IStringLiteralValue* value);
    const IStringLiteralValue* Value() const noexcept { return value_; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    bool Contains8bitText() const override { return value_->Contains8bitText(); }
    std::u16string ToString() const override { return value_->ToString(); }

private:
    syntax::Span span_;
    const IStringLiteralValue* value_;
};

class BinaryStringLiteral final : public Literal, public IStringLiteralValue {
public:
    BinaryStringLiteral(syntax::Span span, std::span<const uint8_t> value) : span_(span), value_(value) {}
    std::span<const uint8_t> Value() const noexcept { return value_; }
    Operations Operation() const override { return Operations::BinaryStringLiteral; }
    syntax::Span Span() const override { return span_; }
    void SetSpan(syntax::Span span) override { span_ = span; }
    bool Contains8bitText() const override { return true; }
    /// Bytes have no text: a not-supported error.
    std::u16string ToString() const override;
    void VisitMe(TreeVisitor& visitor) override;

private:
    syntax::Span span_;
    std::span<const uint8_t> value_;
};

class BoolLiteral final : public Literal {
public:
    BoolLiteral(int32_t start, bool value) : start_(start), value_(value) {}
    bool Value() const noexcept { return value_; }
    Operations Operation() const override { return Operations::BoolLiteral; }
    /// Over 4 ("true") or 5 ("false") whatever the letter case; invalid without a start.
    syntax::Span Span() const override;
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    int32_t start_;
    bool value_;
};

class NullLiteral final : public Literal {
public:
    explicit NullLiteral(int32_t start) : start_(start) {}
    Operations Operation() const override { return Operations::NullLiteral; }
    syntax::Span Span() const override;
    void SetSpan(syntax::Span span) override { start_ = span.IsValid() ? span.Start() : -1; }
    void VisitMe(TreeVisitor& visitor) override;

private:
    int32_t start_;
};

} // namespace quorvale::php::syntax::ast
