/*
 * Pulls raw tokens from a provider one at a time and loops until one is fit for the grammar. Two
 * tables built at compile time sort each token by its code, so that ordinary ones leave the loop
 * at once and the rest pass through a switch, a name check and the attribute count. The name check
 * may read one token ahead; the current token's text and value are then copied first, because the
 * provider holds those of a single token. The next advance uses up that look-ahead before the
 * provider is read again.
 */
#include "parser/CompliantLexer.h"

#include "parser/LexerTokenProvider.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/Tokens.h"
#include "text/Exceptions.h"

#include <array>

namespace quorvale::php::syntax {

namespace {

constexpr int32_t Code(Tokens token) noexcept {
    return static_cast<int32_t>(token);
}

// Sizes both tables below. A listed token with a higher code would index past the end and fail to
// compile, so this must stay the highest code they use.
constexpr int32_t MaxToken = Code(Tokens::T_VOID_CAST);

constexpr std::array<bool, MaxToken + 1> BuildKeywordTokens() {
    using T = Tokens;
    constexpr T keywords[] = {
        T::T_INCLUDE,     T::T_INCLUDE_ONCE, T::T_EVAL,       T::T_REQUIRE,   T::T_REQUIRE_ONCE, T::T_LOGICAL_OR,
        T::T_LOGICAL_XOR, T::T_LOGICAL_AND,  T::T_INSTANCEOF, T::T_NEW,       T::T_CLONE,        T::T_EXIT,
        T::T_IF,          T::T_ELSEIF,       T::T_ELSE,       T::T_ENDIF,     T::T_ECHO,         T::T_DO,
        T::T_WHILE,       T::T_ENDWHILE,     T::T_FOR,        T::T_ENDFOR,    T::T_FOREACH,      T::T_ENDFOREACH,
        T::T_DECLARE,     T::T_ENDDECLARE,   T::T_AS,         T::T_TRY,       T::T_CATCH,        T::T_FINALLY,
        T::T_THROW,       T::T_USE,          T::T_INSTEADOF,  T::T_GLOBAL,    T::T_VAR,          T::T_UNSET,
        T::T_ISSET,       T::T_EMPTY,        T::T_CONTINUE,   T::T_GOTO,      T::T_FUNCTION,     T::T_STATIC,
        T::T_ABSTRACT,    T::T_FINAL,        T::T_PRIVATE,    T::T_PROTECTED, T::T_PUBLIC,       T::T_DEFAULT,
        T::T_CONST,       T::T_CLASS,        T::T_INTERFACE,  T::T_TRAIT,     T::T_LIST,         T::T_SWITCH,
        T::T_ENDSWITCH,   T::T_PRINT,        T::T_ARRAY,      T::T_CALLABLE,  T::T_IMPLEMENTS,   T::T_EXTENDS,
        T::T_NAMESPACE,   T::T_CASE,         T::T_BREAK,      T::T_RETURN,    T::T_YIELD,        T::T_FN,
        T::T_MATCH,       T::T_READONLY,     T::T_ENUM,       T::T_LINE,      T::T_FILE,         T::T_DIR,
        T::T_NS_C,        T::T_CLASS_C,      T::T_TRAIT_C,    T::T_FUNC_C,    T::T_METHOD_C,     T::T_PROPERTY_C,
    };
    // Changing the list means changing this count too, which catches a word dropped or added by
    // accident.
    static_assert(std::size(keywords) == 78);
    std::array<bool, MaxToken + 1> set{};
    for (T t : keywords)
        set[static_cast<std::size_t>(Code(t))] = true;
    return set;
}

constexpr std::array<bool, MaxToken + 1> KeywordTokens = BuildKeywordTokens();

/// What the token loop does with a raw token, as bits: most tokens have none
/// and go to the grammar after a single table lookup.
enum TokenKind : uint8_t {
    Ordinary = 0,
    Layout = 1,  ///< white space or a comment: grows the pending doc comment
    Special = 2, ///< rewritten, dropped or counted by the loop's switch
    Keyword = 4, ///< a semi-reserved word (see `IsKeywordToken`)
};

// The bits combine: `T_FN` is a semi-reserved word that the switch also handles, so it gets 4 | 2
// = 6, while `T_IF` gets 4 alone.
constexpr std::array<uint8_t, MaxToken + 1> BuildTokenKinds() {
    using T = Tokens;
    std::array<uint8_t, MaxToken + 1> kinds{};
    for (std::size_t t = 0; t <= MaxToken; ++t)
        kinds[t] = KeywordTokens[t] ? Keyword : Ordinary;
    kinds[static_cast<std::size_t>(Code(T::T_WHITESPACE))] |= Layout;
    kinds[static_cast<std::size_t>(Code(T::T_COMMENT))] |= Layout;
    for (T t : {T::T_OPEN_TAG, T::T_DOC_COMMENT, T::T_OPEN_TAG_WITH_ECHO, T::T_CLOSE_TAG, T::T_FN, T::T_MATCH,
                T::T_ENUM, T::T_READONLY, T::T_PROPERTY_C, T::T_ATTRIBUTE})
        kinds[static_cast<std::size_t>(Code(t))] |= Special;
    return kinds;
}

constexpr std::array<uint8_t, MaxToken + 1> TokenKinds = BuildTokenKinds();

} // namespace

CompliantLexer::CompliantLexer(Provider& provider, LanguageFeatures features)
    : provider_(&provider), lexerProvider_(dynamic_cast<LexerTokenProvider*>(&provider)), features_(features),
      // Below PHP 8.0 a keyword is never read as a name part.
      kindMask_(AtLeast(LanguageFeatures::PhpLevel80) ? 0xFF : static_cast<uint8_t>(~Keyword)) {}

// The position is asked for after the token, since it belongs to the token the provider has just
// moved to.
template <class TProvider>
[[gnu::always_inline]] inline void CompliantLexer::Read(TProvider& provider, RawToken& token) {
    token.Token = provider.GetNextToken();
    token.Position = provider.TokenPosition();
}

void CompliantLexer::ReadNext(RawToken& token) {
    if (lexerProvider_)
        Read(*lexerProvider_, token);
    else
        Read(*provider_, token);
}

// The previous token is the raw one, trivia included and with its code not rewritten; the name
// check and the doc comments rely on that.
template <class TProvider>
[[gnu::always_inline]] inline bool CompliantLexer::Advance(TProvider& provider) {
    previousToken_ = current_.Token;
    previousPosition_ = current_.Position;
    if (hasLookahead_) {
        // The provider already sits at this token.
        current_ = lookahead_;
        // Both flags fall together: the provider's own text and value are those of the current
        // token again.
        hasLookahead_ = false;
        kept_ = false;
    } else {
        Read(provider, current_);
    }
    return current_.Token != 0;
}

bool CompliantLexer::MoveNext() {
    return lexerProvider_ ? Advance(*lexerProvider_) : Advance(*provider_);
}

bool CompliantLexer::IsKeywordToken(int32_t token) noexcept {
    return token >= 0 && token <= MaxToken && KeywordTokens[static_cast<std::size_t>(token)];
}

SemanticValueType CompliantLexer::TokenValue() const {
    if (kept_)
        return keptValue_;
    return lexerProvider_ ? lexerProvider_->TokenValue() : provider_->TokenValue();
}

std::u16string_view CompliantLexer::CurrentText() const {
    if (kept_)
        return keptText_;
    return lexerProvider_ ? lexerProvider_->TokenTextMemory() : provider_->TokenTextMemory();
}

// Must run before the provider moves on, as its text and value are afterwards those of the
// look-ahead token.
void CompliantLexer::KeepCurrent() {
    keptText_ = CurrentText();
    // Trivia never reach the grammar, so their values are never read:
    // asking the provider for one would only copy white space and comments.
    keptValue_ = IsTrivia(current_.Token) ? SemanticValueType() : TokenValue();
    kept_ = true;
}

// Repeated calls read the provider once. The current code is 0 before the first token as well as
// at the end, so both cases throw.
int32_t CompliantLexer::LookaheadCode() {
    if (current_.Token == 0)
        throw InvalidOperationException();
    if (!hasLookahead_) {
        KeepCurrent();
        ReadNext(lookahead_);
        hasLookahead_ = true;
    }
    return lookahead_.Token;
}

// Reading ahead first also keeps the current token, so `TokenValue` and `CurrentText` still answer
// for it afterwards.
CompliantLexer::TokenSnapshot CompliantLexer::GetLookaheadToken() {
    LookaheadCode();
    // The provider now sits at the look-ahead token.
    TokenSnapshot snapshot{lookahead_.Token, lookahead_.Position, provider_->TokenTextMemory(), {}};
    if (!IsTrivia(snapshot.Token))
        snapshot.Value = provider_->TokenValue();
    return snapshot;
}

template <class TProvider>
[[gnu::always_inline]] inline int32_t CompliantLexer::NextToken(TProvider& provider) {
    for (;;) {
        if (!Advance(provider))
            return 0;
        int32_t t = current_.Token;
        // The unsigned cast turns a negative code into a large one, so a single comparison guards
        // both ends of the table. Below PHP 8.0 the mask is 0xFB: `T_IF` goes from 4 to 0 and
        // leaves at once, while `T_FN` goes from 6 to 2 and still reaches the switch.
        const uint8_t kind =
            static_cast<uint32_t>(t) <= MaxToken ? TokenKinds[static_cast<std::size_t>(t)] & kindMask_ : Ordinary;
        // Inside an attribute ordinary tokens must go on too, since brackets are counted and the
        // doc comment grows further down.
        if (kind == Ordinary && attributeDepth_ == 0)
            return t;
        if (kind == Layout) {
            UpdateDocCommentExtent(current_.Position);
            continue;
        }
        bool fromSource = true;
        switch (static_cast<Tokens>(t)) {
        case Tokens::T_OPEN_TAG:
            continue;
        case Tokens::T_DOC_COMMENT: {
            // A provider without a doc-block factory hands out no block; the
            // comment is then dropped like any other.
            if (PHPDocBlock* block = provider_->CurrentDocBlock())
                pendingDocBlock_ =
                    docBlocks_.Append(block, static_cast<Tokens>(previousToken_), previousPosition_.Start());
            continue;
        }
        case Tokens::T_OPEN_TAG_WITH_ECHO:
            t = Code(Tokens::T_ECHO);
            // Keeps the name check off this token: in `<?=\f()` a separator follows, which would
            // otherwise turn the echo into a `T_STRING`.
            fromSource = false;
            break;
        case Tokens::T_CLOSE_TAG:
            // PHP lets a close tag end a statement, so the grammar needs no rule of its own for
            // it.
            t = Code(Tokens::T_SEMI);
            break;
        case Tokens::T_FN:
            // At an older level the word is a plain identifier, so a function named `fn` still
            // parses. The cases below do the same for their levels.
            if (!AtLeast(LanguageFeatures::PhpLevel74))
                t = Code(Tokens::T_STRING);
            break;
        case Tokens::T_MATCH:
            if (!AtLeast(LanguageFeatures::PhpLevel80))
                t = Code(Tokens::T_STRING);
            break;
        case Tokens::T_ENUM:
        case Tokens::T_READONLY:
            if (!AtLeast(LanguageFeatures::PhpLevel81))
                t = Code(Tokens::T_STRING);
            break;
        case Tokens::T_PROPERTY_C:
            if (!AtLeast(LanguageFeatures::PhpLevel84))
                t = Code(Tokens::T_STRING);
            break;
        case Tokens::T_ATTRIBUTE:
            ++attributeDepth_;
            break;
        default:
            break;
        }

        // Tests the rewritten code, so a word already demoted to `T_STRING` skips the look-ahead.
        if (fromSource && AtLeast(LanguageFeatures::PhpLevel80) && IsKeywordToken(t)) {
            // In `A\List` the word follows the separator and becomes a name part; in `List\A` only
            // the look-ahead shows it. Both looks are at raw tokens, so white space between word
            // and separator keeps the keyword.
            bool afterSeparator = previousToken_ == Code(Tokens::T_NS_SEPARATOR);
            if (afterSeparator) {
                t = Code(Tokens::T_STRING);
            } else if (t != Code(Tokens::T_NAMESPACE)) {
                // "namespace\X" is a name relative to the current namespace
                // and keeps its keyword; only a namespace written after a
                // separator is an ordinary name part.
                if (LookaheadCode() == Code(Tokens::T_NS_SEPARATOR))
                    t = Code(Tokens::T_STRING);
            }
        }

        if (attributeDepth_ > 0) {
            // Runs before the depth drops, so the closing bracket is covered as well. For
            // `#[A([1])]` the depth goes 1, 2, 1, 0, and the inner bracket does not end the group.
            UpdateDocCommentExtent(current_.Position);
            if (t == Code(Tokens::T_LBRACKET))
                ++attributeDepth_;
            else if (t == Code(Tokens::T_RBRACKET))
                --attributeDepth_;
        }
        return t;
    }
}

int32_t CompliantLexer::GetNextToken() {
    return lexerProvider_ ? NextToken(*lexerProvider_) : NextToken(*provider_);
}

} // namespace quorvale::php::syntax
