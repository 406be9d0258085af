// The table-driven PHP lexer: longest match over generated automaton tables,
// restartable at any token boundary through `CompressedState`.
#pragma once

#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/LexicalStates.h"
#include "syntax/PhpStringBuilder.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/HereDocTokenValue.h"
#include "syntax/lexer/LexerStateStack.h"
#include "syntax/lexer/LexerTokenValue.h"
#include "text/IStringTable.h"
#include "text/SharedString.h"
#include "text/Span.h"
#include "text/StringTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

/// The doc block made from a doc comment. The lexer only keeps it and hands it
/// on; its type belongs to the doc-block model.
using LexerDocBlock = std::shared_ptr<const void>;
/// Creates the doc block of a doc comment (its span and text). An empty
/// function keeps the comment's text itself as the block.
using LexerDocBlockFactory = std::function<LexerDocBlock(Span span, text::SharedString text)>;

/// Threading: one lexer serves one thread at a time; the tables are built at
/// compile time and shared read-only.
class Lexer {
public:
    /// A number literal's value: an integer, or a float when the integer
    /// does not fit 64 bits.
    struct NumberValue {
        bool IsDouble = false;
        int64_t Long = 0;
        double Double = 0;
    };
    /// Reads an integer literal's text as the lexer does: "0x", "0o", "0b"
    /// and a leading "0" choose the base, "_" separates digits, and a value
    /// past the 64-bit range becomes a float.
    static NumberValue ReadIntegerNumber(std::u16string_view text, int32_t prefix, int32_t base) noexcept;
    static NumberValue ReadIntegerNumber(std::u16string_view text) noexcept;
    /// Reads a float literal's text ("_" separates digits); none when the
    /// text is not a number. Overflow gives infinity, underflow zero.
    static std::optional<double> ReadDoubleNumber(std::u16string_view text);

    /// After "__halt_compiler();" the rest of the input is data; this state
    /// (one past the last state of `LexicalStates`) keeps the restartable
    /// state honest about it.
    static constexpr LexicalStates ST_HALT_COMPILER_DATA = static_cast<LexicalStates>(21);
    static constexpr int32_t LexicalStateCount = 22;

    /// The whole continuable state of a lexer between two tokens.
    class CompressedState {
    public:
        CompressedState() = default;
        explicit CompressedState(const Lexer& lexer);

        const std::shared_ptr<const HereDocTokenValue>& HereDocValue() const noexcept { return hereDoc_; }
        const LexerStateStack& StateStack() const noexcept { return stack_; }
        const LexerDocBlock& DocBlock() const noexcept { return docBlock_; }
        LexicalStates LexicalState() const noexcept { return state_; }

        /// Heredoc values and states by value; stacks and doc blocks by identity.
        friend bool operator==(const CompressedState& a, const CompressedState& b) noexcept;
        int32_t GetHashCode() const noexcept;

    private:
        std::shared_ptr<const HereDocTokenValue> hereDoc_;
        LexerStateStack stack_;
        LexerDocBlock docBlock_;
        LexicalStates state_ = LexicalStates::INITIAL;
    };

    /// `source` must outlive the lexer (or the next `Initialize`). A missing
    /// encoding is UTF-8, a missing sink drops everything, a missing string
    /// table is taken from the pool and given back on destruction.
    explicit Lexer(std::u16string_view source, TextEncoding encoding = {}, IErrorSink<Span>* errors = nullptr,
                   LanguageFeatures features = {}, LexerDocBlockFactory docBlockFactory = {}, int32_t positionShift = 0,
                   LexicalStates initialState = LexicalStates::INITIAL, IStringTable* strings = nullptr);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;
    ~Lexer();

    /// Points the lexer at new text; the state stack, heredoc value and last
    /// doc block stay as they are.
    void Initialize(std::u16string_view source, LexicalStates initialState, int32_t positionShift);

    /// The next token code and its position; 0 (`Tokens::END`) at the end of
    /// the input, again on every later call.
    Tokens GetNextToken();
    /// The next token code without updating the position.
    Tokens NextToken();
    void UpdateTokenPosition() noexcept;

    /// Names are materialised only when asked for: most consumers never look.
    const LexerTokenValue& TokenValue() const {
        if (pendingNameEnd_ >= 0)
            ResolvePendingName();
        return value_;
    }
    /// True while the current value's references are still to be made from a
    /// source text: a reader that keeps texts of its own (the parser's token
    /// provider) takes `PendingValueText` instead of the value's strings. The
    /// scalar (`TokenScalar`) is set either way.
    bool HasPendingValue() const noexcept { return pendingNameEnd_ >= 0; }
    /// The text both references, or only the first, would be made from.
    std::u16string_view PendingValueText() const noexcept {
        // Set from the bounds of a token of the current input.
        return std::u16string_view(input_.data() + pendingNameStart_,
                                   static_cast<size_t>(pendingNameEnd_ - pendingNameStart_));
    }
    bool PendingValueFillsBoth() const noexcept { return pendingKind_ == PendingValue::Both; }
    int64_t TokenScalar() const noexcept { return value_.Scalar; }
    Span TokenPosition() const noexcept { return tokenPosition_; }
    Tokens Token() const noexcept { return token_; }
    /// The token's text, interned; computed once per token.
    const text::SharedString& TokenText();
    /// The raw text of the current token, without copying.
    std::u16string_view TokenTextView() const noexcept {
        // The token always lies inside the input: no bounds check.
        return std::u16string_view(input_.data() + chunkStart_, static_cast<size_t>(tokenEnd_ - chunkStart_));
    }
    Span CurrentTokenSpan() const noexcept { return Span(charOffset_, tokenEnd_ - chunkStart_); }
    LexicalStates CurrentLexicalState() const noexcept { return state_; }
    /// The state on top of the stack, -1 when the stack is empty.
    int32_t PreviousLexicalState() const noexcept {
        if (!pushed_.empty())
            return static_cast<int32_t>(pushed_.back());
        return stack_.IsEmpty() ? -1 : static_cast<int32_t>(stack_.Top());
    }
    const LexerDocBlock& LastDocBlock() const noexcept { return lastDocBlock_; }
    LanguageFeatures Features() const noexcept { return features_; }

    /// Reports a syntax error ("unexpected token '...'") at the current token.
    void ReportError();

    void RestoreCompressedState(const CompressedState& state);

private:
    /// The full way of reading a token, kept out of line so that the fast
    /// path of `GetNextToken` stays small.
    [[gnu::noinline]] Tokens ReadToken();
    /// Goes on from a matched rule (-1: none yet) that ends at `lastEnd`.
    [[gnu::noinline]] Tokens ContinueToken(int32_t lastRule, int32_t lastEnd);
    [[gnu::noinline]] void ClearCachedText() noexcept;
    /// `UpdateTokenPosition`, inlined into the token loop.
    void AdvancePosition() noexcept;
    // accept actions: true when a token is ready in token_
    bool RunAction(int32_t rule);
    void More() noexcept {
        if (!expanding_) {
            chunkStart_ = tokenStart_;
            expanding_ = true;
        }
    }
    void PutBack(int32_t count) noexcept;
    // The states pushed since the last snapshot live in `pushed_` (no node
    // per push: most are popped again within a line); a snapshot moves them
    // onto the shared stack.
    void Push(LexicalStates next) {
        pushed_.push_back(state_);
        state_ = next;
    }
    void Pop() noexcept {
        if (!pushed_.empty()) {
            state_ = pushed_.back();
            pushed_.pop_back();
        } else {
            state_ = stack_.IsEmpty() ? LexicalStates::ST_IN_SCRIPTING : stack_.Pop();
        }
    }
    bool IsStackEmpty() const noexcept { return pushed_.empty() && stack_.IsEmpty(); }
    /// Whether a heredoc body waits under the current state (an interpolation of it is open).
    bool IsInsideHeredoc() const noexcept;
    bool IsHaltInsideBraces() const noexcept { return static_cast<int32_t>(pushed_.size()) + stack_.Count() > 1; }
    /// The whole stack as a shared list.
    const LexerStateStack& SharedStack() const;
    bool Return(Tokens token) noexcept {
        token_ = token;
        return true;
    }
    bool Return(int32_t code) noexcept { return Return(static_cast<Tokens>(code)); }
    bool HasPendingText() const noexcept { return expanding_ && tokenEnd_ > chunkStart_; }
    std::u16string_view Text(int32_t start, int32_t end) const noexcept {
        return input_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }
    text::SharedString GetText(std::u16string_view text, bool intern) const;
    /// How a pending token value is made from its text when asked for.
    enum class PendingValue : uint8_t {
        Interned, ///< the first reference: the interned text
        Plain,    ///< the first reference: the text, not interned
        Both,     ///< both references: the interned text (raw text without escapes)
    };
    /// The token value's references are made from the text [start, end) of
    /// the input when the value is asked for.
    void SetPendingValue(int32_t start, int32_t end, PendingValue kind) noexcept {
        pendingNameStart_ = start;
        pendingNameEnd_ = end;
        pendingKind_ = kind;
    }
    void SetPendingName(int32_t start, int32_t end) noexcept { SetPendingValue(start, end, PendingValue::Interned); }
    void ResolvePendingName() const;
    template <class T>
    void SetValueObject(T&& value) {
        pendingNameEnd_ = -1;
        value_.SetObject(std::forward<T>(value));
    }

    bool Keyword(Tokens token);
    bool Name(Tokens token);
    bool IntegerNumber(int32_t prefix, int32_t base);
    bool DoubleNumber();
    bool OpenTag(Tokens token);
    bool DoubleQuotesStep(int32_t putBack);
    bool PieceStep(int32_t putBack, LexicalStates interpolation, char16_t quote);
    bool ClosingLabel(bool escapes);
    bool StartHeredoc();
    bool NumStringDecimal();
    void SetDocBlock();

    /// The value of a quoted literal's content after escapes.
    LexerTokenValue::Reference ProcessSingleQuoted(std::u16string_view text);
    LexerTokenValue::Reference ProcessDoubleQuoted(std::u16string_view text, int32_t textStart);
    text::SharedString DoubleQuotedAsString(std::u16string_view text, int32_t textStart);
    /// The value of a quoted literal token (its kind and content).
    void SetConstantStringValue(char16_t quote);
    /// The value of a piece of an interpolated string: the content after
    /// escapes, and the raw text.
    void SetPieceValue(std::u16string_view text, int32_t textStart);

    std::u16string_view input_;
    mutable LexerStateStack stack_;
    mutable std::vector<LexicalStates> pushed_;
    text::SharedString cachedText_;
    TextEncoding encoding_;
    IErrorSink<Span>* errors_;
    LexerDocBlockFactory docBlockFactory_;
    StringTable::Handle ownedStrings_;
    IStringTable* strings_;
    std::shared_ptr<const HereDocTokenValue> hereDoc_;
    LexerDocBlock lastDocBlock_;
    mutable LexerTokenValue value_;
    mutable int32_t pendingNameStart_ = 0;
    mutable int32_t pendingNameEnd_ = -1;
    mutable PendingValue pendingKind_ = PendingValue::Interned;
    Span tokenPosition_;
    Tokens token_ = Tokens::END;
    int32_t chunkStart_ = 0;
    int32_t tokenStart_ = 0;
    int32_t tokenEnd_ = 0;
    int32_t lookahead_ = 0;
    // the class of the character at `knownAt_`, which ended the last scan
    int32_t knownAt_ = -1;
    uint32_t knownClass_ = 0;
    LexicalStates state_;
    LanguageFeatures features_;
    int32_t charOffset_;
    bool expanding_ = false;
    /// Whether the next token starts a line. Only two lexical states have
    /// rules anchored there, so a match only notes whether it was empty and
    /// the character before the next token is looked at when one of them
    /// asks.
    enum class LineStart : uint8_t {
        No,
        AfterBreak, ///< when the character before `lookahead_` ends a line
        Yes,
    };
    LineStart lineStart_ = LineStart::No;
};

} // namespace quorvale::php::syntax
