/*
 * Builds literal nodes in the arena and works out their spans and number flags. Create dispatches
 * on the type held by the variant, and string text goes on to a second choice between a compact
 * and a full node. Compact strings, booleans and null store only a start and derive their length,
 * with a negative start standing for an invalid span. The written source text is kept apart, as an
 * optional property.
 */
#include "syntax/ast/Literals.h"

#include "syntax/TreeVisitor.h"
#include "syntax/ast/ArgumentChecks.h"

namespace quorvale::php::syntax::ast {

// Holds only a view, so the characters must live elsewhere; SetSourceText puts them in the arena
// first.
class Literal::SourceTextProperty final : public PropertyObject {
public:
    explicit SourceTextProperty(std::u16string_view text) noexcept : Text(text) {}
    std::u16string_view Text;
};

std::optional<std::u16string_view> Literal::SourceText() const {
    auto* stored = GetProperty<SourceTextProperty>();
    return stored ? std::optional<std::u16string_view>(stored->Text) : std::nullopt;
}

void Literal::SetSourceText(NodeArena& arena, std::optional<std::u16string_view> text) {
    // A present but empty text is still stored, so SourceText then returns an empty view, not
    // nullopt.
    if (text)
        SetProperty(arena.New<SourceTextProperty>(arena.CopyString(*text)));
    else
        RemoveProperty<SourceTextProperty>();
}

uint8_t Literal::DetermineNumberLiteralFlags(std::u16string_view text) noexcept {
    if (text.empty())
        return None;
    int flags = None;
    // A lone "0" is too short to have a prefix and gets no flag. "0o17" gives 0x04 | 0x08 = 0x0C,
    // and "1_000" skips this block and ends with 0x20.
    if (text.size() >= 2 && text[0] == u'0') {
        switch (text[1]) {
        case u'b':
            flags = IsBinary;
            break;
        case u'o':
            flags = LeadingZero | IsOctal;
            break;
        case u'x':
            flags = IsHex;
            break;
        case u'_':
            break;
        default:
            flags = LeadingZero;
            break;
        }
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == u'e' || text[i] == u'E') {
            flags |= HasExponent;
            break;
        }
    }
    if (text.find(u'_') != std::u16string_view::npos)
        flags |= HasSeparator;
    return static_cast<uint8_t>(flags);
}

Literal* Literal::Create(NodeArena& arena, syntax::Span span, const LiteralValue& value,
                         std::u16string_view sourceText) {
    int32_t start = span.IsValid() ? span.Start() : -1;
    struct Maker {
        NodeArena& arena;
        syntax::Span span;
        int32_t start;
        std::u16string_view text;
        Literal* operator()(std::monostate) const { return arena.New<NullLiteral>(start); }
        Literal* operator()(int64_t v) const {
            return arena.New<LongIntLiteral>(span, v, DetermineNumberLiteralFlags(text));
        }
        // Without this overload an int32_t could convert equally well to int64_t, double or bool,
        // and the visit would not compile.
        Literal* operator()(int32_t v) const { return (*this)(static_cast<int64_t>(v)); }
        Literal* operator()(double v) const {
            return arena.New<DoubleLiteral>(span, v,
                                            static_cast<uint8_t>(DetermineNumberLiteralFlags(text) | IsDouble));
        }
        Literal* operator()(bool v) const { return arena.New<BoolLiteral>(start, v); }
        Literal* operator()(std::u16string_view v) const { return StringLiteral::Create(arena, span, v); }
        Literal* operator()(const IStringLiteralValue* v) const {
            if (!v)
                return arena.New<NullLiteral>(start);
            // The string returned by ToString is a temporary; that is enough because
            // StringLiteral::Create copies it before returning.
            if (!v->Contains8bitText())
                return StringLiteral::Create(arena, span, v->ToString());
            // Only the pointer is kept here, so the value object must outlive the node.
            return arena.New<StringLiteral::RawStringLiteral>(span, v);
        }
        Literal* operator()(std::span<const uint8_t> v) const {
            return arena.New<BinaryStringLiteral>(span, arena.NewArray(v));
        }
    };
    return std::visit(Maker{arena, span, start, sourceText}, value);
}

void LongIntLiteral::VisitMe(TreeVisitor& visitor) {
    visitor.VisitLongIntLiteral(*this);
}
void DoubleLiteral::VisitMe(TreeVisitor& visitor) {
    visitor.VisitDoubleLiteral(*this);
}
// The nested string forms inherit this, so a visitor gets the same call whichever form was chosen.
void StringLiteral::VisitMe(TreeVisitor& visitor) {
    visitor.VisitStringLiteral(*this);
}

StringLiteral* StringLiteral::Create(NodeArena& arena, syntax::Span span, std::u16string_view text) {
    std::u16string_view value = arena.CopyString(text);
    // The compact node can only rebuild a length of text plus two. Text of 3 units in a span of 5
    // fits; an escape that makes 2 units fill a span of 5 needs the full node.
    if (span.IsValid() && static_cast<int64_t>(text.size()) + 2 == span.Length())
        return arena.New<Utf8SimpleStringLiteral>(span.Start(), value);
    return arena.New<Utf8StringLiteral>(span, value);
}

syntax::Span StringLiteral::Utf8SimpleStringLiteral::Span() const {
    return start_ < 0 ? syntax::Span::Invalid() : syntax::Span(start_, static_cast<int32_t>(value_.size()) + 2);
}

// The accessors dereference the pointer without testing it, so null has to be stopped here.
StringLiteral::RawStringLiteral::RawStringLiteral(syntax::Span span, const IStringLiteralValue* value)
    : span_(span), value_(NotNull(value, "value")) {}

std::u16string BinaryStringLiteral::ToString() const {
    throw NotSupportedException();
}
void BinaryStringLiteral::VisitMe(TreeVisitor& visitor) {
    visitor.VisitBinaryStringLiteral(*this);
}

// The length follows from the value: a start of 10 ends at 14 for true and 15 for false. SetSpan
// therefore keeps only the start it is given.
syntax::Span BoolLiteral::Span() const {
    return start_ < 0 ? syntax::Span::Invalid() : syntax::Span(start_, value_ ? 4 : 5);
}
void BoolLiteral::VisitMe(TreeVisitor& visitor) {
    visitor.VisitBoolLiteral(*this);
}

syntax::Span NullLiteral::Span() const {
    return start_ < 0 ? syntax::Span::Invalid() : syntax::Span(start_, 4);
}
void NullLiteral::VisitMe(TreeVisitor& visitor) {
    visitor.VisitNullLiteral(*this);
}

} // namespace quorvale::php::syntax::ast
