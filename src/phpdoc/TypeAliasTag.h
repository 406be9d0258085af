// Tags that introduce names: templates, local type aliases, imported aliases,
// and «@psalm-trace».
#pragma once

#include "phpdoc/TypeVarDescTag.h"
#include "syntax/NameRef.h"
#include "syntax/ast/Expression.h"

namespace quorvale::php::doccomments {

class TypeAliasTag : public TypeVarDescTag {
public:
    bool HasVariable() const noexcept override { return false; }

    const text::SharedString& IdentifierName() const noexcept { return identifierName_; }
    int32_t IdentifierStart() const noexcept { return identifierStart_; }
    syntax::NameRef Identifier() const;
    void StoreIdentifier(syntax::Span span, std::u16string_view text);
    virtual bool IsImportType(text::SharedString& importedType, text::SharedString& importedFrom) const;

private:
    text::SharedString identifierName_;
    int32_t identifierStart_ = 0;
};

/// `TypeName` is the bound written after "of"; the variance is in `Name`.
class TemplateTag final : public TypeAliasTag {
public:
    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;
};

class TypeTag final : public TypeAliasTag {
public:
    TypeTag() = default;
    /// An alias that does not come from a comment.
    TypeTag(std::u16string_view name, std::u16string_view typeText);
    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;
};

class TypeImportTag final : public TypeAliasTag {
public:
    int32_t ImportedTypeStart() const noexcept { return importedTypeStart_; }
    const text::SharedString& ImportedType() const noexcept { return importedType_; }
    const text::SharedString& ImportedFrom() const noexcept { return importedFrom_; }
    int32_t ImportedFromStart() const noexcept { return importedFromStart_; }
    syntax::Span ImportedTypeSpan() const noexcept;
    syntax::Span ImportedFromSpan() const noexcept;
    bool IsImportType(text::SharedString& importedType, text::SharedString& importedFrom) const override;
    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;

private:
    int32_t importedTypeStart_ = -1;
    text::SharedString importedType_;
    text::SharedString importedFrom_;
    int32_t importedFromStart_ = -1;
};

/// The expression whose inferred type the analyser should report. The
/// expression is parsed only when the doc parser was given a way to parse
/// PHP code (`SetExpressionParser`); otherwise it stays null.
class TraceTag final : public CommonTag {
public:
    /// Parses PHP code (the run followed by ";") at a file position into a
    /// single expression allocated in the arena, or null.
    using ExpressionParser = syntax::ast::Expression* (*)(syntax::ast::NodeArena& arena, std::u16string_view code,
                                                          int32_t position);
    static void SetExpressionParser(ExpressionParser parser) noexcept;

    syntax::ast::Expression* Expression() const noexcept { return expression_; }
    void Parse(DocParser& parser) override;

private:
    syntax::ast::Expression* expression_ = nullptr;
};

} // namespace quorvale::php::doccomments
