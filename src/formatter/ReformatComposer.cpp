#include "formatter/ReformatComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::SpanUtils;
using helpers::TokenExtensions;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Tokens;
using visitor::TreeContextExtensions;

namespace {

bool IsOpenTag(Tokens token) noexcept {
    return token == Tokens::T_OPEN_TAG || token == Tokens::T_OPEN_TAG_WITH_ECHO;
}

} // namespace

void ReformatComposer::OnBeforeConsumeToken(Tokens token, std::u16string_view text) noexcept {
    if (token != Tokens::T_COMMENT)
        return;
    // Adjacent line comments arrive as one token, so each of its lines may
    // carry a directive; the last one decides.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? text.npos : end - start);
        if (TokenExtensions::IsCommentDirective(line, u"@php-format on") ||
            TokenExtensions::IsCommentDirective(line, u"@formatter:on"))
            formatting_ = true;
        else if (TokenExtensions::IsCommentDirective(line, u"@php-format off") ||
                 TokenExtensions::IsCommentDirective(line, u"@formatter:off"))
            formatting_ = false;
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
}

void ReformatComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    OnBeforeConsumeToken(token, text);
    if (!formatting_) {
        // White space is held while formatting is off as well: the token
        // after it decides where it goes. Another token of the region takes
        // it to the printer unchanged; the comment that turns formatting on
        // takes it through the chain, so the composers see the line break
        // before that comment (without it they took the comment for the
        // continuation of the last one they saw, and indented it once more on
        // every run).
        if (token == Tokens::T_WHITESPACE) {
            Append(text);
            return;
        }
        Flush();
        WrapperComposer::ConsumeToken(token, text, span);
        return;
    }
    if (token == Tokens::END) {
        // A close tag that takes its line break along ends the file's line
        // already; another break after it would be page output.
        bool lastEndsLine = !LastText().empty() && (LastText().back() == u'\n' || LastText().back() == u'\r');
        if (LastToken() != Tokens::T_INLINE_HTML && !lastEndsLine && Allowed(KnownSettings::EndWithNewLine) &&
            pending_.find(u'\n') == std::u16string_view::npos)
            WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(1),
                                          syntax::Span::Invalid());
        Flush();
        WrapperComposer::ConsumeToken(token, text, span);
        return;
    }
    if (token == Tokens::T_WHITESPACE) {
        Append(text);
        return;
    }
    if (token == Tokens::T_RBRACE)
        closesOwnLineBrace_ = TakeOpenedOnOwnLine(span);
    if (token == Tokens::T_LBRACE)
        DecideOpenBrace();
    else
        Decide(token);
    Flush();
    WrapperComposer::ConsumeToken(token, text, span);
}

void ReformatComposer::Append(std::u16string_view text) {
    if (pending_.empty())
        pending_ = text;
    else if (pending_.data() + pending_.size() == text.data())
        pending_ = std::u16string_view(pending_.data(), pending_.size() + text.size()); // adjacent in the source
    else
        pending_ = texts_->Store(pending_, text);
}

void ReformatComposer::Flush() {
    if (pending_.empty())
        return;
    std::u16string_view text = pending_;
    pending_ = {};
    WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, text, syntax::Span::Invalid());
}

bool ReformatComposer::Allowed(const settings::FormatSettingDefinition<bool>& setting) {
    return FormatSettingExtensions2::GetSettingValue(*settings_, setting) &&
           !TokenExtensions::IsEndLine(LastToken(), LastText());
}

bool ReformatComposer::PendingHasNewLine() const noexcept {
    return pending_.find_first_of(u"\r\n") != std::u16string_view::npos;
}

bool ReformatComposer::FunctionWrappingAllowed() {
    if (!FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::KeepFunctionsOnOneLine))
        return true;
    const auto& scope = Context()->Scope();
    if (scope.Count() == 0)
        return false;
    LangElement* top = scope[0].Element;
    LangElement* declaration = nullptr;
    if (!top || !TokenExtensions::IsFunctionOrMethod(top, declaration))
        return true;
    return TreeContextExtensions::IsMultiline(*Context(), declaration->Span());
}

bool ReformatComposer::ClassWrappingAllowed() {
    if (!FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::KeepClassesOnOneLine))
        return true;
    const auto& scope = Context()->Scope();
    if (scope.Count() == 0)
        return false;
    LangElement* top = scope[0].Element;
    TypeDecl* declaration = nullptr;
    if (!top || !TokenExtensions::IsTypeDecl(top, declaration))
        return true;
    return TreeContextExtensions::IsMultiline(*Context(), declaration->Span());
}

void ReformatComposer::DecideOpenBrace() {
    Decide(Tokens::T_LBRACE);
    LangElement* top = Context()->Scope().FirstOrDefault().Element;
    if (top && top->Span().IsValid() && PendingHasNewLine())
        openedOnOwnLine_.push_back(top);
}

bool ReformatComposer::TakeOpenedOnOwnLine(syntax::Span closingBrace) {
    if (!closingBrace.IsValid())
        return false;
    // Elements that ended before this brace had their "}" elsewhere (or in a
    // format-off region); braces nest, so they sit on top.
    while (!openedOnOwnLine_.empty() && SpanUtils::End(openedOnOwnLine_.back()->Span()) < SpanUtils::End(closingBrace))
        openedOnOwnLine_.pop_back();
    if (openedOnOwnLine_.empty() || openedOnOwnLine_.back() != Context()->Scope().FirstOrDefault().Element)
        return false;
    openedOnOwnLine_.pop_back();
    return true;
}

void ReformatComposer::Decide(Tokens token) {
    std::u16string_view newLine = WhiteSpace()->NewLinesString(1);
    const auto& scope = Context()->Scope();
    const visitor::ScopeEntry top = scope.FirstOrDefault();
    LangElement* outer = scope.Count() > 1 ? scope[1].Element : nullptr;
    auto choose = [&](bool newLineWanted, std::u16string_view otherwise) {
        pending_ = newLineWanted ? newLine : otherwise;
    };
    if (token == Tokens::T_LBRACE) {
        if (LastToken() == Tokens::T_DOUBLE_COLON)
            return;
        bool block = top.As<BlockStmt>() != nullptr;
        if (block && (NodeCast<FunctionDecl>(outer) || NodeCast<MethodDecl>(outer)))
            return choose(Allowed(KnownSettings::OpenBraceOnNewLineForFunctions) && FunctionWrappingAllowed(), u" ");
        if (block && NodeCast<LambdaFunctionExpr>(outer))
            return choose(Allowed(KnownSettings::OpenBraceOnNewLineForLambdas), u" ");
        // The body of an anonymous class is the scope top at its "{" itself, so
        // it is tested before named types: otherwise the anonymous-class
        // setting would never decide. A one-line class kept by
        // KeepClassesOnOneLine keeps its brace too, or its "}" would break
        // only on the next run.
        if (top.As<AnonymousTypeDecl>())
            return choose(Allowed(KnownSettings::OpenBraceOnNewLineForAnonymousClasses) && ClassWrappingAllowed(),
                          u" ");
        if (top.As<NamedTypeDecl>())
            return choose(Allowed(KnownSettings::OpenBraceOnNewLineForTypes) && ClassWrappingAllowed(), u" ");
        if (auto* creation = top.As<NewEx>(); creation && NodeCast<AnonymousTypeRef>(creation->ClassNameRef()))
            return choose(Allowed(KnownSettings::OpenBraceOnNewLineForAnonymousClasses), u" ");
        if (block && NodeCast<NamespaceDecl>(outer))
            return choose(Allowed(KnownSettings::OpenBraceOnNewLineForNamespaces), u" ");
        if (!TreeContextExtensions::IsInEncapsedExpression(*Context()) &&
            !TreeContextExtensions::IsIn<UseStatement>(*Context()))
            return choose(Allowed(KnownSettings::OpenBraceOnNewLineForBlocks), u"");
    }
    if ((token == Tokens::T_ELSE || token == Tokens::T_ELSEIF) && !IsOpenTag(LastToken())) {
        if (TreeContextExtensions::IsInColonBlock(*Context()) && pending_.find(u'\n') != std::u16string_view::npos)
            return;
        return choose(Allowed(KnownSettings::ElseOnNewLine), u" ");
    }
    if (token == Tokens::T_CATCH)
        return choose(Allowed(KnownSettings::CatchOnNewLine), u" ");
    if (token == Tokens::T_FINALLY)
        return choose(Allowed(KnownSettings::FinallyOnNewLine), u" ");
    if (AtLineStart() || PendingHasNewLine())
        return;
    bool breakLine = false;
    if (token == Tokens::T_RBRACE)
        breakLine = !TreeContextExtensions::IsInEncapsedExpression(*Context()) &&
                    (closesOwnLineBrace_ || !TreeContextExtensions::IsInSingleLineExpression(*Context())) &&
                    FunctionWrappingAllowed() && ClassWrappingAllowed() && LastToken() != Tokens::T_OPEN_TAG;
    else if (token == Tokens::T_NAMESPACE)
        breakLine = !TreeContextExtensions::IsIn<visitor::DummyInsideBlockStmt>(*Context());
    if (!breakLine)
        return;
    std::size_t keep = pending_.find_last_not_of(u" \t");
    std::u16string_view kept = keep == std::u16string_view::npos ? std::u16string_view() : pending_.substr(0, keep + 1);
    pending_ = texts_->Store(kept, newLine);
}

} // namespace quorvale::php::formatter
