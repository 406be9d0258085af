// The token adapter between a token provider and the grammar: trivia, doc comments, levels and names.
#pragma once

#include "parser/ITokenProvider.h"
#include "syntax/DocCommentContainer.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/SemanticValueType.h"
#include "syntax/Tokens.h"
#include "text/Span.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax {

class LexerTokenProvider;

/// Fits the raw token stream to what the grammar expects at one language
/// level: drops white space, comments and the open tag, collects doc comments,
/// turns the echo open tag into `T_ECHO` and the close tag into ";", demotes
/// keywords newer than the level to `T_STRING`, and from PHP 8.0 lets
/// reserved words stand in namespaced names. It also grows the extent of the
/// last doc comment over the trivia and attribute groups that follow it, so
/// that the comment reaches the declaration after them.
class CompliantLexer final : public ITokenProvider<SemanticValueType, Span> {
public:
    using Provider = ITokenProvider<SemanticValueType, Span>;

    /// A raw token as the provider handed it out, before any rewriting. The
    /// value of a trivia token (see `IsTrivia`) is left empty.
    struct TokenSnapshot {
        int32_t Token = 0;
        Span Position;
        std::u16string_view Text;
        SemanticValueType Value;
    };

    /// `provider` must outlive the adapter.
    CompliantLexer(Provider& provider, LanguageFeatures features);

    int32_t GetNextToken() override;
    /// Taken from the provider when asked for, unless the adapter has read
    /// past the token (then it kept the value before moving on).
    SemanticValueType TokenValue() const override;
    Span TokenPosition() const override { return current_.Position; }
    std::u16string_view TokenTextMemory() const override { return CurrentText(); }
    PHPDocBlock* CurrentDocBlock() const override { return docBlocks_.LastDocBlock(); }
    const Name* StoredName(const std::u16string* text) const override { return provider_->StoredName(text); }
    /// Passes the expected tokens on to the provider unchanged, naming the
    /// token handed out last: after a look past a keyword the provider is
    /// one token further and would otherwise report the wrong token.
    void ReportError(const std::vector<std::string>* expected) override {
        provider_->ReportErrorAt(expected, current_.Position, CurrentText());
    }
    void ReportErrorAt(const std::vector<std::string>* expected, Span position, std::u16string_view text) override {
        provider_->ReportErrorAt(expected, position, text);
    }

    /// The source characters of the token handed out last.
    std::u16string_view TokenTextSpan() const { return CurrentText(); }

    /// Advances the raw stream by one token; false when the new current token is 0.
    bool MoveNext();
    /// The raw token after the current one (read from the provider once).
    /// Fails with an invalid-operation error when there is no current token.
    TokenSnapshot GetLookaheadToken();
    /// The code of that token, without asking for its value.
    int32_t LookaheadCode();
    /// Grows the pending doc comment over a token that starts where it ends.
    /// Inline: the token loop calls it for every white space and comment.
    void UpdateDocCommentExtent(Span position) {
        if (pendingDocBlock_ && pendingDocBlock_->Extent().End() == position.Start())
            pendingDocBlock_->SetExtent(Span::FromBounds(pendingDocBlock_->Extent().Start(), position.End()));
    }

    DocCommentContainer& DocBlocks() noexcept { return docBlocks_; }
    const DocCommentContainer& DocBlocks() const noexcept { return docBlocks_; }

    /// The semi-reserved words: keywords that may stand as names.
    static bool IsKeywordToken(int32_t token) noexcept;
    /// The tokens the adapter drops: white space, comments, doc comments and the open tag.
    static bool IsTrivia(int32_t token) noexcept {
        switch (token) {
        case static_cast<int32_t>(Tokens::T_WHITESPACE):
        case static_cast<int32_t>(Tokens::T_COMMENT):
        case static_cast<int32_t>(Tokens::T_OPEN_TAG):
        case static_cast<int32_t>(Tokens::T_DOC_COMMENT):
            return true;
        default:
            return false;
        }
    }

private:
    /// The code and position of a raw token. Its text and value stay with the
    /// provider while it sits at that token; the adapter copies them only
    /// before it reads past it (`KeepCurrent`).
    struct RawToken {
        int32_t Token = 0;
        Span Position;
    };

    // The token loop is made once for the lexer's own provider (direct
    // calls) and once for any other.
    template <class TProvider>
    int32_t NextToken(TProvider& provider);
    /// `MoveNext`, inlined into the token loop.
    template <class TProvider>
    bool Advance(TProvider& provider);
    /// Reads the provider's next token (code and position) into `token`.
    template <class TProvider>
    static void Read(TProvider& provider, RawToken& token);
    void ReadNext(RawToken& token);
    /// Copies the current token's text and value out of the provider before
    /// the adapter moves it on to the look-ahead token.
    void KeepCurrent();
    std::u16string_view CurrentText() const;
    bool AtLeast(LanguageFeatures level) const noexcept { return (features_ & level) == level; }

    Provider* provider_;
    // The provider when it is the lexer's own: the token loop then calls it
    // directly, two virtual calls fewer per token.
    LexerTokenProvider* lexerProvider_;
    DocCommentContainer docBlocks_;
    PHPDocBlock* pendingDocBlock_ = nullptr;
    LanguageFeatures features_;
    // Clears the keyword bit of the token kinds at levels where keywords are
    // never names.
    uint8_t kindMask_;
    int32_t attributeDepth_ = 0;
    // Of the raw token before the current one only its code and position are
    // ever asked for; 0 before the first token.
    int32_t previousToken_ = 0;
    Span previousPosition_;
    RawToken current_;
    bool hasLookahead_ = false;
    // Whether `keptText_` and `keptValue_` hold the current token's text and
    // value: exactly while the provider sits at the look-ahead token.
    bool kept_ = false;
    RawToken lookahead_;
    std::u16string_view keptText_;
    SemanticValueType keptValue_;
};

} // namespace quorvale::php::syntax
