// Code actions made of a title, a known action, a span and a function that
// computes the new text from the document's tokens when the action is applied.
#pragma once

#include "refactoring/codeactions/ICodeAction.h"

#include <functional>
#include <memory>

namespace quorvale::php::refactoring::codeactions {

class SimpleCodeAction final : public ICodeAction {
public:
    using ReplacementFunction = std::function<std::u16string(codesense::parser::TokensBuffer*)>;

    /// An empty title or function fails with an argument-null error naming
    /// "title" or "getReplacementFunc".
    SimpleCodeAction(std::u16string title, ::quorvale::languageserver::protocol::CodeActionInfo info,
                     syntax::Span span, ReplacementFunction getReplacementFunc);

    const std::u16string& Title() const override { return title_; }
    const ::quorvale::languageserver::protocol::CodeActionInfo& Info() const override { return info_; }
    syntax::Span AppliableSpan() const override { return span_; }
    /// The position is not used.
    TextReplacement Apply(codesense::parser::TokensBuffer* tokens, int32_t position) override;

private:
    std::u16string title_;
    ::quorvale::languageserver::protocol::CodeActionInfo info_;
    syntax::Span span_;
    ReplacementFunction getReplacementFunc_;
};

class SimpleCompoundCodeAction final : public ICompoundCodeAction {
public:
    using ReplacementsFunction = std::function<void(codesense::parser::TokensBuffer*, const ReplacementSink&)>;

    SimpleCompoundCodeAction(std::u16string title, ::quorvale::languageserver::protocol::CodeActionInfo info,
                             syntax::Span span, ReplacementsFunction getReplacementFunc);

    const std::u16string& Title() const override { return title_; }
    const ::quorvale::languageserver::protocol::CodeActionInfo& Info() const override { return info_; }
    syntax::Span AppliableSpan() const override { return span_; }
    TextReplacement Apply(codesense::parser::TokensBuffer*, int32_t) override { return TextReplacement::Invalid(); }
    void Apply(codesense::parser::TokensBuffer* tokens, const ReplacementSink& sink) override;

private:
    std::u16string title_;
    ::quorvale::languageserver::protocol::CodeActionInfo info_;
    syntax::Span span_;
    ReplacementsFunction getReplacementFunc_;
};

using CodeActionList = std::vector<std::shared_ptr<ICodeAction>>;

} // namespace quorvale::php::refactoring::codeactions
