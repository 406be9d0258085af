// A simple name with its place in the text.
#pragma once

#include "syntax/Name.h"
#include "text/Span.h"

#include <string_view>

namespace quorvale::php::syntax {

class NameRef {
public:
    NameRef() = default;
    NameRef(syntax::Span span, syntax::Name name) : span_(span), name_(std::move(name)) {}
    NameRef(syntax::Span span, std::u16string_view name) : span_(span), name_(name) {}

    /// The invalid span with the empty base name.
    static NameRef Invalid() { return NameRef(syntax::Span::Invalid(), syntax::Name::EmptyBaseName()); }

    syntax::Span Span() const noexcept { return span_; }
    const syntax::Name& Name() const noexcept { return name_; }
    /// The name has a text and it is not empty.
    bool HasValue() const noexcept { return !name_.Value().IsEmpty(); }

private:
    syntax::Span span_;
    syntax::Name name_;
};

} // namespace quorvale::php::syntax
