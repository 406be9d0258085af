/*
 * Buffers the white space in front of a token and decides how many line breaks replace it. When
 * white space arrives, the token and statement before it may ask for a count; when the next token
 * arrives it may ask too, and only then is the result printed and the counts set back to -1. The
 * count for type declarations beats the general one, which beats the limit on blank lines. The
 * scope element and statement are saved after a token is passed on, so the next call can compare
 * the old position with the new one.
 */
#include "formatter/BlankLinesLimitter.h"

#include "formatter/helpers/NewLinesUtils.h"
#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"

#include <algorithm>

namespace quorvale::php::formatter {

using namespace syntax::ast;
using helpers::NewLinesUtils;
using helpers::TokenExtensions;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Span;
using syntax::Tokens;
using visitor::TreeContextExtensions;

namespace {

bool IsOpenTag(Tokens token) noexcept {
    return token == Tokens::T_OPEN_TAG || token == Tokens::T_OPEN_TAG_WITH_ECHO;
}

bool IsComment(Tokens token) noexcept {
    return token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT;
}

// An invalid span overlaps nothing, so while classHeader_ is still invalid the first class header
// passes the test in OnToken.
bool Overlap(Span a, Span b) noexcept {
    return a.IsValid() && b.IsValid() && a.Start() < helpers::SpanUtils::End(b) &&
           b.Start() < helpers::SpanUtils::End(a);
}

bool IsReturn(const LangElement* element) noexcept {
    auto* jump = NodeCast<JumpStmt>(element);
    return jump && jump->Type() == JumpStmt::Types::Return;
}

} // namespace

// -1 means "no request" and differs from 0, which asks for no blank line at all. A missing value
// and a setting of -5 both give -1, 0 stays 0, and 250 comes back as 100.
int32_t BlankLinesLimitter::ReadCount(settings::IFormatSettings& settings, const Setting& setting) {
    settings::OptionalInt value = FormatSettingExtensions2::GetSettingValue(settings, setting);
    if (!value || *value <= -1)
        return -1;
    return std::min(*value, MaxCount);
}

// The larger request wins: with count at 1, a setting of 2 gives 2 and a setting of 0 leaves 1.
// The result tells whether the setting holds a count, not whether count changed; callers stop at
// the first rule that answers true.
bool BlankLinesLimitter::Raise(int32_t& count, const Setting& setting) {
    int32_t value = ReadCount(*settings_, setting);
    if (value < 0)
        return false;
    count = std::max(count, value);
    return true;
}

// Overwrites the count even with a smaller one. OnToken can still raise it afterwards, so with 1
// blank line after a class and 2 before a function, a function that follows a class gets 2.
bool BlankLinesLimitter::SetTo(int32_t& count, const Setting& setting) {
    int32_t value = ReadCount(*settings_, setting);
    if (value < 0)
        return false;
    count = value;
    return true;
}

void BlankLinesLimitter::ConsumeToken(Tokens token, std::u16string_view text, Span span) {
    if (token == Tokens::T_WHITESPACE) {
        // White space replaces what is held, so a break inserted after a
        // blank lets the blank go; but a break inserted after a line break
        // (the blank line after use statements) adds to it.
        if (held_ && NewLinesUtils::ContainsNewLine(held_) && !text.empty())
            held_ = texts_->Store(*held_, text);
        else
            held_ = text;
        // These rules run only when a white-space token arrives; two tokens handed over with
        // nothing between them meet only the rules of OnToken.
        OnWhiteSpace();
        return;
    }
    if (IsComment(token) && commentAfterMember_) {
        // A comment on the line of a property stays there.
        if (held_ && !held_->empty())
            WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, *held_, Span::Invalid());
        // PrintWhiteSpace is skipped on this path, so the held text is cleared here. The count
        // requested for the member stays set and applies to what follows the comment.
        held_.reset();
        WrapperComposer::ConsumeToken(token, text, span);
        commentAfterMember_ = false;
        return;
    }
    if (IsOpenTag(token)) {
        if (tokens_ && span.IsValid()) {
            // The position is kept because OpenTagRule runs later, once white space follows the
            // tag, and scans on from here.
            openTagIndex_ = tokens_->FindTokenIndex(span.Start());
            openTag_ = (*tokens_)[openTagIndex_];
        }
    } else {
        OnToken(token);
    }
    PrintWhiteSpace(token == Tokens::END);
    WrapperComposer::ConsumeToken(token, text, span);
    // Read after the token went through. At the next white space, a scope top that differs from
    // previousTop_ shows that the element has been left.
    previousTop_ = Context()->Scope().FirstOrDefault().Element;
    previousStatement_ = TreeContextExtensions::Get<Statement>(*Context());
}

// Scans from the token after the tag to the first closing tag. If that stands on the tag's own
// line, as in "<?php echo 1; ?>", nothing is requested; if it comes on a later line, or not at
// all, the setting applies. The tag is cleared on the way, so it is judged once.
bool BlankLinesLimitter::OpenTagRule() {
    if (!openTag_)
        return false; // without the token buffer nothing is known of the tags
    codesense::parser::TokenInfo tag = *openTag_;
    openTag_.reset();
    std::span<const codesense::parser::TokenInfo> all = tokens_->AllTokens();
    for (std::size_t i = static_cast<std::size_t>(std::max(openTagIndex_ + 1, 0)); i < all.size(); ++i)
        if (all[i].Token == Tokens::T_CLOSE_TAG) {
            if (all[i].Line == tag.Line)
                return true;
            break;
        }
    return Raise(ruleCount_, KnownSettings::BlankLinesAfterOpenTag);
}

// Asks on behalf of what stands before the white space. The order is the priority: the first rule
// whose setting holds a count ends the search, while a rule without a count lets the later ones
// answer.
void BlankLinesLimitter::OnWhiteSpace() {
    Tokens last = LastToken();
    LangElement* statement = previousStatement_;
    LangElement* declaration = nullptr;
    TypeDecl* type = nullptr;
    FieldDeclList* property = nullptr;
    ConstDeclList* constant = nullptr;
    NamespaceDecl* space = nullptr;
    LangElement* top = Context()->Scope().FirstOrDefault().Element;
    // In an empty body both ends of the class write to classCount_: with 0 set here and 1 asked
    // for at the closing brace, OnToken raises the count to 1.
    if (last == Tokens::T_LBRACE && statement && TokenExtensions::IsTypeDecl(statement, type) &&
        SetTo(classCount_, KnownSettings::BlankLinesBeforeClassBody))
        return;
    if (last == Tokens::T_LBRACE && statement && TokenExtensions::IsFunctionOrMethod(statement, declaration) &&
        Raise(ruleCount_, NodeCast<FunctionDecl>(declaration) ? KnownSettings::BlankLinesBeforeFunctionBody
                                                              : KnownSettings::BlankLinesBeforeMethodBody))
        return;
    if (last == Tokens::T_RBRACE && statement) {
        if (TokenExtensions::IsTypeDecl(statement, type) && SetTo(ruleCount_, KnownSettings::BlankLinesAfterClass))
            return;
        if (TokenExtensions::IsFunctionOrMethod(statement, declaration) &&
            SetTo(ruleCount_, NodeCast<FunctionDecl>(declaration) ? KnownSettings::BlankLinesAfterFunction
                                                                  : KnownSettings::BlankLinesAfterMethod))
            return;
    }
    // The delimiter alone is not enough. The scope top must also differ from the one saved with
    // the last token, which tells a finished member from a point still inside it.
    bool afterMemberEnd = last == Tokens::T_SEMI || last == Tokens::T_LBRACE;
    if (afterMemberEnd && previousTop_ != top && previousTop_) {
        if (TokenExtensions::IsProperty(previousTop_, property) &&
            Raise(ruleCount_, KnownSettings::BlankLinesAroundProperty)) {
            // With no line break after the property, a comment may follow on the same line; the
            // flag lets ConsumeToken pass it with its white space unchanged.
            if (!NewLinesUtils::ContainsNewLine(held_))
                commentAfterMember_ = true;
            return;
        }
        if (TokenExtensions::IsClassConstant(previousTop_, constant) &&
            Raise(ruleCount_, KnownSettings::BlankLinesAroundClassConstant))
            return;
    }
    if (afterMemberEnd && statement && TokenExtensions::IsNamespaceDecl(statement, space) &&
        Raise(ruleCount_, KnownSettings::BlankLinesAfterNamespace))
        return;
    // Needs a use statement behind and something else, or no statement, at the current position;
    // inside a use statement both are of that type and the rule stays silent.
    if (NodeCast<UseStatement>(statement) &&
        !NodeCast<UseStatement>(TreeContextExtensions::Get<Statement>(*Context())) &&
        Raise(ruleCount_, KnownSettings::BlankLinesAfterUseStatements))
        return;
    if (IsOpenTag(last))
        OpenTagRule();
}

// Asks on behalf of the token about to be printed, again with the first answer ending the search.
// The counts set by OnWhiteSpace are raised here, not replaced, and the limit on blank lines is
// worked out only when no rule answers.
void BlankLinesLimitter::OnToken(Tokens token) {
    const visitor::TreeContext& context = *Context();
    LangElement* top = context.Scope().FirstOrDefault().Element;
    Statement* current = TreeContextExtensions::Get<Statement>(context);
    auto* use = NodeCast<UseStatement>(current);
    auto* previousUse = NodeCast<UseStatement>(previousStatement_);
    if (use && !previousUse && Raise(ruleCount_, KnownSettings::BlankLinesBeforeUseStatements))
        return;
    // The comparison of pointers keeps the later tokens of one statement from asking again.
    if (use && previousUse && use != previousUse && use->Kind() != previousUse->Kind() &&
        Raise(ruleCount_, KnownSettings::BlankLinesBetweenUseTypes))
        return;
    NamespaceDecl* space = nullptr;
    if (token == Tokens::T_NAMESPACE && current && TokenExtensions::IsNamespaceDecl(current, space) &&
        Raise(ruleCount_, KnownSettings::BlankLinesBeforeNamespace))
        return;
    Span header = Span::Invalid();
    if ((TreeContextExtensions::IsInAnonymousClassStatement(context, header) ||
         TreeContextExtensions::IsInDeclHeader<visitor::DummyTypeDeclHeader>(context, header)) &&
        !Overlap(header, classHeader_) && Raise(classCount_, KnownSettings::BlankLinesBeforeClass)) {
        // Remembered so that only the first token of a header asks; without it, each further word
        // of "abstract class A" would be pushed down by blank lines too. A span sharing any part
        // with this one counts as the same header, while method and function headers are compared
        // for equality.
        classHeader_ = header;
        return;
    }
    Tokens last = LastToken();
    // The first statement after "{" gets no blank lines. When a comment inside the return's scope
    // leads it, the request goes in front of the comment, and the return after the comment asks
    // for nothing, so the two stay together.
    if (last != Tokens::T_LBRACE && !IsComment(last) && IsReturn(top) &&
        (token == Tokens::T_RETURN || IsComment(token)) && top->Span() != returnStatement_ &&
        Raise(ruleCount_, KnownSettings::BlankLinesBeforeReturnStatement)) {
        returnStatement_ = top->Span();
        return;
    }
    TypeDecl* type = nullptr;
    if (token == Tokens::T_RBRACE && current && TokenExtensions::IsTypeDecl(current, type) &&
        Raise(classCount_, KnownSettings::BlankLinesAfterClassBody))
        return;
    // Lambda headers are left out, so a closure in the middle of an expression is not set apart
    // like a method.
    if (TreeContextExtensions::IsInDeclHeader<visitor::DummyMethodDeclHeader>(context, header) &&
        !TreeContextExtensions::IsInLambdaFunctionHeader(context) && header != methodHeader_ &&
        Raise(ruleCount_, KnownSettings::BlankLinesBeforeMethod)) {
        methodHeader_ = header;
        return;
    }
    if (TreeContextExtensions::IsInDeclHeader<visitor::DummyFunctionDeclHeader>(context, header) &&
        header != functionHeader_ && Raise(ruleCount_, KnownSettings::BlankLinesBeforeFunction)) {
        functionHeader_ = header;
        return;
    }
    // One remembered span serves properties, constants and enum cases alike: the further tokens of
    // a member find their own span here and ask for nothing.
    if (top && top->Span() != member_) {
        FieldDeclList* property = nullptr;
        ConstDeclList* constant = nullptr;
        EnumCaseDecl* enumCase = nullptr;
        const Setting* setting = TokenExtensions::IsProperty(top, property) ? &KnownSettings::BlankLinesAroundProperty
                                 : TokenExtensions::IsClassConstant(top, constant)
                                     ? &KnownSettings::BlankLinesAroundClassConstant
                                 : TokenExtensions::IsEnumCase(top, enumCase) ? &KnownSettings::BlankLinesAroundEnumCase
                                                                              : nullptr;
        if (setting && Raise(ruleCount_, *setting)) {
            member_ = top->Span();
            return;
        }
    }
    int32_t limit = ReadCount(*settings_, KnownSettings::MaxBlankLines);
    if (limit < 0 || !held_)
        return;
    int32_t lines = NewLinesUtils::CountNewLines(*held_);
    // With a limit of 2 and 5 line breaks held, limitCount_ becomes 2, which in mid-file prints as
    // 3 breaks. With 2 breaks held nothing is set and the white space passes unchanged.
    if (lines > limit) {
        int32_t endLine = TokenExtensions::IsEndLine(LastToken(), LastText()) ? 1 : 0;
        limitCount_ = std::min(limit, std::max(0, lines - endLine));
    }
}

// Any request, even for 0 lines, means the held text is not printed as it came; PrintBlankLines
// looks at it only for the "\n" that completes an open tag's line.
void BlankLinesLimitter::PrintWhiteSpace(bool end) {
    int32_t count = classCount_ != -1 ? classCount_ : ruleCount_ != -1 ? ruleCount_ : limitCount_;
    if (count != -1)
        PrintBlankLines(count, end);
    else if (held_ && !held_->empty())
        WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, *held_, Span::Invalid());
    // Reset whether or not something was printed, so no request carries over to the gap after this
    // token.
    classCount_ = ruleCount_ = limitCount_ = -1;
    held_.reset();
}

void BlankLinesLimitter::PrintBlankLines(int32_t count, bool end) {
    Tokens last = LastToken();
    std::u16string_view lastText = LastText();
    bool lastEndsLine = !lastText.empty() && (lastText.back() == u'\r' || lastText.back() == u'\n');
    // Such a comment has already ended its line. Zero blank lines then need nothing more, and for
    // higher counts its own break stands in for the first one, which is what setting end
    // expresses.
    if (IsComment(last) && lastEndsLine) {
        if (count == 0)
            return;
        end = true;
    }
    if (IsOpenTag(last) && !lastText.empty() && lastText.back() == u'\r' && held_ && !held_->empty() &&
        held_->front() == u'\n') {
        // The tag took the "\r" of a "\r\n" that the white space finishes.
        WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, held_->substr(0, 1), Span::Invalid());
        // The "\n" above has ended the tag's line, so count breaks give exactly count blank lines,
        // without the extra one added below.
        if (count > 0)
            WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(count), Span::Invalid());
        return;
    }
    if (BlankLinesForbidden())
        return;
    // Two blank lines take 3 breaks in mid-file, since the first only ends the current line, but 2
    // when end is set. A count of 0 still gives one break, and so does a count of 1 with end set.
    int32_t breaks = !end && count > 0 ? count + 1 : end && count > 1 ? count : 1;
    WrapperComposer::ConsumeToken(Tokens::T_WHITESPACE, WhiteSpace()->NewLinesString(breaks), Span::Invalid());
}

// True inside a control-flow statement, function or type that is written on one line and that its
// setting keeps there; PrintBlankLines then adds no break. The span of the whole construct is
// tested, so a single line break anywhere in it lifts the ban.
bool BlankLinesLimitter::BlankLinesForbidden() const {
    const visitor::TreeContext& context = *Context();
    Statement* statement = TreeContextExtensions::Get<Statement>(context);
    if (statement && TokenExtensions::IsControlflowStatement(statement) &&
        !TreeContextExtensions::IsMultiline(context, statement->Span()) &&
        FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::KeepControlStatementsOnOneLine))
        return true;
    const auto& stack = context.Scope();
    LangElement* function = nullptr;
    LangElement* type = nullptr;
    // Goes outward from the innermost scope and keeps the first function and the first type it
    // meets, so a method nested in a closure's class is judged by its own span, not by that of the
    // outer function.
    for (int32_t i = 0; i < stack.Count() && !(function && type); ++i) {
        LangElement* element = stack[i].Element;
        if (!function && (NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element)))
            function = element;
        if (!type && NodeCast<TypeDecl>(element))
            type = element;
    }
    if (function && !TreeContextExtensions::IsMultiline(context, function->Span()) &&
        FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::KeepFunctionsOnOneLine))
        return true;
    return type && !TreeContextExtensions::IsMultiline(context, type->Span()) &&
           FormatSettingExtensions2::GetSettingValue(*settings_, KnownSettings::KeepClassesOnOneLine);
}

} // namespace quorvale::php::formatter
