// The backward matcher of the caret grammar: symbols are matched from the
// caret towards the start of the document over the token buffer alone, so
// text that does not parse is read as well as text that does.
#pragma once

#include "codesense/parser/RuleLookup.h"
#include "codesense/parser/RuleValue.h"
#include "codesense/parser/SymbolTable.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/lexer/TokenInfo.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Span.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class NodeArena;
}

namespace quorvale::php::codesense::parser {

class TokensBuffer;
struct CodeSenseContext;
class Language;

class Parser {
public:
    /// A symbol nested deeper than this does not match: the grammar is
    /// self-nesting and the input is whatever the user typed.
    static constexpr int32_t MaxNesting = 256;

    /// Values and synthetic nodes live in `arena`, which the caller (the
    /// recognition result) owns.
    Parser(TokensBuffer& buffer, const RuleLookup& rules, const CodeSenseContext& context,
           syntax::ast::NodeArena& arena, int32_t offset = 0, int32_t flags = 0);

    /// Matches the symbol backwards at `index`. On success the index is that
    /// of the token just left of the match; on failure the value is null, the
    /// span invalid, and the index may have moved left over blanks.
    bool TryParse(std::string_view symbol, int32_t& index, RuleValue& value, syntax::Span& span);
    bool TryParse(const SymbolRef& symbol, int32_t& index, RuleValue& value, syntax::Span& span);

    /// The token at `index` as the grammar reads it: outside the buffer kind
    /// 0 with the invalid span; the words that the configured level still
    /// reads as names ("fn" before 7.4, "match" before 8.0, "enum" and
    /// "readonly" before 8.1, "__PROPERTY__" before 8.4) are `T_STRING`.
    TokenInfo Token(int32_t index) {
        ++reads_;
        // Tokens already lexed are read in place; any other goes through the
        // buffer, which may lex further and so move its tokens.
        if (index >= 0 && static_cast<std::size_t>(index) < lexed_.size()) {
            const TokenInfo& token = lexed_[static_cast<std::size_t>(index)];
            return MayDemote(token.Token) ? Demote(token, features_) : token;
        }
        TokenInfo token = ReadToken(buffer_, index);
        lexed_ = buffer_.Lexed();
        return token;
    }
    /// The same reading for walks outside a recognition.
    static TokenInfo ReadToken(TokensBuffer& buffer, int32_t index);
    /// The keywords some PHP level still reads as names.
    static constexpr bool MayDemote(syntax::Tokens token) noexcept {
        return token == syntax::Tokens::T_FN || token == syntax::Tokens::T_MATCH || token == syntax::Tokens::T_ENUM ||
               token == syntax::Tokens::T_READONLY || token == syntax::Tokens::T_PROPERTY_C;
    }
    /// `token` as a level below 7.4, 8.0, 8.1 or 8.4 reads it.
    static TokenInfo Demote(TokenInfo token, syntax::LanguageFeatures features) noexcept;
    /// The document text under the span; empty for an invalid span.
    std::u16string_view Text(syntax::Span span) const noexcept;
    std::u16string_view TokenText(int32_t index) { return Text(Token(index).Span); }

    TokensBuffer& Buffer() noexcept { return buffer_; }
    const CodeSenseContext& Context() const noexcept { return context_; }
    syntax::ast::NodeArena& Arena() noexcept { return arena_; }
    int32_t Offset() const noexcept { return offset_; }
    int32_t Flags() const noexcept { return flags_; }
    /// A copy of `text` that lives as long as the arena.
    std::u16string_view Keep(std::u16string_view text);

    /// The first span when the second is invalid, the second when the first
    /// is, else the smallest span covering both.
    static syntax::Span CombineSafe(syntax::Span first, syntax::Span second) noexcept;
    /// A token of category white space, comment or line comment.
    static bool IsBlankOrComment(const TokenInfo& token) noexcept;
    /// Longer than two characters and starting with "T_".
    static bool IsTerminal(std::string_view symbol) noexcept;
    /// The token kinds that can stand where a name is expected.
    static bool IsIdentifier(syntax::Tokens token) noexcept;

    /// Symbol matches evaluated (not answered from memory) so far.
    int64_t Evaluations() const noexcept { return evaluations_; }
    /// Tokens read through `Token` so far: with the evaluations, the work of
    /// a recognition, counted rather than timed.
    int64_t TokenReads() const noexcept { return reads_; }

private:
    struct Outcome {
        uint64_t Key = 0;
        bool Used = false;
        bool Matched = false;
        int32_t Index = 0;
        RuleValue Value;
        syntax::Span Span = syntax::Span::Invalid();
    };
    Outcome* Find(uint64_t key) noexcept;
    void Remember(uint64_t key, bool matched, int32_t index, const RuleValue& value, syntax::Span span);
    bool Evaluate(const SymbolRef& symbol, int32_t& index, RuleValue& value, syntax::Span& span);

    TokensBuffer& buffer_;
    const RuleLookup& rules_;
    const CodeSenseContext& context_;
    syntax::ast::NodeArena& arena_;
    std::u16string textStorage_;
    std::u16string_view text_;
    syntax::LanguageFeatures features_;
    std::span<const TokenInfo> lexed_;
    int32_t offset_;
    int32_t flags_;
    int32_t depth_ = 0;
    int64_t evaluations_ = 0;
    int64_t reads_ = 0;
    // Every (symbol, token index) outcome of this recognition, open addressing.
    std::vector<Outcome> memo_;
    std::size_t memoCount_ = 0;
};

} // namespace quorvale::php::codesense::parser
