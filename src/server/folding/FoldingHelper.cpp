/*
 * Computes folding ranges for a PHP text from two sources: a single pass over the token buffer for
 * blocks, heredocs, regions and comment runs, and a scan of the parsed tree for the leading `use`
 * statements. The token pass keeps parentheses and colon blocks on one stack and braces and
 * brackets on another, and folds when a closer meets its opener. Its ranges are built in PHP text
 * positions and pass through `CreateFolding`, which maps them to the template's source when there
 * is a projection. The imports range is instead tracked from the tree's text to the given content.
 * The Blade resolver at the end only converts between the formatter's positions and the
 * protocol's.
 */
#include "server/folding/FoldingHelper.h"

#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "nodes/projection/TrackingExtensions.h"
#include "server/documents/PhpSourceUnit.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/TextUtils.h"

#include <algorithm>

namespace quorvale::php::languageserver {

using codesense::parser::TokenInfo;
using codesense::parser::TokensBuffer;
using quorvale::languageserver::projection::ITextProjection;
using quorvale::languageserver::projection::TextMapping;
using quorvale::languageserver::projection::TrackingExtensions;
using quorvale::languageserver::utils::ProtocolSpanUtils;
using quorvale::languageserver::utils::TextSnapExtensions;
using syntax::Span;
using syntax::TokenCategory;
using syntax::Tokens;

namespace {

// An open block: where its fold starts and the token that opened it.
struct OpenBlock {
    int32_t Line;
    int32_t Character;
    // Besides bracket tokens this holds the keyword of a colon block, or `T_ARRAY` for the
    // parenthesis of `array(`, so that the closer can tell which openers fold.
    Tokens Kind;
};

bool IsTrivia(TokenCategory category) noexcept {
    return category == TokenCategory::WhiteSpace || category == TokenCategory::Comment ||
           category == TokenCategory::LineComment;
}

bool IsEndKeyword(Tokens token) noexcept {
    return token == Tokens::T_ENDIF || token == Tokens::T_ENDWHILE || token == Tokens::T_ENDFOREACH ||
           token == Tokens::T_ENDFOR || token == Tokens::T_ENDSWITCH;
}

// The character just past the visible end of a line (before its break).
int32_t LineEndCharacter(std::u16string_view text, const syntax::ILineBreaks& lines, int32_t line) {
    if (line < 0 || line > lines.Count())
        return 0;
    Span span = syntax::TextUtils::GetLineSpan(lines, line);
    int32_t end = std::min<int32_t>(span.End(), static_cast<int32_t>(text.size()));
    // Strips the whole break, be it one character or two: a line spanning 10 to 17 that ends in
    // "\r\n" gives 15 - 10 = 5.
    while (end > span.Start() &&
           (text[static_cast<size_t>(end - 1)] == u'\n' || text[static_cast<size_t>(end - 1)] == u'\r'))
        --end;
    return end - span.Start();
}

} // namespace

// `END` doubles as "opens no block", which `IsColonBlock` relies on. `else` is not listed, so `if:
// ... else: ... endif` makes one block from the first colon to `endif`.
Tokens FoldingHelper::GetClosing(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_LPAREN:
        return Tokens::T_RPAREN;
    case Tokens::T_LBRACKET:
        return Tokens::T_RBRACKET;
    case Tokens::T_LBRACE:
        return Tokens::T_RBRACE;
    case Tokens::T_IF:
        return Tokens::T_ENDIF;
    case Tokens::T_FOR:
        return Tokens::T_ENDFOR;
    case Tokens::T_WHILE:
        return Tokens::T_ENDWHILE;
    case Tokens::T_FOREACH:
        return Tokens::T_ENDFOREACH;
    case Tokens::T_SWITCH:
        return Tokens::T_ENDSWITCH;
    default:
        return Tokens::END;
    }
}

// Compares the comment's whole first word, not a prefix: `#region Setup` matches "region" but
// `#regions` does not. The word must follow the marker directly, since a space there leaves an
// empty first word.
bool FoldingHelper::HasPrefix(std::u16string_view text, const TokenInfo& token, std::u16string_view word) {
    if (token.Span.Start() < 0 || !token.Span.IsValid() || token.Span.End() > static_cast<int32_t>(text.size()))
        return false;
    std::u16string_view comment =
        text.substr(static_cast<size_t>(token.Span.Start()), static_cast<size_t>(token.Span.Length()));
    // The cut below stops only at a space or tab, so a line break left at the end of the token
    // would become part of the word and spoil the comparison.
    while (!comment.empty() && (comment.back() == u' ' || comment.back() == u'\t' || comment.back() == u'\r' ||
                                comment.back() == u'\n' || comment.back() == u'\f' || comment.back() == u'\v'))
        comment.remove_suffix(1);
    if (comment.starts_with(u"#"))
        comment.remove_prefix(1);
    else if (comment.starts_with(u"//"))
        comment.remove_prefix(2);
    size_t cut = comment.find_first_of(u" \t");
    if (cut != std::u16string_view::npos)
        comment = comment.substr(0, cut);
    return comment == word;
}

// Tells the colon of `if (...):` from those of ternaries, return types and case labels by finding
// the token that governs it. In `foreach ($a as $b):` the walk goes from `)` back to its `(` and
// then to `foreach`. The keyword is meaningful only when the result is true.
bool FoldingHelper::IsColonBlock(TokensBuffer& buffer, int32_t index, Tokens& keyword) {
    keyword = Tokens::END;
    int32_t i = index - 1;
    while (i > 0 && IsTrivia(buffer[i].Category))
        --i;
    if (i < 0)
        return false;
    if (buffer[i].Token == Tokens::T_RPAREN) {
        // Bounds the backward search, so that a colon after a very long parenthesised text does
        // not cost a walk over all of it.
        int32_t limit = std::max(index - (ColonLookBack + 1), 0);
        int32_t depth = 0;
        for (; i >= limit; --i) {
            Tokens token = buffer[i].Token;
            if (token == Tokens::T_RPAREN) {
                ++depth;
            } else if (token == Tokens::T_LPAREN && --depth == 0) {
                break;
            }
        }
        // Depth stays above zero when the search ends before the matching parenthesis; an index of
        // 0 means that no keyword can stand before it.
        if (depth != 0 || i <= 0)
            return false;
        --i;
        while (i > 0 && IsTrivia(buffer[i].Category))
            --i;
    }
    keyword = buffer[i].Token;
    return GetClosing(keyword) != Tokens::END;
}

// Moves the start of the fold back to the end of the last token before the opener. With `class A`
// on one line and `{` on the next, the fold starts after `A`, at character 7 of the first line, so
// the brace folds away with the body. When only trivia comes before the opener, the fold starts at
// the opener itself.
FoldingHelper::Position FoldingHelper::AdjustOpeningPosition(TokensBuffer& buffer, int32_t index) {
    int32_t i = index - 1;
    while (i >= 0 && IsTrivia(buffer[i].Category))
        --i;
    TokenInfo token = buffer[i < 0 ? index : i];
    const auto& lines = *buffer.Snapshot();
    int32_t lineStart = syntax::TextUtils::GetLineSpan(lines, token.Line).Start();
    return Position(token.Line, (i < 0 ? token.Span.Start() : token.Span.End()) - lineStart);
}

FoldingHelper::FoldingRange FoldingHelper::CreateFolding(Position start, Position end,
                                                         const ITextProjection* projection,
                                                         std::optional<std::u16string> kind) {
    quorvale::languageserver::protocol::Range range(start, end);
    if (projection && !range.IsDefault()) {
        auto content = projection->ContentSnapshot();
        // Without the projected text the range cannot be turned into offsets, so an empty range
        // that keeps its kind is returned, and callers still add it.
        if (!content)
            return FoldingRange(quorvale::languageserver::protocol::Range(), std::move(kind));
        Span span = ProtocolSpanUtils::ToSpan(range, *content);
        range = ProtocolSpanUtils::ToProtocol(TextMapping(*projection).MapToSourceRange(span, false));
    }
    return FoldingRange(range, std::move(kind));
}

void FoldingHelper::CollectFoldingRanges(std::vector<FoldingRange>* result, TokensBuffer& buffer,
                                         const ITextProjection* projection) {
    if (!result)
        throw ArgumentNullException("result");
    const std::u16string text = TextSnapExtensions::GetText(*buffer.Snapshot());
    const auto& lines = *buffer.Snapshot();

    struct CommentRun {
        Position Start;
        Position End;
        TokenCategory Category;
    };
    // Every `(` is pushed, even though only `array(` can fold, so that each `)` pops its own
    // opener and nested calls do not close the array early.
    std::vector<OpenBlock> parens;
    std::vector<OpenBlock> brackets;
    std::optional<Position> heredoc;
    std::optional<Position> region;
    // A run of comment lines: open while `runOpen`.
    CommentRun run{Position(), Position(), TokenCategory::Comment};
    bool runOpen = false;
    int32_t previousLine = -1;
    int32_t lineStart = 0;
    bool firstOnLine = false;
    Tokens previousSignificant = Tokens::END;

    auto fold = [&](const OpenBlock& open, int32_t line) {
        result->push_back(CreateFolding(Position(open.Line, open.Character), Position(line - 1, 0), projection));
    };

    for (int32_t index = 0;; ++index) {
        TokenInfo token = buffer[index];
        // Blocks still open when the pass stops get no range, as a range is added only at the
        // closer.
        if (token.Token == Tokens::END || token.Line > MaxLine)
            break;
        const int32_t line = token.Line;
        if (line != previousLine) {
            lineStart = token.Span.Start();
            firstOnLine = true;
            previousLine = line;
        }
        const int32_t start = token.Span.Start() - lineStart;
        const int32_t end = token.Span.End() - lineStart;
        const bool delimiter = token.Category == TokenCategory::Delimiter;

        switch (token.Token) {
        case Tokens::T_START_HEREDOC:
            // Three characters on, so the `<<<` stays outside the fold.
            heredoc = Position(line, start + 3);
            break;
        case Tokens::T_END_HEREDOC:
            if (heredoc) {
                result->push_back(CreateFolding(*heredoc, Position(line, end), projection));
                heredoc.reset();
            }
            break;
        case Tokens::T_COMMENT:
        case Tokens::T_DOC_COMMENT: {
            // A comment after code on its line is neither a region marker nor part of a run.
            if (!firstOnLine || token.Span.Start() < 0 || token.Span.End() > static_cast<int32_t>(text.size()))
                break;
            bool toRuns = true;
            // Only one region is open at a time: a second `#region` inside it is not recorded, and
            // the first `#endregion` closes the outer one.
            if (!region) {
                if (HasPrefix(text, token, u"region")) {
                    region = Position(line, start);
                    toRuns = false;
                }
            } else if (HasPrefix(text, token, u"endregion")) {
                // Ends at the visible end of the line above the marker, so the `#endregion` line
                // itself is not folded.
                result->push_back(CreateFolding(*region, Position(line - 1, LineEndCharacter(text, lines, line - 1)),
                                                projection, u"region"));
                region.reset();
                toRuns = false;
            }
            // Comments that begin with `#` neither start nor extend a run.
            if (toRuns && text[static_cast<size_t>(token.Span.Start())] != u'#') {
                if (!runOpen) {
                    run = CommentRun{Position(line, start), Position(line, end), token.Category};
                    runOpen = true;
                }
                run.End = Position(line, end);
            }
            break;
        }
        case Tokens::T_LPAREN:
            // Remembers whether `array` came just before; trivia does not update
            // `previousSignificant`, so `array (` counts as well.
            parens.push_back(
                OpenBlock{line, end, previousSignificant == Tokens::T_ARRAY ? Tokens::T_ARRAY : Tokens::T_LPAREN});
            break;
        case Tokens::T_RPAREN:
            if (!parens.empty()) {
                OpenBlock open = parens.back();
                parens.pop_back();
                // The opener is already popped, so the size is the number of blocks around this
                // one, and those nested too deeply are matched but not folded.
                if (open.Kind == Tokens::T_ARRAY && open.Line < line - 1 && parens.size() < MaxDepth)
                    fold(open, line);
            }
            break;
        case Tokens::T_COLON: {
            Tokens keyword = Tokens::END;
            if (IsColonBlock(buffer, index, keyword))
                parens.push_back(OpenBlock{line, end, keyword});
            break;
        }
        case Tokens::T_LBRACE:
        case Tokens::T_LBRACKET:
            // The closers below make the same category test, so a brace or bracket of another
            // category touches the stack on neither side.
            if (delimiter) {
                Position at = AdjustOpeningPosition(buffer, index);
                brackets.push_back(OpenBlock{at.Line, at.Character, token.Token});
            }
            break;
        case Tokens::T_RBRACE:
        case Tokens::T_RBRACKET:
            if (delimiter) {
                // Unbalanced openers in between are dropped.
                while (!brackets.empty()) {
                    // For `{ [ }` the closing brace first discards the `[` and then matches the
                    // `{`. A closer with no partner at all empties the stack.
                    OpenBlock open = brackets.back();
                    brackets.pop_back();
                    if (GetClosing(open.Kind) == token.Token) {
                        if (open.Line < line - 1 && brackets.size() < MaxDepth)
                            fold(open, line);
                        break;
                    }
                }
            }
            break;
        default:
            // Each end keyword takes one entry off the stack, even if it does not match, and only
            // a matching pair folds. Colon blocks have no depth limit here.
            if (IsEndKeyword(token.Token) && !parens.empty()) {
                OpenBlock open = parens.back();
                parens.pop_back();
                if (GetClosing(open.Kind) == token.Token && open.Line < line - 1)
                    fold(open, line);
            }
            break;
        }

        // These updates have to follow the switch, whose cases need the state as it was before the
        // current token.
        if (token.Category != TokenCategory::WhiteSpace)
            firstOnLine = false;
        if (!IsTrivia(token.Category))
            previousSignificant = token.Token;
        if (runOpen && token.Category != TokenCategory::WhiteSpace && token.Category != run.Category) {
            if (run.Start.Line < run.End.Line - 1)
                result->push_back(CreateFolding(run.Start, run.End, projection, u"comment"));
            runOpen = false;
        }
    }
}

void FoldingHelper::CollectFoldingRanges(std::vector<FoldingRange>* result, const PhpSourceUnit* unit,
                                         const std::shared_ptr<const text::snapshot::ITextSnap>& content) {
    if (!result)
        throw ArgumentNullException("result");
    if (!unit || !unit->Ast())
        return;
    const syntax::ast::Statement* first = nullptr;
    const syntax::ast::Statement* last = nullptr;
    // Namespaces do not nest, so the scan goes at most one level down.
    auto scan = [&](syntax::ast::NodeArray<syntax::ast::Statement> statements, auto& self) -> bool {
        for (const syntax::ast::Statement* statement : statements) {
            if (dynamic_cast<const syntax::ast::EmptyStmt*>(statement) ||
                dynamic_cast<const syntax::ast::EchoStmt*>(statement) ||
                dynamic_cast<const syntax::ast::DeclareStmt*>(statement))
                continue;
            if (dynamic_cast<const syntax::ast::UseStatement*>(statement)) {
                if (!first)
                    first = statement;
                last = statement;
                continue;
            }
            if (const auto* ns = dynamic_cast<const syntax::ast::NamespaceDecl*>(statement)) {
                if (ns->Body() && !self(ns->Body()->Statements(), self))
                    return false;
                continue;
            }
            return false;
        }
        return true;
    };
    scan(unit->Ast()->Statements(), scan);
    // A single `use` statement makes no range, however many lines it covers.
    if (!first || first == last)
        return;
    Span span = Span::FromBounds(first->Span().Start(), last->Span().End());
    std::shared_ptr<const text::snapshot::ITextSnap> own = unit->TextSnapshot();
    std::shared_ptr<const syntax::ILineBreaks> lines = unit->LineMap();
    // The tree may come from an older text than the content. When both snapshots share an owner,
    // the span is carried over to the content, and the line map has to change with it, or new
    // offsets would be read against old lines. Otherwise the unit's own span and line map are used
    // together.
    if (own && content && own->Owner() == content->Owner()) {
        span = TrackingExtensions::TrackSpan(span, own, content);
        lines = content;
    }
    if (!span.IsValid())
        return;
    result->push_back(FoldingRange(ProtocolSpanUtils::ToRange(span, *lines), u"imports"));
}

std::u16string FoldingHelper::VSCBladeFoldingResolver::GetText(const text::snapshot::ITextSnap& document) {
    return TextSnapExtensions::GetText(document);
}

// Copies both positions as they are, with no kind and no projection mapping, unlike
// `CreateFolding`.
FoldingHelper::FoldingRange FoldingHelper::VSCBladeFoldingResolver::CreateFoldingRange(formatter::blade::Position start,
                                                                                       formatter::blade::Position end) {
    return FoldingRange(quorvale::languageserver::protocol::Range(Position(start.Line, start.Character),
                                                                  Position(end.Line, end.Character)));
}

formatter::blade::Position FoldingHelper::VSCBladeFoldingResolver::ToPosition(const text::snapshot::ITextSnap& document,
                                                                              int32_t offset) {
    Position position = ProtocolSpanUtils::ToPosition(offset, document);
    return formatter::blade::Position{position.Line, position.Character};
}

} // namespace quorvale::php::languageserver
