// A qualified name with its place in the text.
#pragma once

#include "syntax/QualifiedName.h"
#include "text/Span.h"

namespace quorvale::php::syntax {

class QualifiedNameRef {
public:
    QualifiedNameRef() = default;
    QualifiedNameRef(syntax::Span span, syntax::QualifiedName name) : span_(span), name_(std::move(name)) {}

    /// The invalid span with the empty simple name.
    static QualifiedNameRef Invalid() {
        return QualifiedNameRef(syntax::Span::Invalid(),
                                syntax::QualifiedName(Name::EmptyBaseName(), Name::EmptyNames(), false));
    }

    syntax::Span Span() const noexcept { return span_; }
    const syntax::QualifiedName& QualifiedName() const noexcept { return name_; }
    /// A non-empty base name, or at least one part.
    bool HasValue() const noexcept { return !name_.Name().Value().IsEmpty() || !name_.Namespaces().empty(); }

private:
    syntax::Span span_;
    syntax::QualifiedName name_;
};

} // namespace quorvale::php::syntax
