#include "services/UseStatementEdit.h"

#include "nodes/projection/ITextProjection.h"
#include "refactoring/codeactions/UseStatements.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Unicode.h"

#include <vector>

namespace quorvale::languageserver::utils {

namespace {

namespace php = quorvale::php;
using php::codesense::parser::TokenInfo;
using php::codesense::parser::TokensBuffer;
using php::syntax::AliasKind;
using php::syntax::Span;
using php::syntax::Tokens;

bool IsBlank(const TokenInfo& token) {
    return token.Token == Tokens::T_WHITESPACE || token.Token == Tokens::T_COMMENT ||
           token.Token == Tokens::T_DOC_COMMENT;
}

/// One use statement of the block the caret is in.
struct UseLine {
    int32_t Start = 0; // the offset of `use`
    int32_t End = 0;   // the offset after its `;`
    AliasKind Kind = AliasKind::Type;
    std::u16string Name; // the imported text without blanks or a leading "\"
};

std::u16string WithoutLeadingSeparator(std::u16string text) {
    if (!text.empty() && text.front() == u'\\')
        text.erase(0, 1);
    return text;
}

/// The white space between the start of `offset`'s line and `offset`; empty
/// when other text stands there.
std::u16string IndentationBefore(std::u16string_view text, int32_t offset) {
    int32_t start = offset;
    while (start > 0 && text[static_cast<std::size_t>(start - 1)] != u'\n')
        --start;
    for (int32_t i = start; i < offset; ++i)
        if (!text::IsBlank(text[static_cast<std::size_t>(i)]))
            return {};
    return std::u16string(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
}

} // namespace

std::u16string UseStatementEdit::UseStatement(const php::syntax::QualifiedName& name, AliasKind kind) {
    std::u16string text = u"use ";
    if (kind == AliasKind::Function)
        text += u"function ";
    else if (kind == AliasKind::Constant)
        text += u"const ";
    text += WithoutLeadingSeparator(name.ToString());
    text += u';';
    return text;
}

std::optional<protocol::TextEdit> UseStatementEdit::Create(const projection::ITextProjection& content,
                                                           TokensBuffer& tokens, int32_t position,
                                                           const php::syntax::QualifiedName& name, AliasKind kind,
                                                           int32_t sortFlags) {
    if (content.ProjectionMapping())
        return std::nullopt;
    const std::shared_ptr<quorvale::text::snapshot::ITextSnap>& snapshot = tokens.Snapshot();
    std::u16string storage;
    const std::u16string_view text = tokens.SnapshotText(storage);
    const std::u16string statement = UseStatement(name, kind);
    auto endsAfter = [&](const TokenInfo& token) { return token.Span.End() > position; };
    auto previousNonWhite = [&](int32_t index) {
        for (int32_t i = index - 1; i >= 0; --i)
            if (TokenInfo token = tokens[i]; !IsBlank(token))
                return token.Token;
        return Tokens::END;
    };

    // A namespace declaration before the caret starts the block the import
    // goes to; otherwise the file's first token does.
    int32_t anchor = -1;
    for (int32_t i = 0;; ++i) {
        const TokenInfo token = tokens[i];
        if (token.Token == Tokens::END || endsAfter(token))
            break;
        if (token.Token == Tokens::T_OPEN_TAG && anchor < 0)
            anchor = 0;
        if (token.Token == Tokens::T_NAMESPACE) {
            const Tokens next = tokens[i + 1].Token;
            const Tokens before = previousNonWhite(i);
            if ((next == Tokens::T_SEMI || next == Tokens::T_LBRACE || next == Tokens::T_WHITESPACE) &&
                (before == Tokens::T_SEMI || before == Tokens::T_RBRACE || before == Tokens::T_OPEN_TAG))
                anchor = i;
        }
    }
    // Then the last namespace, declare or use statement of that block
    // before any declaration or call, keeping the block's use statements.
    std::vector<int32_t> uses;
    for (int32_t i = anchor < 0 ? 0 : anchor;;) {
        const TokenInfo token = tokens[i];
        if (token.Token == Tokens::END || endsAfter(token) || token.Token == Tokens::T_LPAREN ||
            token.Token == Tokens::T_CLASS || token.Token == Tokens::T_TRAIT || token.Token == Tokens::T_INTERFACE ||
            token.Token == Tokens::T_ENUM)
            break;
        if (token.Token == Tokens::T_OPEN_TAG && anchor < 0)
            anchor = i;
        if (token.Token == Tokens::T_NAMESPACE) {
            anchor = i;
            uses.clear();
        }
        if (token.Token == Tokens::T_USE) {
            anchor = i;
            uses.push_back(i);
        }
        ++i;
        if (token.Token == Tokens::T_DECLARE) {
            anchor = i - 1;
            for (int32_t depth = 0;;) {
                const Tokens t = tokens[i++].Token;
                if (t == Tokens::T_LPAREN)
                    ++depth;
                else if (t == Tokens::T_RPAREN)
                    --depth;
                if (depth <= 0 || t == Tokens::END)
                    break;
            }
        }
    }

    if (anchor < 0) {
        // No PHP before the caret: the import opens a block of its own.
        return protocol::TextEdit(protocol::Range(protocol::Position(0, 0), protocol::Position(0, 0)),
                                  u"<?php \n" + statement + u"\n?>");
    }

    // The end of a statement starting at `start`: the offset after its ";"
    // (or after a namespace's "{"), -1 when it has none before the caret.
    auto statementEnd = [&](int32_t start, std::u16string* imported, AliasKind* importedKind) -> int32_t {
        const Tokens head = tokens[start].Token;
        if (head == Tokens::T_OPEN_TAG)
            return tokens[start].Span.End();
        bool first = true;
        for (int32_t i = start + 1;; ++i) {
            const TokenInfo token = tokens[i];
            if (token.Token == Tokens::T_SEMI)
                return token.Span.End();
            if (token.Token == Tokens::T_LBRACE && head == Tokens::T_NAMESPACE)
                return token.Span.End();
            if (token.Token == Tokens::T_COLON || token.Token == Tokens::T_LBRACKET ||
                token.Token == Tokens::T_INLINE_HTML || token.Token == Tokens::T_CLASS || token.Token == Tokens::END ||
                endsAfter(token))
                return -1;
            if (IsBlank(token) || !imported)
                continue;
            if (first && (token.Token == Tokens::T_FUNCTION || token.Token == Tokens::T_CONST)) {
                *importedKind = token.Token == Tokens::T_FUNCTION ? AliasKind::Function : AliasKind::Constant;
            } else {
                imported->append(text.substr(static_cast<std::size_t>(token.Span.Start()),
                                             static_cast<std::size_t>(token.Span.Length())));
            }
            first = false;
        }
    };

    std::vector<UseLine> lines;
    for (int32_t index : uses) {
        UseLine line;
        line.Start = tokens[index].Span.Start();
        line.End = statementEnd(index, &line.Name, &line.Kind);
        if (line.End < 0)
            continue;
        line.Name = WithoutLeadingSeparator(std::move(line.Name));
        lines.push_back(std::move(line));
    }

    auto edit = [&](int32_t offset, int32_t length, std::u16string newText) {
        return protocol::TextEdit(ProtocolSpanUtils::ToRange(Span(offset, length), *snapshot), std::move(newText));
    };
    // The block's own order places the statement (or adds it to a group);
    // the head of the block takes it when nothing there does.
    const std::u16string indentation0 = lines.empty() ? std::u16string() : IndentationBefore(text, lines.front().Start);
    const php::refactoring::codeactions::InsertUseCodeAction action(indentation0, 0, name, kind, sortFlags);
    using Where = php::refactoring::codeactions::InsertUseCodeAction::Placement::Where;
    const auto placement = action.Place(&tokens, lines.empty() ? position : lines.back().Start);
    if (placement.What == Where::AlreadyImported)
        return std::nullopt;
    if (placement.What == Where::Edit)
        return edit(placement.Edit.Span.Start(), placement.Edit.Span.Length(), placement.Edit.Text.value_or(u""));

    // After the last use statement of its kind, or of the block, or after
    // the block's first statement.
    int32_t after = -1;
    int32_t lineOf = 0;
    bool opensBlock = false;
    if (placement.What == Where::AfterStatement) {
        after = placement.Statement.End();
        lineOf = placement.Statement.Start();
    } else if (!lines.empty()) {
        after = lines.back().End;
        lineOf = lines.back().Start;
    } else {
        after = statementEnd(anchor, nullptr, nullptr);
        lineOf = tokens[anchor].Span.Start();
        opensBlock = true;
        if (after < 0)
            return std::nullopt;
    }
    const std::u16string indentation = IndentationBefore(text, lineOf);
    const std::u16string gap = opensBlock ? u"\n" : u"";
    // An open tag takes the line break after it.
    std::size_t newline = after > 0 && text[static_cast<std::size_t>(after - 1)] == u'\n'
                              ? static_cast<std::size_t>(after - 1)
                              : text.find(u'\n', static_cast<std::size_t>(after));
    if (newline != std::u16string_view::npos && static_cast<int32_t>(newline) + 1 <= position)
        return edit(static_cast<int32_t>(newline) + 1, 0, gap + indentation + statement + u"\n");
    // The statement shares its line with the caret or ends the text.
    return edit(after, 0, u"\n" + gap + indentation + statement);
}

} // namespace quorvale::languageserver::utils
