// What one match of a caret-grammar symbol produces.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/ast/CallSignature.h"
#include "text/Span.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::codesense::parser {

namespace implementation {
struct RecognizedNode;
}

/// A name before the caret with the span of the whole name and of its last
/// part (the one being typed).
class QualifiedNameInfo {
public:
    QualifiedNameInfo(syntax::QualifiedName name, syntax::Span fullSpan, syntax::Span lastSpan)
        : name_(std::move(name)), fullSpan_(fullSpan), lastSpan_(lastSpan) {}
    /// The empty name at `position`: empty base name, both spans of length 0
    /// there. A negative position fails naming "position".
    explicit QualifiedNameInfo(int32_t position);

    const syntax::QualifiedName& QName() const noexcept { return name_; }
    syntax::Span FullSpan() const noexcept { return fullSpan_; }
    syntax::Span LastSpan() const noexcept { return lastSpan_; }
    std::u16string ToString() const { return name_.ToString(); }

private:
    syntax::QualifiedName name_;
    syntax::Span fullSpan_;
    syntax::Span lastSpan_;
};

/// A parameter variable in a function header.
struct FnParamInfo {
    /// Start of the parameter's variable token.
    int32_t Start = 0;
    /// Without the dollar sign; empty when only "$" is typed.
    std::u16string_view ParamName;
};

/// The variables already listed in a `global` statement, with their dollar
/// signs, in source order; duplicates are kept once and compared ordinally.
struct GlobalUseInfo {
    std::vector<std::u16string_view> Variables;
    bool Contains(std::u16string_view name) const noexcept;
};

/// The arguments of a bracket group, one per argument (an empty group has one
/// empty argument).
struct ArgumentList {
    std::span<const syntax::ast::ActualParam> Items;
};

/// The value of a match (a recognised caret element for the start symbol).
/// `std::monostate` is null: the value of an optional
/// symbol that did not match. Texts point into the document or into the
/// recognition's arena; records and nodes live in that arena.
using RuleValue = std::variant<std::monostate, std::u16string_view, const QualifiedNameInfo*, const FnParamInfo*,
                               const GlobalUseInfo*, ArgumentList, syntax::ast::LangElement*, bool, syntax::Span,
                               implementation::RecognizedNode*>;

inline bool IsNull(const RuleValue& value) noexcept {
    return std::holds_alternative<std::monostate>(value);
}

/// The value as the action error message writes it ("null" for null).
std::string ToDisplayString(const RuleValue& value);

} // namespace quorvale::php::codesense::parser
