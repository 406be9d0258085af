#include "syntax/lexer/Lexer.h"

#include "syntax/EmptyErrorSink.h"
#include "syntax/Errors.h"
#include "syntax/FatalErrors.h"
#include "syntax/Strings.h"
#include "syntax/Warnings.h"
#include "syntax/lexer/LexerTables.g.h"
#include "text/Exceptions.h"
#include "text/StringInterns.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace quorvale::php::syntax {

namespace tables = lexer_tables;
using tables::Action;

static_assert(tables::SymbolCount == 130);
static_assert(tables::StartStateCount == Lexer::LexicalStateCount);

namespace {

constexpr int32_t LineStartSymbol = 128;
constexpr int32_t EndOfInputSymbol = 129;

EmptyErrorSink<Span> DroppingSink;

/// The automaton in its scanning form (generated): one row per state, the
/// accepting states last, every entry the target's row offset. A step is one
/// load, acceptance a comparison, and the rows are constants of the program.
constexpr uint32_t NoTransition = tables::NoTransition;
constexpr int32_t LineStartClass = tables::CharClasses[LineStartSymbol];
constexpr int32_t EndOfInputClass = tables::CharClasses[EndOfInputSymbol];

static_assert(tables::StateCount * tables::ClassCount < tables::NoTransition, "row offsets must fit 16 bits");

/// The class of every code unit: the ASCII characters have their own, and
/// everything above ASCII scans as a letter. A full table keeps the scanning
/// loop at one load per character; only its first lines are ever hot.
constexpr auto ScanClasses = [] {
    std::array<uint8_t, 0x10000> classes{};
    for (int32_t c = 0; c < 0x10000; ++c)
        classes[static_cast<size_t>(c)] = tables::CharClasses[c < 128 ? c : u'a'];
    return classes;
}();

inline uint32_t ClassOf(char16_t c) noexcept {
    return ScanClasses[c];
}
inline bool IsAccepting(uint32_t offset) noexcept {
    return offset >= tables::AcceptingOffset;
}
inline int32_t RuleOf(uint32_t offset) noexcept {
    return tables::RowRule[offset / tables::ClassCount];
}

/// The rules whose action only names the token, and what it needs from the
/// match, so that most tokens leave the scanning loop without a dispatch.
enum class SimpleRule : uint8_t {
    Token,    ///< the token of the rule
    Char,     ///< the matched character is the token
    Name,     ///< the token of the rule, its value the matched name
    Variable, ///< T_VARIABLE, its value the name after "$"
    Keyword,  ///< the token of the rule, its value the token and the match
    None,     ///< any other action
};
constexpr size_t RuleCount = std::size(tables::RuleAction);
struct SimpleRules {
    std::array<SimpleRule, RuleCount> Kind{};
    std::array<int32_t, RuleCount> Token{};
};
constexpr SimpleRules Simple = [] {
    SimpleRules rules;
    for (size_t r = 0; r < RuleCount; ++r) {
        rules.Token[r] = tables::RuleArgument[r];
        switch (tables::RuleAction[r]) {
        case Action::Token:
            rules.Kind[r] = SimpleRule::Token;
            break;
        case Action::Char:
            rules.Kind[r] = SimpleRule::Char;
            break;
        case Action::Name:
            rules.Kind[r] = SimpleRule::Name;
            break;
        case Action::Variable:
            rules.Kind[r] = SimpleRule::Variable;
            rules.Token[r] = static_cast<int32_t>(Tokens::T_VARIABLE);
            break;
        case Action::Keyword:
            rules.Kind[r] = SimpleRule::Keyword;
            break;
        default:
            rules.Kind[r] = SimpleRule::None;
        }
    }
    return rules;
}();

/// The longest match from `state` at `look`: returns the last accepting state
/// (`NoTransition` for none) and its end in `lastEnd`. A state that stays in
/// itself is followed in a tight loop: only the character's class needs
/// loading, so runs of blanks, names, comment and string bodies go fast.
/// `knownAt` and `knownClass` hold the class of one character already looked
/// at (the one that ended the previous scan), and on return the one that
/// ended this scan, so the next token starts without loading it again.
inline uint32_t Scan(const char16_t* text, int32_t length, int32_t look, uint32_t state, uint32_t lastState,
                     int32_t& lastEnd, int32_t& knownAt, uint32_t& knownClass) noexcept {
    const uint16_t* const next = tables::Next;
    const char16_t* p = text + look;
    const char16_t* const end = text + length;
    if (p != end && look == knownAt) {
        const uint32_t n = next[state + knownClass];
        if (n == NoTransition)
            return lastState;
        ++p;
        if (n != state)
            state = n;
        if (IsAccepting(state)) {
            lastState = state;
            lastEnd = static_cast<int32_t>(p - text);
        }
    }
    for (;;) {
        if (p == end) [[unlikely]] {
            // the end-of-input symbol consumes nothing
            for (uint32_t n; (n = next[state + EndOfInputClass]) != NoTransition;) {
                state = n;
                if (IsAccepting(state)) {
                    lastState = state;
                    lastEnd = length;
                }
            }
            return lastState;
        }
        const uint32_t c = ClassOf(*p);
        uint32_t n = next[state + c];
        if (n == NoTransition) {
            knownAt = static_cast<int32_t>(p - text);
            knownClass = c;
            return lastState;
        }
        ++p;
        if (n == state) {
            while (p != end && next[state + ClassOf(*p)] == state)
                ++p;
        } else {
            state = n;
        }
        if (IsAccepting(state)) {
            lastState = state;
            lastEnd = static_cast<int32_t>(p - text);
        }
    }
}

/// Follows the automaton from `state` at `p` (`c` the class of `*p`) until it
/// stops, and returns where when that is the longest match: a stop in an
/// accepting state after at least one character, before the end of the
/// input. Otherwise null: the match has to back up, is empty, or may go on
/// with the end-of-input symbol, all of which `Scan` handles. On success
/// `state` is the accepting state and `c` the class of the character that
/// stopped it.
inline const char16_t* ScanToStop(const char16_t* p, const char16_t* const end, uint32_t& state, uint32_t& c) noexcept {
    const uint16_t* const next = tables::Next;
    uint32_t n = next[state + c];
    if (n == NoTransition)
        return nullptr;
    for (;;) {
        state = n;
        if (++p == end) [[unlikely]]
            return nullptr;
        c = ClassOf(*p);
        n = next[state + c];
        if (n == NoTransition)
            return IsAccepting(state) ? p : nullptr;
    }
}

/// A span from a start and a length already known to be valid (neither is
/// negative), without the checking constructor's call.
Span UncheckedSpan(int32_t start, int32_t length) noexcept {
    struct Parts {
        int32_t Start;
        int32_t Length;
    };
    static_assert(sizeof(Parts) == sizeof(Span) && std::is_trivially_copyable_v<Span>);
    return std::bit_cast<Span>(Parts{start, length});
}

bool IsLineBreak(char16_t c) noexcept {
    return c == u'\n' || c == u'\r';
}
using text::IsBlank;
bool HasBackslash(std::u16string_view text) noexcept {
    return text.find(u'\\') != std::u16string_view::npos;
}
bool IsHexDigit(char16_t c) noexcept {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
int32_t HexValue(char16_t c) noexcept {
    if (c <= u'9')
        return c - u'0';
    return (c | 0x20) - u'a' + 10;
}

void Utf8Encoding(std::span<const std::uint8_t> bytes, std::u16string& out) {
    text::AppendUtf8ToUtf16(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

/// Collects the value of a literal: characters, and raw bytes once an escape
/// produced one.
class LiteralBuilder {
public:
    explicit LiteralBuilder(const TextEncoding& encoding) : encoding_(encoding) {}

    void Append(std::u16string_view s) { text_.append(s); }
    void Append(char16_t c) { text_.push_back(c); }
    void AppendByte(uint8_t b) {
        if (!builder_)
            builder_.emplace(encoding_);
        Flush();
        builder_->Chunks().GetAppendBuffer<std::uint8_t>(1)[0] = b;
    }
    bool HasBytes() const noexcept { return builder_.has_value(); }

    LexerTokenValue::Reference Finish(IStringTable& strings, bool intern) {
        if (!builder_)
            return MakeString(text_, strings, intern);
        Flush();
        return std::shared_ptr<const ast::IStringLiteralValue>(
            std::make_shared<PhpStringBuilder::StringLiteralValue>(std::move(builder_->Chunks()), encoding_));
    }
    text::SharedString FinishAsString(IStringTable& strings, bool intern) {
        if (!builder_)
            return MakeString(text_, strings, intern);
        Flush();
        return text::SharedString::Make(builder_->Chunks().ToString(encoding_));
    }

    static text::SharedString MakeString(std::u16string_view s, IStringTable& strings, bool intern) {
        auto common = StringInterns::TryIntern(s);
        if (!common.IsNull())
            return common;
        return intern ? strings.GetOrAdd(s) : text::SharedString::Make(s);
    }

private:
    void Flush() {
        if (text_.empty())
            return;
        auto buffer = builder_->Chunks().GetAppendBuffer<char16_t>(static_cast<int32_t>(text_.size()));
        std::copy(text_.begin(), text_.end(), buffer.begin());
        text_.clear();
    }

    const TextEncoding& encoding_;
    std::u16string text_;
    std::optional<PhpStringBuilder> builder_;
};

} // namespace

// ---------------------------------------------------------------- state

Lexer::CompressedState::CompressedState(const Lexer& lexer)
    : hereDoc_(lexer.hereDoc_ ? lexer.hereDoc_->Clone() : nullptr), stack_(lexer.SharedStack()),
      docBlock_(lexer.lastDocBlock_), state_(lexer.state_) {}

bool operator==(const Lexer::CompressedState& a, const Lexer::CompressedState& b) noexcept {
    bool hereDocEqual = (a.hereDoc_ == nullptr && b.hereDoc_ == nullptr) ||
                        (a.hereDoc_ && b.hereDoc_ && a.hereDoc_->Equals(*b.hereDoc_));
    return hereDocEqual && a.state_ == b.state_ && a.stack_.IsSameInstance(b.stack_) && a.docBlock_ == b.docBlock_;
}

int32_t Lexer::CompressedState::GetHashCode() const noexcept {
    int32_t hash = hereDoc_ ? hereDoc_->GetHashCode() : 36774727;
    int32_t i = 0;
    stack_.ForEach([&](LexicalStates s) {
        hash ^= static_cast<int32_t>(static_cast<uint32_t>(s) << (i % 32));
        ++i;
    });
    return hash ^ static_cast<int32_t>(static_cast<uint32_t>(state_) << 7);
}

Lexer::Lexer(std::u16string_view source, TextEncoding encoding, IErrorSink<Span>* errors, LanguageFeatures features,
             LexerDocBlockFactory docBlockFactory, int32_t positionShift, LexicalStates initialState,
             IStringTable* strings)
    : input_(source), encoding_(encoding ? std::move(encoding) : TextEncoding(Utf8Encoding)),
      errors_(errors ? errors : &DroppingSink), docBlockFactory_(std::move(docBlockFactory)), strings_(strings),
      state_(initialState), features_(features), charOffset_(positionShift) {
    if (!strings_) {
        ownedStrings_ = StringTable::Allocate();
        strings_ = ownedStrings_.get();
    }
}

Lexer::~Lexer() = default;

void Lexer::Initialize(std::u16string_view source, LexicalStates initialState, int32_t positionShift) {
    if (pendingNameEnd_ >= 0)
        ResolvePendingName(); // it points into the old input
    input_ = source;
    chunkStart_ = tokenStart_ = tokenEnd_ = lookahead_ = 0;
    knownAt_ = -1;
    expanding_ = false;
    lineStart_ = LineStart::Yes;
    state_ = initialState;
    charOffset_ = positionShift;
    cachedText_ = {};
}

void Lexer::RestoreCompressedState(const CompressedState& state) {
    hereDoc_ = state.HereDocValue() ? state.HereDocValue()->Clone() : nullptr;
    state_ = state.LexicalState();
    lastDocBlock_ = state.DocBlock();
    pushed_.clear();
    stack_ = state.StateStack();
}

const LexerStateStack& Lexer::SharedStack() const {
    for (LexicalStates s : pushed_)
        stack_.Push(s);
    pushed_.clear();
    return stack_;
}

// ---------------------------------------------------------------- engine

Tokens Lexer::ReadToken() {
    if (static_cast<uint32_t>(state_) >= static_cast<uint32_t>(LexicalStateCount))
        throw IndexOutOfRangeException();
    tokenStart_ = chunkStart_ = lookahead_;
    tokenEnd_ = lookahead_;
    expanding_ = false;
    return ContinueToken(-1, 0);
}

Tokens Lexer::ContinueToken(int32_t lastRule, int32_t lastEnd) {
    const char16_t* text = input_.data();
    const int32_t length = static_cast<int32_t>(input_.size());
    // A rule already matched (by the fast path of `GetNextToken`) enters the
    // loop at its action.
    for (bool matched = lastRule >= 0;; matched = false) {
        if (!matched) {
            const int32_t lexicalState = static_cast<int32_t>(state_);
            uint32_t state = tables::StartOffsets[lexicalState];
            uint32_t lastState = NoTransition;
            lastEnd = lookahead_;
            if (lineStart_ != LineStart::No) {
                if (tables::HasAnchoredRules[lexicalState] &&
                    (lineStart_ == LineStart::Yes || IsLineBreak(text[lookahead_ - 1]))) {
                    state = tables::Next[state + LineStartClass];
                    lastState = state; // the empty line-start match
                } else {
                    lineStart_ = LineStart::No; // the empty line-start match would only clear the flag
                }
            }
            lastState = Scan(text, length, lookahead_, state, lastState, lastEnd, knownAt_, knownClass_);
            lastRule = lastState == NoTransition ? -1 : RuleOf(lastState);
            tokenEnd_ = lastEnd;
            if (lastRule < 0) [[unlikely]] {
                // Every state has a rule for each character and for the end of
                // input, so this is a safety net: never stall.
                if (tokenStart_ >= length)
                    return Tokens::END;
                tokenEnd_ = lookahead_ = tokenStart_ + 1;
                lineStart_ = LineStart::AfterBreak;
                return Tokens::T_ERROR;
            }
        }
        lookahead_ = lastEnd;
        lineStart_ = lastEnd > tokenStart_ ? LineStart::AfterBreak : LineStart::No;
        // Most tokens only name themselves: no dispatch, the value's name is
        // chosen without branches.
        const SimpleRule simple = Simple.Kind[static_cast<size_t>(lastRule)];
        if (simple < SimpleRule::None) {
            const int32_t code = Simple.Token[static_cast<size_t>(lastRule)];
            if (simple >= SimpleRule::Name) {
                const int32_t nameStart =
                    simple == SimpleRule::Keyword ? chunkStart_ : tokenStart_ + (simple == SimpleRule::Variable);
                SetPendingName(nameStart, lastEnd);
                if (simple == SimpleRule::Keyword)
                    value_.SetKind(code);
            }
            return token_ = static_cast<Tokens>(simple == SimpleRule::Char ? text[tokenStart_] : code);
        }
        switch (tables::RuleAction[lastRule]) {
        case Action::More:
            More();
            break;
        // Strings, comments, braces and member access are common enough to
        // skip the second dispatch of the full action table.
        case Action::EnterSingleQuotes:
            state_ = LexicalStates::ST_SINGLE_QUOTES;
            More();
            break;
        case Action::SingleQuoted:
        case Action::SingleQuoteEnd:
            state_ = LexicalStates::ST_IN_SCRIPTING;
            SetConstantStringValue(u'\'');
            return token_ = Tokens::T_CONSTANT_ENCAPSED_STRING;
        case Action::EnterDoubleQuotes:
            state_ = LexicalStates::ST_DOUBLE_QUOTES;
            More();
            break;
        case Action::ObjectOperator:
            Push(LexicalStates::ST_LOOKING_FOR_PROPERTY);
            return token_ = static_cast<Tokens>(tables::RuleArgument[lastRule]);
        case Action::PropertyName:
            Pop();
            SetPendingName(tokenStart_, lastEnd);
            return token_ = Tokens::T_STRING;
        case Action::OpenBrace:
            Push(LexicalStates::ST_IN_SCRIPTING);
            return token_ = Tokens::T_LBRACE;
        case Action::LineComment:
            Push(LexicalStates::ST_ONE_LINE_COMMENT);
            More();
            break;
        case Action::BlockComment:
            Push(LexicalStates::ST_COMMENT);
            More();
            break;
        case Action::DocComment:
            Push(LexicalStates::ST_DOC_COMMENT);
            lastDocBlock_ = nullptr;
            More();
            break;
        case Action::CommentEnd:
            Pop();
            return token_ = Tokens::T_COMMENT;
        default:
            if (RunAction(lastRule))
                return token_;
        }
        tokenStart_ = lookahead_;
    }
}

Tokens Lexer::NextToken() {
    return ReadToken();
}

[[gnu::always_inline]] inline void Lexer::AdvancePosition() noexcept {
    const int32_t length = tokenEnd_ - chunkStart_;
    if (charOffset_ < 0) [[unlikely]]
        tokenPosition_ = Span(charOffset_, length); // the checking constructor rejects it
    else
        tokenPosition_ = UncheckedSpan(charOffset_, length);
    charOffset_ += length;
}

void Lexer::ClearCachedText() noexcept {
    cachedText_ = {};
}

// Most tokens are one match of a rule that only names its token, outside the
// two lexical states with rules anchored at a line start. They are read here
// with few registers live and without the accept bookkeeping of `Scan`: the
// scan follows the automaton until it stops, and a stop in an accepting state
// after at least one character is the longest match. Anything else (a stop
// that has to back up, the end of the input, an action with more to do) goes
// the full way, from the start of the token or from the matched rule; nothing
// is written before that choice is made.
Tokens Lexer::GetNextToken() {
    if (!cachedText_.IsNull()) [[unlikely]]
        ClearCachedText();
    const uint32_t lexicalState = static_cast<uint32_t>(state_);
    if (lexicalState < static_cast<uint32_t>(LexicalStateCount) &&
        (!tables::HasAnchoredRules[lexicalState] || lineStart_ == LineStart::No)) [[likely]] {
        const char16_t* const text = input_.data();
        const char16_t* const end = text + input_.size();
        const int32_t look = lookahead_;
        const char16_t* p = text + look;
        if (p != end) [[likely]] {
            uint32_t state = tables::StartOffsets[lexicalState];
            uint32_t c = look == knownAt_ ? knownClass_ : ClassOf(*p);
            p = ScanToStop(p, end, state, c);
            if (p) [[likely]] {
                const int32_t lastEnd = static_cast<int32_t>(p - text);
                const int32_t lastRule = RuleOf(state);
                knownAt_ = lastEnd;
                knownClass_ = c;
                tokenStart_ = chunkStart_ = look;
                tokenEnd_ = lookahead_ = lastEnd;
                expanding_ = false;
                lineStart_ = LineStart::AfterBreak;
                const SimpleRule simple = Simple.Kind[static_cast<size_t>(lastRule)];
                if (simple < SimpleRule::None) [[likely]] {
                    const int32_t code = Simple.Token[static_cast<size_t>(lastRule)];
                    if (simple >= SimpleRule::Name) {
                        const int32_t nameStart = look + (simple == SimpleRule::Variable);
                        SetPendingName(nameStart, lastEnd);
                        if (simple == SimpleRule::Keyword)
                            value_.SetKind(code);
                    }
                    token_ = static_cast<Tokens>(simple == SimpleRule::Char ? text[look] : code);
                } else {
                    token_ = ContinueToken(lastRule, lastEnd);
                }
                AdvancePosition();
                return token_;
            }
        }
    }
    token_ = ReadToken();
    AdvancePosition();
    return token_;
}

void Lexer::UpdateTokenPosition() noexcept {
    AdvancePosition();
}

void Lexer::PutBack(int32_t count) noexcept {
    tokenEnd_ -= count;
    lookahead_ = tokenEnd_;
    lineStart_ = tokenEnd_ > tokenStart_ ? LineStart::AfterBreak : LineStart::No;
}

const text::SharedString& Lexer::TokenText() {
    if (cachedText_.IsNull())
        cachedText_ = GetText(TokenTextView(), true);
    return cachedText_;
}

void Lexer::ResolvePendingName() const {
    auto text = Text(pendingNameStart_, pendingNameEnd_);
    pendingNameEnd_ = -1;
    switch (pendingKind_) {
    case PendingValue::Interned:
        value_.SetObject(GetText(text, true));
        break;
    case PendingValue::Plain:
        value_.SetObject(GetText(text, false));
        break;
    case PendingValue::Both: {
        auto raw = GetText(text, true);
        value_.SetObject(raw);
        value_.Object2 = std::move(raw);
        break;
    }
    }
}

text::SharedString Lexer::GetText(std::u16string_view text, bool intern) const {
    return LiteralBuilder::MakeString(text, *strings_, intern);
}

void Lexer::ReportError() {
    if (token_ == Tokens::END) {
        errors_->Error(tokenPosition_, FatalErrors::syntax_error, {Strings::unexpected_end_of_file()});
        return;
    }
    std::u16string_view arg = TokenText().View();
    std::u16string message = Strings::Format(Strings::unexpected_token(), std::span(&arg, 1));
    errors_->Error(tokenPosition_, FatalErrors::syntax_error, {std::u16string_view(message)});
}

// ---------------------------------------------------------------- actions

bool Lexer::RunAction(int32_t rule) {
    const int32_t arg = tables::RuleArgument[rule];
    const auto matched = [&] { return Text(tokenStart_, tokenEnd_); };
    switch (tables::RuleAction[rule]) {
    case Action::LineStart:
        return false;
    case Action::More:
        More();
        return false;
    case Action::End:
        return Return(Tokens::END);
    case Action::Token:
        return Return(arg);
    case Action::Char:
        return Return(static_cast<int32_t>(input_[static_cast<size_t>(tokenStart_)]));
    case Action::Keyword:
        return Keyword(static_cast<Tokens>(arg));
    case Action::Name:
        return Name(static_cast<Tokens>(arg));
    case Action::Cast:
        // Before PHP 8.5 "(void)" is a parenthesised constant: hand out the
        // "(" alone and read the rest again as code.
        if (arg == static_cast<int32_t>(Tokens::T_VOID_CAST) &&
            (features_ & LanguageFeatures::PhpLevel85) != LanguageFeatures::PhpLevel85) {
            tokenEnd_ = lookahead_ = tokenStart_ + 1;
            return Return(static_cast<int32_t>(Tokens::T_LPAREN));
        }
        return Return(arg);

    // tags and inline text
    case Action::OpenTag:
        return OpenTag(Tokens::T_OPEN_TAG);
    case Action::OpenTagWithEcho:
        return OpenTag(Tokens::T_OPEN_TAG_WITH_ECHO);
    case Action::ShortOpenTag:
        // Without short tags "<?" is plain text and does not split it.
        if ((features_ & LanguageFeatures::AllowShortOpenTag) != LanguageFeatures::AllowShortOpenTag) {
            More();
            return false;
        }
        return OpenTag(Tokens::T_OPEN_TAG);
    case Action::InlineHtmlEnd:
        if (!HasPendingText())
            return Return(Tokens::END);
        SetPendingValue(chunkStart_, tokenEnd_, PendingValue::Plain);
        return Return(Tokens::T_INLINE_HTML);
    case Action::CloseTag:
        state_ = LexicalStates::INITIAL;
        return Return(Tokens::T_CLOSE_TAG);

    // code
    case Action::Variable:
        SetPendingName(tokenStart_ + 1, tokenEnd_);
        return Return(Tokens::T_VARIABLE);
    case Action::Enum:
        PutBack(tokenEnd_ - tokenStart_ - 4);
        return Keyword(Tokens::T_ENUM);
    case Action::EnumName:
        PutBack(tokenEnd_ - tokenStart_ - 4);
        return Name(Tokens::T_STRING);
    case Action::HaltCompiler:
        Push(LexicalStates::ST_HALT_COMPILER1);
        return Keyword(Tokens::T_HALT_COMPILER);
    case Action::DecimalNumber: {
        auto m = matched();
        return m.size() > 1 && m[0] == u'0' ? IntegerNumber(1, 8) : IntegerNumber(0, 10);
    }
    case Action::HexNumber:
        return IntegerNumber(2, 16);
    case Action::OctalNumber:
        return IntegerNumber(2, 8);
    case Action::BinaryNumber:
        return IntegerNumber(2, 2);
    case Action::DoubleNumber:
        return DoubleNumber();
    case Action::OpenBrace:
        Push(LexicalStates::ST_IN_SCRIPTING);
        return Return(Tokens::T_LBRACE);
    case Action::CloseBrace:
        lastDocBlock_ = nullptr;
        if (IsStackEmpty())
            return Return(Tokens::T_ERROR);
        Pop();
        return Return(Tokens::T_RBRACE);
    case Action::ObjectOperator:
        Push(LexicalStates::ST_LOOKING_FOR_PROPERTY);
        return Return(arg);
    case Action::AmpersandFollowed:
        PutBack(tokenEnd_ - tokenStart_ - 1);
        return Return(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG);
    case Action::EnterDoubleQuotes:
        state_ = LexicalStates::ST_DOUBLE_QUOTES;
        More();
        return false;
    case Action::EnterSingleQuotes:
        state_ = LexicalStates::ST_SINGLE_QUOTES;
        More();
        return false;
    case Action::EnterBackquote:
        state_ = LexicalStates::ST_BACKQUOTE;
        return Return(Tokens::T_BACKQUOTE);
    case Action::StartHeredoc:
        return StartHeredoc();

    // property names
    case Action::PropertyName:
        Pop();
        return Name(Tokens::T_STRING);
    case Action::PutBackPop:
        if (IsStackEmpty()) {
            // Nothing to return to: give up on the character instead of
            // reading it again in the same state forever.
            state_ = LexicalStates::ST_IN_SCRIPTING;
            return Return(Tokens::T_ERROR);
        }
        PutBack(1);
        Pop();
        More();
        return false;

    // comments
    case Action::LineComment:
        Push(LexicalStates::ST_ONE_LINE_COMMENT);
        More();
        return false;
    case Action::BlockComment:
        Push(LexicalStates::ST_COMMENT);
        More();
        return false;
    case Action::DocComment:
        Push(LexicalStates::ST_DOC_COMMENT);
        lastDocBlock_ = nullptr;
        More();
        return false;
    case Action::CommentEnd:
        Pop();
        return Return(Tokens::T_COMMENT);
    case Action::LineCommentBeforeCloseTag:
        PutBack(2);
        Pop();
        return Return(Tokens::T_COMMENT);
    case Action::DocCommentEnd:
        Pop();
        SetDocBlock();
        return Return(Tokens::T_DOC_COMMENT);
    case Action::CommentAtEnd:
        if (!HasPendingText())
            return Return(Tokens::END);
        SetPendingValue(chunkStart_, tokenEnd_, PendingValue::Plain);
        return Return(Tokens::T_COMMENT);
    case Action::DocCommentAtEnd:
        if (!HasPendingText())
            return Return(Tokens::END);
        SetDocBlock();
        return Return(Tokens::T_DOC_COMMENT);

    // __halt_compiler ( ) ;
    case Action::HaltParen:
        state_ = state_ == LexicalStates::ST_HALT_COMPILER1 ? LexicalStates::ST_HALT_COMPILER2
                                                            : LexicalStates::ST_HALT_COMPILER3;
        return Return(static_cast<int32_t>(input_[static_cast<size_t>(tokenStart_)]));
    // Only a halt at the outermost level ends the PHP code, as in PHP; one
    // inside braces (a function body, say) is an error for the parser to
    // report, and lexing goes on. The stack holds the state pushed by the
    // keyword, plus one per open brace.
    case Action::HaltEnd:
        if (IsHaltInsideBraces()) {
            Pop();
            return Return(Tokens::T_SEMI);
        }
        state_ = ST_HALT_COMPILER_DATA;
        return Return(Tokens::T_SEMI);
    case Action::HaltEndCloseTag:
        if (IsHaltInsideBraces()) {
            Pop();
            state_ = LexicalStates::INITIAL;
            return Return(Tokens::T_CLOSE_TAG);
        }
        state_ = ST_HALT_COMPILER_DATA;
        return Return(Tokens::T_CLOSE_TAG);
    case Action::HaltOther:
        // Not the expected tail: the character is read again as code.
        PutBack(1);
        Pop();
        More();
        return false;

    // strings
    case Action::SingleQuoted:
    case Action::SingleQuoteEnd:
        state_ = LexicalStates::ST_IN_SCRIPTING;
        SetConstantStringValue(u'\'');
        return Return(Tokens::T_CONSTANT_ENCAPSED_STRING);
    case Action::RawTextAtEnd: {
        if (!HasPendingText())
            return Return(Tokens::END);
        SetPendingValue(chunkStart_, tokenEnd_, PendingValue::Both);
        return Return(Tokens::T_ENCAPSED_AND_WHITESPACE);
    }
    case Action::DoubleQuotesStep:
        return DoubleQuotesStep(arg);
    case Action::DoubleQuotesAtEnd: {
        if (!HasPendingText())
            return Return(Tokens::END);
        auto text = TokenTextView();
        // The opening quote keeps its binary prefix: `b"` opens the string
        // as `"` does when the text ends before the string does.
        const size_t open = (text[0] == u'b' || text[0] == u'B') && text.size() > 1 && text[1] == u'"' ? 1 : 0;
        if (text.size() > open + 1 && text[open] == u'"') {
            PutBack(static_cast<int32_t>(text.size() - open) - 1);
            return Return(Tokens::T_DOUBLE_QUOTES);
        }
        SetPieceValue(text, chunkStart_);
        return Return(Tokens::T_ENCAPSED_AND_WHITESPACE);
    }
    case Action::BackquotePiece:
        return PieceStep(arg, LexicalStates::ST_IN_SHELL, u'`');
    case Action::HeredocPiece:
        return PieceStep(arg, LexicalStates::ST_IN_HEREDOC, 0);
    case Action::HeredocLabel:
        return ClosingLabel(true);
    case Action::NowdocLabel:
        return ClosingLabel(false);
    case Action::EndHeredoc:
        if (!hereDoc_)
            throw InvalidOperationException("Expected '_hereDocValue' to be set.");
        state_ = LexicalStates::ST_IN_SCRIPTING;
        SetValueObject(hereDoc_);
        // Back in the enclosing heredoc's interpolation: its label closes it.
        if (hereDoc_->Enclosing())
            hereDoc_ = hereDoc_->Enclosing();
        return Return(Tokens::T_END_HEREDOC);

    // interpolation
    case Action::InterpVariable:
        Pop();
        SetPendingName(tokenStart_ + 1, tokenEnd_);
        return Return(Tokens::T_VARIABLE);
    case Action::InterpVariableOffset:
        PutBack(1);
        Push(LexicalStates::ST_VAR_OFFSET);
        SetPendingName(tokenStart_ + 1, tokenEnd_);
        return Return(Tokens::T_VARIABLE);
    case Action::InterpVariableProperty:
        PutBack(3);
        Push(LexicalStates::ST_LOOKING_FOR_PROPERTY);
        SetPendingName(tokenStart_ + 1, tokenEnd_);
        return Return(Tokens::T_VARIABLE);
    case Action::DollarOpenCurly:
        Push(LexicalStates::ST_LOOKING_FOR_VARNAME);
        return Return(Tokens::T_DOLLAR_OPEN_CURLY_BRACES);
    case Action::CurlyOpen:
        PutBack(1);
        Push(LexicalStates::ST_IN_SCRIPTING);
        return Return(Tokens::T_CURLY_OPEN);
    case Action::InterpClose:
        Pop();
        state_ = LexicalStates::ST_IN_SCRIPTING;
        return Return(static_cast<int32_t>(input_[static_cast<size_t>(tokenStart_)]));
    case Action::PutBackPopMore:
        PutBack(1);
        Pop();
        More();
        return false;
    case Action::VarName:
        PutBack(1);
        state_ = LexicalStates::ST_IN_SCRIPTING;
        return Name(Tokens::T_STRING_VARNAME);
    case Action::VarNameOther:
        if (IsStackEmpty()) {
            state_ = LexicalStates::ST_IN_SCRIPTING;
            return Return(Tokens::T_ERROR);
        }
        PutBack(1);
        state_ = LexicalStates::ST_IN_SCRIPTING;
        More();
        return false;

    // string offsets
    case Action::NumStringDecimal:
        return NumStringDecimal();
    case Action::NumStringText:
        value_.SetLong(0);
        SetPendingValue(tokenStart_, tokenEnd_, PendingValue::Plain);
        return Return(Tokens::T_NUM_STRING);
    case Action::VarOffsetEnd:
        Pop();
        return Return(Tokens::T_RBRACKET);
    }
    return Return(Tokens::T_ERROR);
}

bool Lexer::Keyword(Tokens token) {
    value_.SetKind(static_cast<int32_t>(token));
    SetPendingName(chunkStart_, tokenEnd_);
    return Return(token);
}

bool Lexer::Name(Tokens token) {
    SetPendingName(tokenStart_, tokenEnd_);
    return Return(token);
}

bool Lexer::OpenTag(Tokens token) {
    if (HasPendingText() && chunkStart_ < tokenStart_) {
        // Inline text and the tag were matched as one growing token: return
        // the text; the tag is read again at the start of the next token.
        PutBack(tokenEnd_ - tokenStart_);
        SetPendingValue(chunkStart_, tokenEnd_, PendingValue::Plain);
        return Return(Tokens::T_INLINE_HTML);
    }
    state_ = LexicalStates::ST_IN_SCRIPTING;
    return Return(token);
}

Lexer::NumberValue Lexer::ReadIntegerNumber(std::u16string_view text, int32_t prefix, int32_t base) noexcept {
    NumberValue result;
    int64_t value = 0;
    double dvalue = 0;
    bool overflow = false;
    for (size_t i = static_cast<size_t>(prefix); i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'_')
            continue;
        int32_t digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if ((c | 0x20) >= u'a' && (c | 0x20) <= u'z')
            digit = (c | 0x20) - u'a' + 10;
        else
            digit = std::numeric_limits<int32_t>::max();
        if (digit >= base)
            break;
        if (!overflow) {
            int64_t next;
            if (!__builtin_mul_overflow(value, int64_t{base}, &next) &&
                !__builtin_add_overflow(next, int64_t{digit}, &next)) {
                value = next;
                continue;
            }
            overflow = true;
            dvalue = static_cast<double>(value);
        }
        dvalue = dvalue * base + digit;
    }
    result.IsDouble = overflow;
    result.Long = overflow ? 0 : value;
    result.Double = overflow ? dvalue : static_cast<double>(value);
    return result;
}

Lexer::NumberValue Lexer::ReadIntegerNumber(std::u16string_view text) noexcept {
    if (text.size() > 1 && text[0] == u'0') {
        switch (text[1] | 0x20) {
        case u'x':
            return ReadIntegerNumber(text, 2, 16);
        case u'o':
            return ReadIntegerNumber(text, 2, 8);
        case u'b':
            return ReadIntegerNumber(text, 2, 2);
        default:
            return ReadIntegerNumber(text, 1, 8);
        }
    }
    return ReadIntegerNumber(text, 0, 10);
}

std::optional<double> Lexer::ReadDoubleNumber(std::u16string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (char16_t c : text)
        if (c != u'_')
            ascii.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    double value = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero, as strtod does.
        return std::strtod(ascii.c_str(), nullptr);
    }
    if (ec != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

bool Lexer::IntegerNumber(int32_t prefix, int32_t base) {
    auto text = Text(tokenStart_, tokenEnd_);
    NumberValue number = ReadIntegerNumber(text, prefix, base);
    if (number.IsDouble) {
        value_.SetDouble(number.Double);
        std::u16string_view arg = text;
        errors_->Error(CurrentTokenSpan(), Warnings::too_big_int_conversion, std::span(&arg, 1));
        return Return(Tokens::T_DNUMBER);
    }
    value_.SetLong(number.Long);
    return Return(Tokens::T_LNUMBER);
}

bool Lexer::DoubleNumber() {
    auto text = Text(tokenStart_, tokenEnd_);
    std::optional<double> value = ReadDoubleNumber(text);
    if (!value) {
        std::u16string_view arg = text;
        errors_->Error(CurrentTokenSpan(), Warnings::too_big_double, std::span(&arg, 1));
        value = !text.empty() && text[0] == u'-' ? -HUGE_VAL : HUGE_VAL;
    }
    value_.SetDouble(*value);
    return Return(Tokens::T_DNUMBER);
}

bool Lexer::NumStringDecimal() {
    auto text = Text(tokenStart_, tokenEnd_);
    int64_t value = 0;
    bool overflow = false;
    for (char16_t c : text) {
        if (__builtin_mul_overflow(value, int64_t{10}, &value) ||
            __builtin_add_overflow(value, int64_t{c - u'0'}, &value)) {
            overflow = true;
            break;
        }
    }
    if (overflow) {
        // Beyond 64 bits the text is the value; the integer saturates rather
        // than going through an out-of-range conversion.
        value_.SetLong(std::numeric_limits<int64_t>::max());
        SetValueObject(GetText(text, false));
    } else {
        value_.SetLong(value);
        pendingNameEnd_ = -1;
        value_.ClearReferences();
    }
    return Return(Tokens::T_NUM_STRING);
}

bool Lexer::IsInsideHeredoc() const noexcept {
    const auto heredoc = [](LexicalStates s) {
        return s == LexicalStates::ST_HEREDOC || s == LexicalStates::ST_IN_HEREDOC;
    };
    if (std::any_of(pushed_.begin(), pushed_.end(), heredoc))
        return true;
    bool found = false;
    stack_.ForEach([&](LexicalStates s) { found = found || heredoc(s); });
    return found;
}

bool Lexer::StartHeredoc() {
    auto text = Text(tokenStart_, tokenEnd_);
    size_t i = 0;
    if (text[0] == u'b' || text[0] == u'B')
        ++i;
    i += 3;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    char16_t quote = 0;
    if (text[i] == u'\'' || text[i] == u'"')
        quote = text[i++];
    size_t labelEnd = i;
    while (labelEnd < text.size() && text[labelEnd] != quote && !IsLineBreak(text[labelEnd]))
        ++labelEnd;
    auto label = GetText(text.substr(i, labelEnd - i), true);
    state_ = quote == u'\'' ? LexicalStates::ST_NOWDOC : LexicalStates::ST_HEREDOC;
    hereDoc_ = std::make_shared<HereDocTokenValue>(label, text::SharedString(),
                                                   hereDoc_ && IsInsideHeredoc() ? hereDoc_ : nullptr);
    value_.SetKind(quote);
    SetValueObject(hereDoc_);
    return Return(Tokens::T_START_HEREDOC);
}

bool Lexer::ClosingLabel(bool escapes) {
    // The match is blanks and a name at a line start; only spaces and tabs may
    // indent a closing label, and only the new match needs to be looked at.
    auto match = Text(tokenStart_, tokenEnd_);
    size_t blanks = 0;
    while (blanks < match.size() && IsBlank(match[blanks]))
        ++blanks;
    if (!hereDoc_ || match.substr(blanks) != hereDoc_->Label().View()) {
        More();
        return false;
    }
    state_ = LexicalStates::ST_END_HEREDOC;
    int32_t labelStart = tokenStart_ + static_cast<int32_t>(blanks);
    const int32_t bodyStart = chunkStart_;
    int32_t bodyEnd = tokenStart_;
    if (bodyEnd > bodyStart && input_[static_cast<size_t>(bodyEnd - 1)] == u'\n')
        --bodyEnd;
    if (bodyEnd > bodyStart && input_[static_cast<size_t>(bodyEnd - 1)] == u'\r')
        --bodyEnd;
    auto indentation = Text(tokenStart_, labelStart);
    tokenEnd_ = lookahead_ = labelStart;
    lineStart_ = LineStart::No;
    auto body = Text(bodyStart, bodyEnd);
    hereDoc_ = HereDocTokenValue::WithIndentation(hereDoc_, indentation);
    if (body.empty()) {
        More();
        return false;
    }
    if (escapes) {
        SetPieceValue(body, bodyStart);
    } else {
        SetPendingValue(bodyStart, bodyEnd, PendingValue::Both);
    }
    return Return(Tokens::T_ENCAPSED_AND_WHITESPACE);
}

bool Lexer::DoubleQuotesStep(int32_t putBack) {
    auto text = TokenTextView();
    size_t p = (text[0] == u'b' || text[0] == u'B') && text.size() > 1 ? 1 : 0;
    // An opening quote has text after it (at least the closing quote): a
    // "b" alone before the closing quote is the tail after an interpolation,
    // not a binary prefix.
    bool opened = text[p] == u'"' && text.size() > p + 1;
    if (putBack == 1 && text.size() > 1 && opened && text.back() == u'"') {
        state_ = LexicalStates::ST_IN_SCRIPTING;
        SetConstantStringValue(u'"');
        return Return(Tokens::T_CONSTANT_ENCAPSED_STRING);
    }
    if (opened && text.size() > 1) {
        PutBack(tokenEnd_ - (chunkStart_ + static_cast<int32_t>(p) + 1));
        return Return(Tokens::T_DOUBLE_QUOTES);
    }
    return PieceStep(putBack, LexicalStates::ST_IN_STRING, u'"');
}

bool Lexer::PieceStep(int32_t putBack, LexicalStates interpolation, char16_t quote) {
    PutBack(putBack);
    Push(interpolation);
    // Without expanding, chunk start and token start coincide.
    const int32_t start = chunkStart_;
    if (tokenEnd_ <= start) {
        More();
        return false;
    }
    auto piece = Text(start, tokenEnd_);
    if (quote != 0 && piece.size() >= 2 && piece.back() == quote &&
        (piece[piece.size() - 2] == u'$' || piece[piece.size() - 2] == u'{')) {
        PutBack(1);
        piece.remove_suffix(1);
    }
    SetPieceValue(piece, start);
    return Return(Tokens::T_ENCAPSED_AND_WHITESPACE);
}

void Lexer::SetDocBlock() {
    auto text = GetText(TokenTextView(), false);
    if (docBlockFactory_)
        lastDocBlock_ = docBlockFactory_(CurrentTokenSpan(), std::move(text));
    else
        lastDocBlock_ = std::make_shared<const text::SharedString>(std::move(text));
}

// ---------------------------------------------------------------- escapes

void Lexer::SetConstantStringValue(char16_t quote) {
    auto text = TokenTextView();
    int32_t start = chunkStart_;
    size_t prefix = text.size() >= 3 && (text[0] == u'b' || text[0] == u'B') ? 1 : 0;
    if (text.size() >= prefix + 2 && text[prefix] == quote && text.back() == quote) {
        start += static_cast<int32_t>(prefix + 1);
        text = text.substr(prefix + 1, text.size() - prefix - 2);
    }
    if (!HasBackslash(text)) {
        // Without escapes the value is the text itself: made when asked for.
        SetPendingName(start, start + static_cast<int32_t>(text.size()));
    } else {
        pendingNameEnd_ = -1;
        value_.Object = quote == u'\'' ? ProcessSingleQuoted(text) : ProcessDoubleQuoted(text, start);
        value_.Object2 = {};
        value_.Flag = 0;
    }
    value_.SetKind(quote);
}

void Lexer::SetPieceValue(std::u16string_view text, int32_t textStart) {
    if (!HasBackslash(text)) {
        // The value and the raw text are the same text: made when asked for.
        SetPendingValue(textStart, textStart + static_cast<int32_t>(text.size()), PendingValue::Both);
        return;
    }
    SetValueObject(DoubleQuotedAsString(text, textStart));
    value_.Object2 = GetText(text, true);
}

LexerTokenValue::Reference Lexer::ProcessSingleQuoted(std::u16string_view text) {
    size_t backslash = text.find(u'\\');
    if (backslash == std::u16string_view::npos)
        return GetText(text, true);
    LiteralBuilder out(encoding_);
    out.Append(text.substr(0, backslash));
    for (size_t i = backslash; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'\'')) {
            out.Append(text[++i]);
            continue;
        }
        out.Append(c);
    }
    return out.Finish(*strings_, false);
}

namespace {

/// Applies the double-quote escapes; `textStart` is the buffer index of
/// `text`, for the spans of reported errors.
void ApplyDoubleQuoteEscapes(LiteralBuilder& out, std::u16string_view text, size_t from, bool inShell,
                             bool unicodeEscapes, const std::function<void(Span, uint32_t)>& invalidCodePoint,
                             int32_t textStart) {
    const size_t n = text.size();
    for (size_t i = from; i < n; ++i) {
        char16_t c = text[i];
        if (c != u'\\' || i + 1 >= n) {
            out.Append(c);
            continue;
        }
        char16_t e = text[i + 1];
        switch (e) {
        case u'n':
            out.Append(u'\n');
            ++i;
            continue;
        case u't':
            out.Append(u'\t');
            ++i;
            continue;
        case u'r':
            out.Append(u'\r');
            ++i;
            continue;
        case u'v':
            out.Append(u'\v');
            ++i;
            continue;
        case u'e':
            out.Append(char16_t{27});
            ++i;
            continue;
        case u'f':
            out.Append(u'\f');
            ++i;
            continue;
        case u'\\':
        case u'$':
        case u'"':
            out.Append(e);
            ++i;
            continue;
        case u'`':
            if (inShell) {
                out.Append(e);
                ++i;
                continue;
            }
            break;
        case u'x':
            if (i + 2 < n && IsHexDigit(text[i + 2])) {
                int32_t code = HexValue(text[i + 2]);
                size_t last = i + 2;
                if (i + 3 < n && IsHexDigit(text[i + 3])) {
                    code = code * 16 + HexValue(text[i + 3]);
                    last = i + 3;
                }
                if (code < 128)
                    out.Append(static_cast<char16_t>(code));
                else
                    out.AppendByte(static_cast<uint8_t>(code));
                i = last;
                continue;
            }
            break;
        case u'u':
            if (unicodeEscapes && i + 2 < n && text[i + 2] == u'{') {
                size_t j = i + 3;
                uint64_t code = 0;
                bool tooBig = false;
                while (j < n && IsHexDigit(text[j])) {
                    code = code * 16 + static_cast<uint64_t>(HexValue(text[j]));
                    if (code > 0x10FFFF)
                        tooBig = true, code = 0x110000;
                    ++j;
                }
                if (j > i + 3 && j < n && text[j] == u'}') {
                    if (tooBig || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                        // the argument is the value as written, in lower case
                        invalidCodePoint(Span(textStart + static_cast<int32_t>(i + 2), static_cast<int32_t>(j - i - 1)),
                                         static_cast<uint32_t>(code));
                        break;
                    }
                    if (code >= 0x10000) {
                        uint32_t v = static_cast<uint32_t>(code) - 0x10000;
                        out.Append(static_cast<char16_t>(0xD800 + (v >> 10)));
                        out.Append(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
                    } else {
                        out.Append(static_cast<char16_t>(code));
                    }
                    i = j;
                    continue;
                }
            }
            break;
        default:
            if (e >= u'0' && e <= u'7') {
                int32_t code = 0;
                size_t j = i + 1;
                while (j < n && j < i + 4 && text[j] >= u'0' && text[j] <= u'7')
                    code = code * 8 + (text[j++] - u'0');
                code &= 0xFF;
                if (code < 128)
                    out.Append(static_cast<char16_t>(code));
                else
                    out.AppendByte(static_cast<uint8_t>(code));
                i = j - 1;
                continue;
            }
            break;
        }
        out.Append(c); // not an escape: the backslash stays
    }
}

} // namespace

LexerTokenValue::Reference Lexer::ProcessDoubleQuoted(std::u16string_view text, int32_t textStart) {
    size_t backslash = text.find(u'\\');
    if (backslash == std::u16string_view::npos)
        return GetText(text, true);
    LiteralBuilder out(encoding_);
    out.Append(text.substr(0, backslash));
    auto report = [&](Span span, uint32_t) {
        auto written = Text(span.Start(), span.End());
        std::u16string digits;
        for (char16_t c : written.substr(1, written.size() - 2))
            digits.push_back(c >= u'A' && c <= u'F' ? static_cast<char16_t>(c | 0x20) : c);
        size_t nz = digits.find_first_not_of(u'0');
        digits = nz == std::u16string::npos ? u"0" : digits.substr(nz);
        std::u16string_view arg = digits;
        Span docSpan(charOffset_ + (span.Start() - chunkStart_), span.Length());
        errors_->Error(docSpan, Errors::invalid_code_point, std::span(&arg, 1));
    };
    bool unicode = (features_ & LanguageFeatures::PhpLevel70) == LanguageFeatures::PhpLevel70;
    ApplyDoubleQuoteEscapes(out, text, backslash, state_ == LexicalStates::ST_IN_SHELL, unicode, report, textStart);
    return out.Finish(*strings_, false);
}

text::SharedString Lexer::DoubleQuotedAsString(std::u16string_view text, int32_t textStart) {
    auto value = ProcessDoubleQuoted(text, textStart);
    if (auto* s = std::get_if<text::SharedString>(&value))
        return *s;
    if (auto* lit = std::get_if<std::shared_ptr<const ast::IStringLiteralValue>>(&value))
        return text::SharedString::Make((*lit)->ToString());
    return {};
}

} // namespace quorvale::php::syntax
