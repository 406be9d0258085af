// The condition of a conditional return type, such as «($value is int ? A : B)»
// or «($count > 0 ? A : B)». Its texts are views that live during the factory
// calls only.
#pragma once

#include "text/Span.h"

#include <string_view>

namespace quorvale::php::doccomments {

template <class T>
struct ConditionOperation {
    /// The type after "is"; empty for "is true", "is false", "is empty" and comparisons.
    T TargetType{};
    /// As written, with its "$" when it has one.
    std::u16string_view Subject;
    syntax::Span SubjectSpan{};
    /// "is", "==", "<", ">", "<=" or ">=".
    std::u16string_view Operator;
    /// The compared constant as written (quotes kept), "true" or "false" as
    /// written for "is true"/"is false"; empty otherwise.
    std::u16string_view Value;

    bool IsInstanceOf() const noexcept { return Operator == u"is"; }
};

} // namespace quorvale::php::doccomments
