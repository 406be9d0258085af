// A variable name with its place in the text.
#pragma once

#include "syntax/VariableName.h"
#include "text/Span.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax {

/// Keeps only the start: the span is derived from the name and covers the "$".
class VariableNameRef {
public:
    VariableNameRef() = default;
    VariableNameRef(syntax::Span span, VariableName name) : start_(span.Start()), name_(std::move(name)) {}

    /// The invalid span for a missing or empty name, else (start, length + 1).
    syntax::Span Span() const {
        if (name_.Value().IsEmpty())
            return syntax::Span::Invalid();
        return syntax::Span(start_, name_.Value().Length() + 1);
    }
    const VariableName& Name() const noexcept { return name_; }

    /// Compares the names exactly (not the positions).
    friend bool operator==(const VariableNameRef& a, const VariableNameRef& b) noexcept { return a.name_ == b.name_; }
    friend bool operator==(const VariableNameRef& a, const VariableName& b) noexcept { return a.name_ == b; }
    friend bool operator==(const VariableNameRef& a, std::u16string_view b) noexcept { return a.name_ == b; }

private:
    int32_t start_ = 0;
    VariableName name_;
};

} // namespace quorvale::php::syntax
