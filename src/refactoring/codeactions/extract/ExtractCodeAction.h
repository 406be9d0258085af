// Extraction actions: selected statements or an expression become a new
// function (a private method in a method) and a call; a selected literal or
// constant array becomes a constant and its use.
#pragma once

#include "refactoring/codeactions/ICodeActionWithPlaceholder.h"
#include "refactoring/codeactions/extract/ExtractFlowAnalysis.h"
#include "syntax/ast/LangElement.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::refactoring::codeactions::extract {

/// "Extract constant and replace" from "ExtractConstantAndReplace": words
/// split before upper-case letters, lower-cased, the first letter upper-case.
std::u16string TitleFromId(std::u16string_view id);

/// The title, known action, placeholder and default name both extractions
/// share, over the interface the action implements.
template <class TInterface>
class ExtractCodeAction : public TInterface {
public:
    /// The words of the action's id: "Extract function", "Extract constant",
    /// "Extract constant and replace".
    const std::u16string& Title() const override { return title_; }
    const ::quorvale::languageserver::protocol::CodeActionInfo& Info() const override { return info_; }
    const std::u16string& Placeholder() const override { return placeholder_; }
    const std::u16string& DefaultValue() const override { return defaultValue_; }
    using ICompoundCodeAction::Apply;
    TextReplacement Apply(codesense::parser::TokensBuffer*, int32_t) override { return TextReplacement::Invalid(); }

protected:
    ExtractCodeAction(const ::quorvale::languageserver::protocol::CodeActionInfo& info, std::u16string placeholder,
                      std::u16string defaultValue)
        : info_(info), title_(TitleFromId(info.Id.value_or(u""))), placeholder_(std::move(placeholder)),
          defaultValue_(std::move(defaultValue)) {}

private:
    ::quorvale::languageserver::protocol::CodeActionInfo info_;
    std::u16string title_;
    std::u16string placeholder_;
    std::u16string defaultValue_;
};

class ExtractFunctionCodeAction final : public ExtractCodeAction<IExtractCodeAction> {
public:
    static constexpr std::u16string_view PlaceholderName = u"__new_func_name__";

    /// `elements`: statements, or one expression, in source order, standing
    /// under `container`.
    ExtractFunctionCodeAction(syntax::ast::LangElement* container, std::vector<syntax::ast::LangElement*> elements,
                              ExtractFlowAnalysis::ByRefTest byRef = nullptr);

    syntax::Span AppliableSpan() const override { return ElementsSpan(); }
    /// From the start of the first element's extent to the end of the last one's.
    syntax::Span ElementsSpan() const;
    /// The element's entire span, and for an `if` of the colon form also the
    /// `endif` that closes it and what ends that (`;` or `?>`), which the
    /// statement's own span leaves out.
    static syntax::Span Extent(const syntax::ast::LangElement* element);
    /// Where the new function goes: at the named owner (its doc comment and
    /// attributes included), else at the statement of the file or namespace
    /// that holds the elements; -1 when there is none.
    int32_t InsertionPoint() const;
    const std::vector<syntax::ast::LangElement*>& Elements() const noexcept { return elements_; }
    syntax::ast::LangElement* Container() const noexcept { return container_; }
    const ExtractFlowAnalysis::ByRefTest& ByRef() const noexcept { return byRef_; }

    using ExtractCodeAction<IExtractCodeAction>::Apply;
    /// The new declaration at its insertion point, then the call in place of the elements.
    void Apply(codesense::parser::TokensBuffer* tokens, const ReplacementSink& sink) override;

    /// The function, method, closure, arrow function or property hook whose
    /// body holds `element`, else the file's global code.
    static syntax::ast::LangElement* BodyOwner(syntax::ast::LangElement* element);
    /// The innermost function or method declaration that is `element` or holds it.
    static syntax::ast::LangElement* NamedOwner(syntax::ast::LangElement* element);

private:
    syntax::ast::LangElement* container_;
    std::vector<syntax::ast::LangElement*> elements_;
    ExtractFlowAnalysis::ByRefTest byRef_;
};

class ExtractConstantCodeAction final : public ExtractCodeAction<IExtractConstantCodeAction> {
public:
    static constexpr std::u16string_view PlaceholderName = u"__new_const_name__";

    /// A null expression fails with an argument-null error naming "expression".
    explicit ExtractConstantCodeAction(syntax::ast::Expression* expression, bool replaceAll = false);

    syntax::Span AppliableSpan() const override;
    std::shared_ptr<IExtractConstantCodeAction> WithReplaceAllInScope() const override;
    std::shared_ptr<IExtractConstantCodeAction> WithReplaceOnlyExpression() const override;
    syntax::ast::Expression* Target() const noexcept { return expression_; }

    using ExtractCodeAction<IExtractConstantCodeAction>::Apply;
    /// The declaration, then the selected expression's use (or every equal
    /// expression's in the scope, after the insertion point).
    void Apply(codesense::parser::TokensBuffer* tokens, const ReplacementSink& sink) override;

    struct Placement {
        syntax::ast::LangElement* Scope = nullptr;
        int32_t InsertionPoint = -1;
        int32_t LinePosition = -1;
        bool IsClassConstant = false;
        std::u16string_view ReferencePrefix;
    };
    /// Where the new constant goes; no class and no global code above the
    /// expression is an invalid-operation error.
    static Placement ResolveConstantPlacement(syntax::ast::Expression* expression);

private:
    syntax::ast::Expression* expression_;
    bool replaceAll_;
};

} // namespace quorvale::php::refactoring::codeactions::extract
