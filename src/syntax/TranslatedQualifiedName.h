// A name as written in a file together with the name to use for it.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/QualifiedNameRef.h"
#include "text/Span.h"

#include <optional>

namespace quorvale::php::syntax {

class TranslatedQualifiedName {
public:
    TranslatedQualifiedName() = default;
    /// Both names are `name`, with no fallback.
    TranslatedQualifiedName(const syntax::QualifiedName& name, syntax::Span span)
        : name_(span, name), untranslatedName_(name) {}
    TranslatedQualifiedName(QualifiedNameRef name, syntax::QualifiedName untranslatedName,
                            std::optional<syntax::QualifiedName> fallbackName)
        : name_(std::move(name)), untranslatedName_(std::move(untranslatedName)),
          fallbackName_(std::move(fallbackName)) {}

    /// The name to use, with its span.
    const QualifiedNameRef& Name() const noexcept { return name_; }
    /// The name as written.
    const syntax::QualifiedName& UntranslatedName() const noexcept { return untranslatedName_; }
    /// The global name that a function or constant name inside a namespace
    /// may also mean.
    const std::optional<syntax::QualifiedName>& FallbackName() const noexcept { return fallbackName_; }

private:
    QualifiedNameRef name_;
    syntax::QualifiedName untranslatedName_;
    std::optional<syntax::QualifiedName> fallbackName_;
};

} // namespace quorvale::php::syntax
