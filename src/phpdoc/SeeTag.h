// Tags that name code: «@see», «@uses» and PHPUnit's «@dataProvider».
#pragma once

#include "phpdoc/CommonTag.h"
#include "syntax/NameRef.h"
#include "syntax/QualifiedNameRef.h"

namespace quorvale::php::doccomments {

/// Keeps its reference as written; `ParseSee` tells its parts apart on demand.
class SeeTag final : public CommonTag {
public:
    int32_t TextStart() const noexcept { return textStart_; }
    syntax::Span TextSpan() const noexcept;

    /// A URL, a class member, a function, a class or a plain name, and the
    /// description after it. `offset` is the file position of the text.
    static bool ParseSee(std::u16string_view text, int32_t offset, std::u16string& description, syntax::Span& urlSpan,
                         syntax::QualifiedNameRef& className, syntax::NameRef& memberName,
                         syntax::QualifiedNameRef& functionName, syntax::QualifiedNameRef& name);

    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;

private:
    int32_t textStart_ = -1;
};

/// The name of a function or method written after the tag.
class MethodRefTag : public CommonTag {
public:
    syntax::NameRef FunctionName() const;
    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;

private:
    text::SharedString referenced_;
    int32_t referencedStart_ = 0;
};

class DataProviderTag final : public MethodRefTag {};

} // namespace quorvale::php::doccomments
