#include "formatter/IndentComposer.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/visitor/TreeContextExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::php::formatter {

using namespace syntax::ast;
using blade::HtmlScanState;
using blade::HtmlTokenCategory;
using helpers::SpanUtils;
using helpers::TokenExtensions;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;
using syntax::Tokens;
using visitor::TreeContextExtensions;

namespace {

bool HasLineBreak(std::u16string_view text) noexcept {
    return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

bool IsBlank(std::u16string_view text) noexcept {
    return text.find_first_not_of(u" \t") == std::u16string_view::npos;
}

/// The end of the line starting at `start` and the end of its line break.
void NextLine(std::u16string_view text, std::size_t start, std::size_t& end, std::size_t& next) noexcept {
    end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) {
        end = next = text.size();
        return;
    }
    next = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
}

std::u16string_view LeadingBlanks(std::u16string_view line) noexcept {
    return line.substr(0, std::min(line.find_first_not_of(u" \t"), line.size()));
}

} // namespace

IndentComposer::IndentComposer(visitor::TreeContext* context, IFormattingComposer* inner,
                               IWhiteSpaceService* whiteSpace, settings::IFormatSettings* settings, int32_t tabSize,
                               syntax::Span selection, codesense::parser::TokensBuffer* tokens,
                               std::u16string_view sourceText, helpers::RunTextBuffer* texts)
    : IndentCountingComposer(context, inner, whiteSpace, tabSize), settings_(settings), tokens_(tokens),
      sourceText_(sourceText), texts_(texts), selection_(selection) {
    if (!settings)
        throw ArgumentNullException("settings");
    indentHtml_ = FormatSettingExtensions2::GetSettingValue(*settings, KnownSettings::IndentHtmlByPhpBlocks);
    indentHeredoc_ = FormatSettingExtensions2::GetSettingValue(*settings, KnownSettings::IndentHeredoc);
    indentBraces_ = FormatSettingExtensions2::GetSettingValue(*settings, KnownSettings::IndentBraces);
}

std::u16string_view IndentComposer::Indentation(int32_t level) {
    if (level <= 0)
        return {};
    // Every line asks for one of a few levels: each string is made once.
    if (static_cast<std::size_t>(level) >= levels_.size()) {
        std::size_t from = levels_.size();
        levels_.resize(static_cast<std::size_t>(level) + 1);
        for (std::size_t i = from; i < levels_.size(); ++i)
            levels_[i] = WhiteSpace()->GetIndentationString(static_cast<int32_t>(i), 0);
    }
    return levels_[static_cast<std::size_t>(level)];
}

std::u16string_view IndentComposer::Columns(int32_t columns) {
    if (columns <= 0)
        return {};
    if (columns >= 256)
        return WhiteSpace()->GetIndentationString(0, columns);
    if (static_cast<std::size_t>(columns) >= columns_.size())
        columns_.resize(static_cast<std::size_t>(columns) + 1);
    std::u16string_view& cached = columns_[static_cast<std::size_t>(columns)];
    if (cached.empty())
        cached = WhiteSpace()->GetIndentationString(0, columns);
    return cached;
}

bool IndentComposer::AfterLineBreak() const noexcept {
    // The column alone cannot tell: it stays 0 along a line that has no
    // indentation, and HTML there is in the middle of that line.
    std::u16string_view last = LastText();
    return last.empty() || last.back() == u'\n' || last.back() == u'\r';
}

bool IndentComposer::InSelection(syntax::Span span) const noexcept {
    return !selection_.IsValid() || SpanUtils::Contains(selection_, span);
}

bool IndentComposer::IsLineBreakNext(syntax::Span span) const noexcept {
    if (!span.IsValid())
        return false;
    auto end = static_cast<std::size_t>(SpanUtils::End(span));
    return end < sourceText_.size() && (sourceText_[end] == u'\r' || sourceText_[end] == u'\n');
}

int32_t IndentComposer::CountIndentLevel(Tokens token, syntax::Span span) const {
    const visitor::TreeContext& context = *Context();
    int32_t level = TreeContextExtensions::ContextLevel(context);
    const auto& scope = context.Scope();
    for (int32_t i = 0; i < scope.Count(); ++i) {
        LangElement* element = scope[i].Element;
        if (!element)
            continue;
        // The if of an `else if` on the else's line opens no level of its own.
        if (!ifChain_.empty() && NodeCast<IfStmt>(element) &&
            std::find(ifChain_.begin(), ifChain_.end(), element) != ifChain_.end())
            --level;
        // Nor does a braced body of a case label.
        if (NodeCast<BlockStmt>(element)) {
            LangElement* parent = element->ContainingElement();
            if (NodeCast<CaseItem>(parent) || NodeCast<DefaultItem>(parent))
                --level;
        }
    }
    if (token == Tokens::T_COMMENT || token == Tokens::T_DOC_COMMENT) {
        LangElement* top = scope.Count() ? scope[0].Element : nullptr;
        if ((NodeCast<BlockStmt>(top) || NodeCast<SwitchStmt>(top) || NodeCast<TypeDecl>(top)) &&
            SpanUtils::Contains(top->Span(), span))
            ++level;
    }
    if (indentBraces_ && (token == Tokens::T_LBRACE || token == Tokens::T_RBRACE))
        ++level;
    return level;
}

void IndentComposer::UpdateIfChain(Tokens token) {
    IfStmt* innermost = TreeContextExtensions::Get<IfStmt>(*Context());
    if (!innermost) {
        ifChain_.clear();
        return;
    }
    if (token == Tokens::T_IF && pending_.empty() && !AtLineStart() &&
        NodeCast<IfStmt>(innermost->ContainingElement()) &&
        std::find(ifChain_.begin(), ifChain_.end(), innermost) == ifChain_.end())
        ifChain_.push_back(innermost);
}

void IndentComposer::FlushPending() {
    if (pending_.empty())
        return;
    std::u16string_view text = texts_->Store(pending_);
    pending_.clear();
    IndentCountingComposer::ConsumeToken(Tokens::T_WHITESPACE, text, syntax::Span::Invalid());
}

void IndentComposer::IndentLine(Tokens token, syntax::Span span) {
    if (pending_.empty() && !TokenExtensions::IsEndLine(LastToken(), LastText()))
        return;
    std::u16string_view indent = Indentation(CountIndentLevel(token, span));
    std::u16string_view text = pending_.empty() ? indent : texts_->Store(pending_, indent);
    pending_.clear();
    if (!text.empty())
        IndentCountingComposer::ConsumeToken(Tokens::T_WHITESPACE, text, syntax::Span::Invalid());
}

void IndentComposer::ConsumeToken(Tokens token, std::u16string_view text, syntax::Span span) {
    UpdateIfChain(token);
    if (!baseTaken_ && selection_.IsValid() && span.IsValid() && SpanUtils::Contains(selection_, span)) {
        baseTaken_ = true;
        baseLevel_ = TreeContextExtensions::ContextLevel(*Context());
    }
    if (token == Tokens::T_CLOSE_TAG)
        htmlLevel_ = TreeContextExtensions::ContextLevel(*Context()) - baseLevel_;
    if (token == Tokens::T_WHITESPACE) {
        if (text.find(u'\n') == std::u16string_view::npos) {
            // Spaces before a held break, or at the start of a line, give way
            // to the indentation the next token gets.
            if (pending_.empty() && !TokenExtensions::IsEndLine(LastToken(), LastText()))
                IndentCountingComposer::ConsumeToken(token, text, span);
            return;
        }
        for (char16_t c : text)
            if (!text::IsBlank(c))
                pending_.push_back(c);
        return;
    }
    if ((token == Tokens::T_OPEN_TAG || token == Tokens::T_OPEN_TAG_WITH_ECHO) && indentHtml_ &&
        (AfterLineBreak() || (LastToken() == Tokens::T_INLINE_HTML && lastHtmlLineBlank_ && lastHtmlLineStarts_))) {
        ConsumeOpenTag(token, text, span);
        return;
    }
    if (token == Tokens::T_INLINE_HTML && indentHtml_) {
        if (InSelection(span)) {
            ConsumeInlineHtml(text, span);
            return;
        }
        AdvanceScanners(text, 0, text.size());
    }
    if (indentHeredoc_) {
        if (token == Tokens::T_START_HEREDOC) {
            // The marker starts its line like any other token.
            IndentLine(token, span);
            // A heredoc inside another's interpolation has a shift of its
            // own; the outer one's comes back at the inner one's end.
            heredocs_.push_back(heredocPrefix_);
            StartHeredoc(span);
            IndentCountingComposer::ConsumeToken(token, text, span);
            return;
        }
        if (token == Tokens::T_END_HEREDOC || InHeredoc()) {
            // Breaks held inside an interpolation stay where they were.
            FlushPending();
            if (token == Tokens::T_ENCAPSED_AND_WHITESPACE) {
                text = IndentHeredoc(text, HasLineBreak(LastText()));
            } else if (token == Tokens::T_END_HEREDOC && !heredocPrefix_.empty()) {
                std::u16string_view last = LastText();
                bool shifted = last.size() >= heredocPrefix_.size() &&
                               last.substr(last.size() - heredocPrefix_.size()) == heredocPrefix_;
                if (!shifted) {
                    // After the marker's own line break, when it carries one.
                    std::size_t at = text.find_last_of(u"\r\n");
                    at = at == std::u16string_view::npos ? 0 : at + 1;
                    built_.assign(text.substr(0, at));
                    built_.append(heredocPrefix_);
                    built_.append(text.substr(at));
                    text = texts_->Store(built_);
                }
            }
            IndentCountingComposer::ConsumeToken(token, text, span);
            if (token == Tokens::T_END_HEREDOC && !heredocs_.empty()) {
                heredocPrefix_ = heredocs_.back();
                heredocs_.pop_back();
            }
            return;
        }
    }
    IndentLine(token, span);
    IndentCountingComposer::ConsumeToken(token, text, span);
}

void IndentComposer::ConsumeOpenTag(Tokens token, std::u16string_view text, syntax::Span span) {
    FlushPending();
    int32_t level = CountIndentLevel(token, span) - baseLevel_;
    if (level != htmlLevel_ && (HasLineBreak(text) || IsLineBreakNext(span)))
        ++level;
    // The white space the HTML line already holds counts towards the level,
    // so a second run adds nothing. Without HTML before the tag ("?>" then
    // "<?php") there is nothing to extend: new white space there would be
    // page output of its own.
    bool afterHtml = LastToken() == Tokens::T_INLINE_HTML;
    int64_t missing = int64_t(std::max(level, 0)) * TabSize() - lastHtmlLineWidth_;
    if (afterHtml && missing > 0 && CanIndentInHTML() && InSelection(span))
        IndentCountingComposer::ConsumeToken(Tokens::T_INLINE_HTML, Columns(static_cast<int32_t>(missing)),
                                             syntax::Span::Invalid());
    IndentCountingComposer::ConsumeToken(token, text, span);
}

void IndentComposer::ConsumeInlineHtml(std::u16string_view text, syntax::Span span) {
    FlushPending();
    int64_t width = std::clamp<int64_t>(int64_t(htmlLevel_) * TabSize(), 0, INT32_MAX);
    std::u16string_view rewritten = IndentHTML(text, static_cast<int32_t>(width), AfterLineBreak());
    IndentCountingComposer::ConsumeToken(Tokens::T_INLINE_HTML, rewritten, span);
}

bool IndentComposer::CanIndentInHTML() const noexcept {
    switch (html_.State()) {
    case HtmlScanState::Comment:
    case HtmlScanState::DoubleQuotedValue:
    case HtmlScanState::SingleQuotedValue:
    case HtmlScanState::ScriptDoubleQuotedValue:
    case HtmlScanState::CData:
        return false;
    default:
        // What a pre or textarea element shows, white space included.
        return preformatted_ == 0 && !js_.InTemplateLiteral();
    }
}

void IndentComposer::AdvanceScanners(std::u16string_view text, std::size_t start, std::size_t end) {
    html_.Reset(text, static_cast<int32_t>(start), static_cast<int32_t>(end), 0);
    int32_t idle = 0;
    while (html_.Position() < html_.RangeEnd()) {
        HtmlScanState before = html_.State();
        int32_t position = html_.Position();
        blade::HtmlToken token = html_.ParseHtml(false);
        std::u16string_view piece =
            text.substr(static_cast<std::size_t>(token.Span.Start()), static_cast<std::size_t>(token.Span.Length()));
        if (before == HtmlScanState::ScriptBody) {
            js_.Reset(piece);
            js_.ParseToEnd();
            if (html_.State() != HtmlScanState::ScriptBody)
                js_.Clear();
        }
        if (token.Category == HtmlTokenCategory::TagName &&
            (before == HtmlScanState::TagName || before == HtmlScanState::EndTagName) &&
            (text::EqualsIgnoreAsciiCase(piece, u"pre") || text::EqualsIgnoreAsciiCase(piece, u"textarea"))) {
            if (before == HtmlScanState::TagName)
                ++preformatted_;
            else if (preformatted_ > 0)
                --preformatted_;
        }
        if (html_.Position() == position && html_.State() == before) {
            if (++idle > 1)
                return;
        } else {
            idle = 0;
        }
    }
}

std::u16string_view IndentComposer::IndentHTML(std::u16string_view text, int32_t levelWidth, bool firstStartsLine) {
    // First where each line stands (the scanners move on line by line), then
    // the text: the lines a run may indent move together, by as much as
    // brings the least indented of them to the level. HTML indented by an
    // earlier run, or by its author, thus keeps its place, and a block at
    // column 0 gets the level in front of its own indentation.
    lines_.clear();
    int32_t least = INT32_MAX;
    for (std::size_t start = 0;;) {
        HtmlLine line;
        line.Start = start;
        NextLine(text, start, line.End, line.Next);
        line.Free = CanIndentInHTML();
        line.StartsLine = !lines_.empty() || firstStartsLine;
        std::u16string_view blanks = LeadingBlanks(text.substr(start, line.End - start));
        line.Width = LeadingWidth(blanks);
        line.Blank = blanks.size() == line.End - start;
        if (line.Free && line.StartsLine && !line.Blank)
            least = std::min(least, line.Width);
        lines_.push_back(line);
        AdvanceScanners(text, start, line.Next);
        if (line.End == text.size())
            break;
        start = line.Next;
    }
    int32_t shift = least == INT32_MAX ? 0 : std::max(0, levelWidth - least);
    built_.clear();
    std::u16string_view newLine = WhiteSpace()->NewLinesString(1);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const HtmlLine& line = lines_[i];
        if (i > 0) {
            const HtmlLine& previous = lines_[i - 1];
            // A break that lies inside a literal or a pre element is content.
            built_.append(line.Free ? newLine : text.substr(previous.End, previous.Next - previous.End));
        }
        std::u16string_view whole = text.substr(line.Start, line.End - line.Start);
        if (line.Free && line.StartsLine) {
            std::u16string_view blanks = LeadingBlanks(whole);
            built_.append(Columns(line.Blank ? line.Width : line.Width + shift));
            built_.append(whole.substr(blanks.size()));
        } else {
            built_.append(whole);
        }
    }
    const HtmlLine& last = lines_.back();
    lastHtmlLineBlank_ = last.Blank;
    // Blanks between "?>" and "<?php" on one line start no line.
    lastHtmlLineStarts_ = last.StartsLine;
    lastHtmlLineWidth_ = last.Blank && last.Free && last.StartsLine ? last.Width : 0;
    if (built_ == text)
        return text;
    return texts_->Store(built_);
}

bool IndentComposer::InHeredoc() const {
    auto* string = TreeContextExtensions::Get<StringEncapsedExpression>(*Context());
    return string && string->OpenToken() == Tokens::T_START_HEREDOC;
}

void IndentComposer::StartHeredoc(syntax::Span span) {
    heredocShift_ = 0;
    heredocPrefix_ = {};
    if (!tokens_ || !span.IsValid() || sourceText_.empty())
        return;
    // The closing marker: the end token that balances this start.
    int32_t depth = 0;
    syntax::Span end = syntax::Span::Invalid();
    for (int32_t i = tokens_->FindTokenIndex(span.Start());; ++i) {
        auto info = (*tokens_)[i];
        if (info.Token == Tokens::END || !info.Span.IsValid())
            break;
        if (SpanUtils::End(info.Span) <= span.Start())
            continue;
        if (info.Token == Tokens::T_START_HEREDOC)
            ++depth;
        else if (info.Token == Tokens::T_END_HEREDOC && --depth == 0) {
            end = info.Span;
            break;
        }
    }
    if (!end.IsValid() || static_cast<std::size_t>(SpanUtils::End(end)) > sourceText_.size())
        return;
    std::size_t label = static_cast<std::size_t>(end.Start());
    while (label < sourceText_.size() && text::IsWhiteSpace(sourceText_[label]))
        ++label;
    std::size_t bodyStart = static_cast<std::size_t>(SpanUtils::End(span));
    std::size_t lineStart = sourceText_.find_last_of(u"\r\n", label == 0 ? 0 : label - 1);
    lineStart = lineStart == std::u16string_view::npos || lineStart < bodyStart - 1 ? bodyStart : lineStart + 1;
    std::u16string_view marker = sourceText_.substr(lineStart, label - lineStart);
    if (!IsBlank(marker))
        return;
    heredocClosingIndent_ = LeadingWidth(marker);
    // PHP refuses a body whose indentation mixes tabs and spaces: the shift is
    // written with the marker's own character, and a heredoc that already
    // mixes them, or uses the other one in a body line, is left alone.
    bool tabs = marker.find(u'\t') != std::u16string_view::npos;
    if (tabs && marker.find(u' ') != std::u16string_view::npos)
        return;
    // A first body line that starts with an interpolation has no text in
    // front of it to take the shift: the shift would be a new piece.
    bool nowdoc = sourceText_.substr(static_cast<std::size_t>(span.Start()), bodyStart - span.Start()).find(u'\'') !=
                  std::u16string_view::npos;
    std::u16string_view first = sourceText_.substr(bodyStart, lineStart > bodyStart ? 2 : 0);
    if (!nowdoc && !first.empty() && (first[0] == u'$' || first.substr(0, 2) == u"{$"))
        return;
    char16_t other = tabs ? u' ' : u'\t';
    for (std::size_t at = std::min(bodyStart, lineStart); at < lineStart;) {
        std::size_t lineEnd = 0, next = 0;
        NextLine(sourceText_.substr(0, lineStart), at, lineEnd, next);
        if (LeadingBlanks(sourceText_.substr(at, lineEnd - at)).find(other) != std::u16string_view::npos)
            return;
        at = next;
    }
    heredocShift_ = (CountIndentLevel(Tokens::T_START_HEREDOC, span) + 1) * TabSize() - heredocClosingIndent_;
    if (heredocShift_ <= 0)
        return;
    built_.assign(tabs ? static_cast<std::size_t>(heredocShift_ / TabSize()) : static_cast<std::size_t>(heredocShift_),
                  tabs ? u'\t' : u' ');
    heredocPrefix_ = texts_->Store(built_);
}

std::u16string_view IndentComposer::IndentHeredoc(std::u16string_view text, bool startsALine) {
    if (heredocPrefix_.empty() || text.empty())
        return text;
    built_.clear();
    // The body's own line breaks stay: they are part of the string's value.
    for (std::size_t start = 0, index = 0;; ++index) {
        std::size_t end = 0, next = 0;
        NextLine(text, start, end, next);
        if (end > start && (index > 0 || startsALine))
            built_.append(heredocPrefix_);
        built_.append(text.substr(start, next - start));
        if (next >= text.size())
            break;
        start = next;
    }
    if (text.back() == u'\n' || text.back() == u'\r')
        built_.append(heredocPrefix_);
    return texts_->Store(built_);
}

} // namespace quorvale::php::formatter
