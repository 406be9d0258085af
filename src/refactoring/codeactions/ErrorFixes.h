// Quick fixes of analysis diagnostics: the diagnostic's own replacement, and
// the fixes of the kinds that keep what a fix needs (class names that break
// the autoload mapping, unknown properties, deprecated calls, surplus
// arguments, implicitly nullable parameters, unnecessary parentheses).
#pragma once

#include "refactoring/codeactions/ICodeAction.h"
#include "types/errors/CommonError.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::refactoring::codeactions {

using controlflow::analysis::errors::CommonError;

/// A quick fix that also names the diagnostic it fixes.
class IErrorFixCodeAction : public ICodeAction {
public:
    virtual const CommonError& Error() const = 0;
};

class ErrorFixCodeAction final : public IErrorFixCodeAction {
public:
    using ReplacementFunction = std::function<std::optional<std::u16string>(codesense::parser::TokensBuffer*)>;

    /// Replaces the diagnostic's span. A missing diagnostic fails naming
    /// "err", a missing title "title".
    ErrorFixCodeAction(const CommonError* err, const std::optional<std::u16string>& title,
                       std::optional<std::u16string> replacement);
    /// The text is computed from the tokens when applied; a missing
    /// function fails naming "replacement". The title may be absent (the
    /// editor then shows the replacement text).
    ErrorFixCodeAction(const CommonError* err, std::optional<std::u16string> title, syntax::Span span,
                       ReplacementFunction replacement,
                       std::optional<::quorvale::languageserver::protocol::CodeActionInfo> info = std::nullopt);

    const CommonError& Error() const override { return error_; }
    /// Empty when the fix has no title of its own.
    const std::u16string& Title() const override { return title_; }
    bool HasTitle() const noexcept { return hasTitle_; }
    const ::quorvale::languageserver::protocol::CodeActionInfo& Info() const override { return info_; }
    syntax::Span AppliableSpan() const override { return span_; }
    /// The position is not used. A function that computes no text (no
    /// tokens) gives `TextReplacement::Invalid()`.
    TextReplacement Apply(codesense::parser::TokensBuffer* tokens, int32_t position) override;

private:
    CommonError error_;
    std::u16string title_;
    bool hasTitle_ = false;
    std::u16string text_;
    ReplacementFunction function_;
    syntax::Span span_;
    ::quorvale::languageserver::protocol::CodeActionInfo info_;
};

class ErrorFixResolver {
public:
    ErrorFixResolver() = delete;
    using FixList = std::vector<std::shared_ptr<IErrorFixCodeAction>>;

    /// The fixes of one diagnostic, in order: its own replacement, then those
    /// of its kind. `project` (may be null) is needed only for property names.
    static FixList GetCodeFixes(const nodes::project::IProject* project, const CommonError& err);
    /// The replacement of a deprecated call that has one.
    static std::shared_ptr<IErrorFixCodeAction> SuggestFix(const CommonError& err);
    /// The declared properties the unknown one may have meant, in the order found.
    static std::vector<std::u16string> ResolveFieldNameSuggestions(const nodes::project::IProject* project,
                                                                   const CommonError& err);
};

} // namespace quorvale::php::refactoring::codeactions
