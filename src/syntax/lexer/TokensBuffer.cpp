/*
 * Turns a text snapshot into an indexed list of tokens, lexing line by line and only as far as a
 * caller asks. Tokenize lengthens the held tokens, the first count_ entries of tokens_, from
 * restartLine_ on; TokensOfLine reads a single line without adding to them. Both go through
 * LexLines, which records how each line ends in lineEnds_ and states_, so that lexing can resume
 * after a recorded line. Invalidate swaps the snapshot and cuts tokens and records back to the
 * change, and the next request lexes on from there.
 */
#include "syntax/lexer/TokensBuffer.h"

#include "syntax/TokensExtension.h"
#include "syntax/lexer/EnumerationUtils.h"
#include "text/Exceptions.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"

#include <algorithm>

namespace quorvale::php::codesense::parser {

using syntax::Lexer;
using syntax::LexicalStates;
using syntax::Span;
using syntax::TokenCategory;
using syntax::Tokens;

namespace {

bool IsBlankOrBreak(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// `lower` must already be in lower case. Only ASCII letters are folded, by setting bit 0x20: "T"
// (0x54) becomes "t" (0x74).
bool EqualsIgnoreCase(std::u16string_view text, std::u16string_view lower) noexcept {
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c | 0x20);
        if (c != lower[i])
            return false;
    }
    return true;
}

// A line includes its line break, and the last one ends with the text: "a\nbc" has one break and
// two lines, [0, 2) and [2, 4).
Span LineSpan(const text::snapshot::ITextSnap& snap, int32_t line) {
    int32_t start = line == 0 ? 0 : snap.EndOfLineBreak(line - 1);
    int32_t end = line < snap.Count() ? snap.EndOfLineBreak(line) : snap.TextLength();
    return Span(start, end - start);
}

} // namespace

TokensBuffer::TokensBuffer(std::shared_ptr<text::snapshot::ITextSnap> snapshot, syntax::LanguageFeatures features)
    : snapshot_(std::move(snapshot)), features_(features) {
    if (!snapshot_)
        throw ArgumentNullException("source");
}

// The view may point into `storage`, so the caller must keep that string alive and unchanged while
// reading the view.
std::u16string_view TokensBuffer::SnapshotText(std::u16string& storage) const {
    if (auto* snap = dynamic_cast<const text::snapshot::TextSnap*>(snapshot_.get()))
        return snap->Text();
    if (auto* compressed = dynamic_cast<const text::snapshot::ReadOnlyTextSnap*>(snapshot_.get())) {
        storage = compressed->Text().ToString();
        return storage;
    }
    throw NotSupportedException("The snapshot does not expose its text.");
}

void TokensBuffer::RaiseChanged() {
    TokensCacheChangeEventArgs args{count_};
    for (const auto& handler : handlers_)
        handler(args);
}

// Sets an entry, lengthening the array when needed: with 16 entries and room for 16, index 16
// reserves 32 but makes only the 17th. Entries past count_ that Invalidate left in tokens_ are
// simply overwritten.
template <class T>
void TokensBuffer::ResizeAndSet(std::vector<T>& array, int32_t index, T value) {
    const auto at = static_cast<size_t>(index);
    if (at >= array.size()) {
        // The room doubles, but only the entries set are made: a large file's
        // tables are tens of mebibytes, and entries made ahead would all be
        // resident.
        if (at >= array.capacity())
            array.reserve(std::max<size_t>({16, 2 * array.capacity(), at + 1}));
        array.resize(at + 1);
    }
    array[at] = std::move(value);
}

// Refines the lexer's category by the token's text and by `previous`, the token directly before it
// on the same line, white space included.
TokenCategory TokensBuffer::GetTokenCategory2(Tokens token, Tokens previous, const Lexer& lexer) {
    TokenCategory category = syntax::TokensExtension::GetTokenCategory(token, lexer);
    std::u16string_view text = lexer.TokenTextView();
    switch (category) {
    case TokenCategory::Comment:
        if (text.starts_with(u"#") || text.starts_with(u"//"))
            return TokenCategory::LineComment;
        return TokenCategory::Comment;
    case TokenCategory::Identifier:
        if (token == Tokens::T_STRING &&
            (EqualsIgnoreCase(text, u"true") || EqualsIgnoreCase(text, u"null") || EqualsIgnoreCase(text, u"false")))
            return TokenCategory::Keyword;
        return category;
    case TokenCategory::String:
        if (token == Tokens::T_STRING && previous == Tokens::T_OBJECT_OPERATOR)
            return TokenCategory::StringCode;
        return category;
    case TokenCategory::Variable:
        if (text == u"$this")
            return TokenCategory::Keyword;
        return category;
    default:
        return category;
    }
}

template <class Emit>
void TokensBuffer::EmitOpenTag(const Lexer& lexer, int32_t& index, int32_t lineStart, int32_t line, Emit& emit) {
    // "<?php" and the white space after it: the whole line break ("\r\n"
    // included) becomes the white-space token.
    std::u16string_view text = lexer.TokenTextView();
    Span span = lexer.TokenPosition();
    int32_t white = 0;
    if (!text.empty() && IsBlankOrBreak(text.back())) {
        white = 1;
        if (text.size() >= 2 && text.back() == u'\n' && text[text.size() - 2] == u'\r')
            white = 2;
    }
    emit(index++, TokenInfo{Tokens::T_OPEN_TAG, Span(lineStart + span.Start(), span.Length() - white), line,
                            TokenCategory::ScriptTags});
    // `index` goes up once more for the white space, so the line's token count covers both parts.
    // "<?php\r\n" gives a tag of 5 characters and white space of 2; a tag without trailing white
    // space gives no empty token.
    if (white > 0)
        emit(index++, TokenInfo{Tokens::T_WHITESPACE, Span(lineStart + span.End() - white, white), line,
                                TokenCategory::WhiteSpace});
}

const Lexer::CompressedState& TokensBuffer::EndState(int32_t line) const {
    auto run = std::upper_bound(states_.begin(), states_.end(), line,
                                [](int32_t at, const StateRun& r) { return at < r.FirstLine; });
    return std::prev(run)->State;
}

void TokensBuffer::RecordLine(int32_t line, int32_t tokenCount, const Lexer::CompressedState& state) {
    // A line already known ends the same way again: the same text lexed from
    // the same state.
    if (line < static_cast<int32_t>(lineEnds_.size()))
        return;
    // The count runs from the start of the text: lines of 3, 0 and 4 tokens store 3, 3 and 7. An
    // entry is therefore also the index of the next line's first token.
    ResizeAndSet(lineEnds_, line, tokenCount);
    // Most lines end in the state the line before ended in (plain code
    // outside strings, heredocs and comments): one entry stands for the run.
    if (states_.empty() || !(states_.back().State == state))
        states_.push_back(StateRun{line, state});
}

void TokensBuffer::ForgetLinesFrom(int32_t line) {
    line = std::max(line, 0);
    if (line < static_cast<int32_t>(lineEnds_.size()))
        lineEnds_.resize(static_cast<size_t>(line));
    auto run = std::lower_bound(states_.begin(), states_.end(), line,
                                [](const StateRun& r, int32_t at) { return r.FirstLine < at; });
    states_.erase(run, states_.end());
}

// Lexes whole lines from `first` on, which needs the line before it to be recorded. `emit` gets
// each token with its index in the whole text; `stop` gets the line and the token count so far,
// after the line has been recorded.
template <class Emit, class Stop>
void TokensBuffer::LexLines(int32_t first, Emit&& emit, Stop&& stop) {
    // An edited text is read a line at a time from its pieces; only a line
    // that crosses two pieces is copied. Other snapshots give their whole text.
    const auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(snapshot_.get());
    std::u16string storage;
    std::u16string_view text = plain ? std::u16string_view() : SnapshotText(storage);
    // Two buffers taken in turn: the lexer reads what the last line left
    // pending (a name at its end) when it is given the next one, so the
    // previous line's copy must still stand then.
    std::u16string lineStorage[2];
    Lexer lexer(std::u16string_view(), {}, nullptr, features_);
    Lexer::CompressedState previousEnd;
    if (first > 0)
        previousEnd = EndState(first - 1);
    const int32_t lineBreaks = snapshot_->Count();
    for (int32_t line = first; line <= lineBreaks; ++line) {
        Span lineSpan = LineSpan(*snapshot_, line);
        std::u16string_view lineText =
            plain ? plain->Chars().View(lineSpan.Start(), lineSpan.Length(), lineStorage[line & 1])
                  : text.substr(static_cast<size_t>(lineSpan.Start()), static_cast<size_t>(lineSpan.Length()));
        // Initialize sets the lexical state to INITIAL, so the saved state has to be restored
        // after it. With a shift of 0 the lexer's positions count from the line's start, which is
        // why that start is added to each span below.
        lexer.Initialize(lineText, LexicalStates::INITIAL, 0);
        int32_t index = 0;
        if (line > 0) {
            index = lineEnds_[static_cast<size_t>(line - 1)];
            lexer.RestoreCompressedState(previousEnd);
        }
        // No token is carried over from the line before, so a line gives the same tokens whether
        // it is lexed alone or in a run.
        Tokens previous = Tokens::T_ERROR;
        for (Tokens token; (token = lexer.GetNextToken()) != Tokens::END; previous = token) {
            if (token == Tokens::T_OPEN_TAG) {
                EmitOpenTag(lexer, index, lineSpan.Start(), line, emit);
                continue;
            }
            TokenCategory category = GetTokenCategory2(token, previous, lexer);
            Tokens stored = token;
            // After a namespace separator a reserved word is only part of a name: in "App\List"
            // the second part is stored as T_STRING. `previous` still takes the lexer's own token.
            if (category == TokenCategory::Keyword && previous == Tokens::T_NS_SEPARATOR) {
                stored = Tokens::T_STRING;
                category = TokenCategory::Identifier;
            }
            Span span = lexer.TokenPosition();
            emit(index++, TokenInfo{stored, Span(lineSpan.Start() + span.Start(), span.Length()), line, category});
        }
        // Taken once the lexer has reached the line's end, so it includes whatever the line break
        // itself changed.
        previousEnd = Lexer::CompressedState(lexer);
        RecordLine(line, index, previousEnd);
        if (stop(line, index))
            break;
    }
}

// Lexes until the token at `tokenIndex` is held or the position is well passed, whichever comes
// first. Callers that care about only one limit pass MaxValue for the other.
void TokensBuffer::Tokenize(int32_t position, int32_t tokenIndex) {
    if (position < 0 || tokenIndex < count_ ||
        (count_ > 0 && tokens_[static_cast<size_t>(count_ - 1)].Span.End() > position))
        return;
    // Lines read by `TokensOfLine` are known already, and the lines lexed
    // here from the restart line on are held.
    const int32_t lineBreaks = snapshot_->Count();
    // A line lexed only when it starts near enough to the position.
    auto farPast = [&](int32_t line) {
        // For position 100, a line starting at 164 is still lexed and one starting at 165 is not.
        return static_cast<int64_t>(LineSpan(*snapshot_, line).Start()) - 64 > position;
    };
    if (restartLine_ <= lineBreaks && !farPast(restartLine_))
        LexLines(
            restartLine_, [this](int32_t index, const TokenInfo& token) { ResizeAndSet(tokens_, index, token); },
            [&](int32_t line, int32_t index) {
                // Both move together after each whole line, so the next call resumes exactly where
                // the held tokens end.
                count_ = index;
                restartLine_ = line + 1;
                return tokenIndex < count_ || restartLine_ > lineBreaks || farPast(restartLine_);
            });
    // Raised even when no line was left to lex, as when AllTokens is called a second time.
    RaiseChanged();
}

// The span points into tokens_ or lineTokens_, so it must not be kept across a later call that
// lexes or an Invalidate.
TokensBuffer::LineTokens TokensBuffer::TokensOfLine(int32_t line) {
    if (line < 0 || line > snapshot_->Count())
        return {};
    if (line < restartLine_) {
        const int32_t first = line == 0 ? 0 : lineEnds_[static_cast<size_t>(line - 1)];
        const int32_t end = lineEnds_[static_cast<size_t>(line)];
        return {first, std::span<const TokenInfo>(tokens_.data() + first, static_cast<size_t>(end - first))};
    }
    if (line != lineTokensLine_) {
        lineTokens_.clear();
        // Cleared before lexing, so that an exception on the way does not leave a half-filled line
        // marked as ready.
        lineTokensLine_ = -1;
        LexLines(
            std::min(line, static_cast<int32_t>(lineEnds_.size())),
            [&](int32_t, const TokenInfo& token) {
                if (token.Line == line)
                    lineTokens_.push_back(token);
            },
            [line](int32_t lexed, int32_t) { return lexed >= line; });
        lineTokensLine_ = line;
        lineTokensFirst_ = line == 0 ? 0 : lineEnds_[static_cast<size_t>(line - 1)];
    }
    return {lineTokensFirst_, lineTokens_};
}

TokenInfo TokensBuffer::operator[](int32_t index) {
    Tokenize(MaxValue, index);
    if (index < 0)
        return TokenInfo{Tokens::END, Span::Invalid(), -1, TokenCategory::Unknown};
    // Reached only when all lines are lexed, so the line given is one past the last.
    if (index >= count_)
        return TokenInfo{Tokens::END, Span::Invalid(), restartLine_, TokenCategory::Unknown};
    return tokens_[static_cast<size_t>(index)];
}

// Searches only the tokens already held; callers run Tokenize first when they need more.
int32_t TokensBuffer::FindTokenIndex(int32_t position) const noexcept {
    if (position == 0 || count_ == 0)
        return 0;
    int32_t lo = 0;
    int32_t hi = count_ - 1;
    while (lo <= hi) {
        int32_t mid = lo + (hi - lo) / 2;
        Span span = tokens_[static_cast<size_t>(mid)].Span;
        if (position < span.Start())
            hi = mid - 1;
        else if (position >= span.End())
            lo = mid + 1;
        else
            return mid;
    }
    // No token holds the position: the next one after it is taken, or the last one. With tokens
    // [0, 5) and [5, 8), position 20 gives index 1.
    return std::min(lo, count_ - 1);
}

int32_t TokensBuffer::FindNonWhiteTokenAt(int32_t position) {
    Tokenize(position, MaxValue);
    int32_t index = FindTokenIndex(position);
    if (index > 0 && index < count_) {
        // On a boundary the token that ends there is preferred: in "$a+1", position 2 starts the
        // "+", and the index of "$a" is returned.
        const TokenInfo& token = tokens_[static_cast<size_t>(index)];
        if (token.Span.Start() == position &&
            (token.Category == TokenCategory::Comment || token.Category == TokenCategory::Operator ||
             token.Category == TokenCategory::WhiteSpace))
            return index - 1;
    }
    return index;
}

std::span<const TokenInfo> TokensBuffer::GetTokens(Span span) {
    Tokenize(span.End(), MaxValue);
    if (count_ == 0)
        return {};
    int32_t first = FindTokenIndex(span.Start());
    // A position past the held tokens finds the last one, which lies wholly before the span and
    // must not be returned.
    if (tokens_[static_cast<size_t>(first)].Span.End() <= span.Start())
        return {};
    // A token that the span only partly covers is included: of [0, 5), [5, 6) and [6, 8), the span
    // [5, 7) gives the last two.
    int32_t last = first;
    while (last < count_ && tokens_[static_cast<size_t>(last)].Span.Start() < span.End())
        ++last;
    return std::span<const TokenInfo>(tokens_.data() + first, static_cast<size_t>(last - first));
}

std::span<const TokenInfo> TokensBuffer::AllTokens() {
    Tokenize(snapshot_->TextLength(), MaxValue);
    return std::span<const TokenInfo>(tokens_.data(), static_cast<size_t>(count_));
}

// `position` is where the change starts; the text before it must be the same in the old and the
// new snapshot.
void TokensBuffer::Invalidate(int32_t position, std::shared_ptr<text::snapshot::ITextSnap> newSnapshot) {
    if (!newSnapshot)
        throw ArgumentNullException("new_snapshot");
    snapshot_ = std::move(newSnapshot);
    // The single line kept by TokensOfLine was read from the old snapshot.
    lineTokensLine_ = -1;
    // The line holding the character before the change is lexed again: what
    // it ends in may have changed. The lines before it stand.
    int32_t line = 0;
    int32_t length = snapshot_->TextLength();
    if (position > 0 && length > 0) {
        // The new text may be shorter than the position.
        position = std::min(position, length);
        snapshot_->TryGetLineAtPosition(position - 1, line);
    } else {
        position = 0;
    }
    if (count_ == 0) {
        restartLine_ = 0;
        ForgetLinesFrom(line);
        return;
    }
    // A token ending exactly at the change does not count as standing, because text added there
    // may lengthen it.
    if (tokens_[static_cast<size_t>(count_ - 1)].Span.End() < position) {
        // The held tokens stand, and so do the line states they restart from.
        ForgetLinesFrom(std::max(line, restartLine_));
        return;
    }
    if (position > 0) {
        restartLine_ = std::min(restartLine_, line);
        // The token holding the last unchanged character goes too: with [0, 2), [2, 3) and [3, 8),
        // a change at 3 keeps only the first.
        count_ = FindTokenIndex(position - 1);
    } else {
        restartLine_ = 0;
        count_ = 0;
    }
    ForgetLinesFrom(line);
    // Raised last, when snapshot, tokens and line records agree again, since a handler may read
    // the buffer.
    RaiseChanged();
}

std::shared_ptr<const syntax::ISourceToken>
TokensBuffer::GetTokenAt(Span span, Tokens token, std::shared_ptr<const syntax::ISourceToken> defaultToken) {
    for (const TokenInfo& info : GetTokens(span))
        if (info.Token == token)
            return std::make_shared<syntax::SourceToken>(info.Token, info.Span, info.Line,
                                                         static_cast<int32_t>(info.Category));
    return defaultToken;
}

std::u16string TokensBuffer::GetTokenText(const syntax::ISourceToken* token, std::u16string defaultText) {
    if (!token)
        return defaultText;
    Span span = token->Span();
    // The token may stem from an earlier, longer snapshot, in which case its span can reach past
    // the present text.
    if (!span.IsValid() || span.End() > snapshot_->TextLength())
        return defaultText;
    // Copies only the span; the way below first unpacks the whole text of a compressed snapshot.
    if (const auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(snapshot_.get()))
        return plain->GetText(span);
    std::u16string storage;
    std::u16string_view text = SnapshotText(storage);
    return std::u16string(text.substr(static_cast<size_t>(span.Start()), static_cast<size_t>(span.Length())));
}

std::vector<std::shared_ptr<const syntax::ISourceToken>>
TokenInfoExtensions::AsSourceTokens(std::span<const TokenInfo> tokens) {
    // The records hold copies, so they stay valid when later lexing moves the buffer's array.
    return syntax::EnumerationUtils::SelectToArray(tokens, [](const TokenInfo& info) {
        return std::shared_ptr<const syntax::ISourceToken>(std::make_shared<syntax::SourceToken>(
            info.Token, info.Span, info.Line, static_cast<int32_t>(info.Category)));
    });
}

} // namespace quorvale::php::codesense::parser
