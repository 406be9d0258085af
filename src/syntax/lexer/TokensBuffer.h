// The per-document token cache: lazy, and incremental from the first changed line.
#pragma once

#include "syntax/LanguageFeatures.h"
#include "syntax/lexer/ISourceTokenProvider.h"
#include "syntax/lexer/Lexer.h"
#include "syntax/lexer/SourceToken.h"
#include "syntax/lexer/TokenInfo.h"
#include "text/ITextSnap.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::codesense::parser {

struct TokensCacheChangeEventArgs {
    int32_t TokenCount;
};

/// Tokens are lexed one line at a time, so a token never crosses a line break:
/// a comment, string or heredoc over several lines is one token per line.
/// Each lexed line leaves its token count (4 bytes) and, only where it differs
/// from the line before, its end state; `TokensOfLine` reads any line from
/// those without holding the tokens of the lines before it.
///
/// Threading: no locks; one buffer is used by one thread at a time, and event
/// handlers run on the thread that tokenizes or invalidates.
class TokensBuffer final : public syntax::ISourceTokenProvider {
public:
    /// The tokens produced while lexing one line, and the index of the first.
    struct LineTokens {
        int32_t First = 0;
        std::span<const TokenInfo> Tokens;
    };

    /// A missing snapshot fails naming "source".
    TokensBuffer(std::shared_ptr<text::snapshot::ITextSnap> snapshot, syntax::LanguageFeatures features);

    /// Forgets the tokens from the one holding `position - 1` on; a missing
    /// snapshot fails naming "new_snapshot".
    void Invalidate(int32_t position, std::shared_ptr<text::snapshot::ITextSnap> newSnapshot);

    /// Tokenizes until `index` exists; past the end (or below 0) the end-of-input
    /// token with the invalid span.
    TokenInfo operator[](int32_t index);

    /// Without tokenizing: the index of the token holding `position`, else
    /// where the search ended (at most count - 1); 0 for position 0 or no tokens.
    int32_t FindTokenIndex(int32_t position) const noexcept;
    /// The token at `position`, preferring the previous token when `position`
    /// starts a comment, operator or white space.
    int32_t FindNonWhiteTokenAt(int32_t position);
    /// The tokens from the one holding the span's start up to the span's end;
    /// a view valid until the buffer changes.
    std::span<const TokenInfo> GetTokens(syntax::Span span);
    /// Every token of the snapshot (the enumeration).
    std::span<const TokenInfo> AllTokens();
    /// The tokens of line `line` (0-based, as the snapshot counts them) with
    /// the same indices as the indexer's. Lines not held are lexed from the
    /// line states, and the lines before them only for their states: a caret
    /// deep in a large text costs a few lines of tokens, not all before it.
    /// Outside the text: none. A view valid until the buffer lexes again or
    /// changes.
    LineTokens TokensOfLine(int32_t line);

    std::shared_ptr<const syntax::ISourceToken>
    GetTokenAt(syntax::Span span, syntax::Tokens token,
               std::shared_ptr<const syntax::ISourceToken> defaultToken) override;
    std::u16string GetTokenText(const syntax::ISourceToken* token, std::u16string defaultText) override;

    /// Adds a handler of the `TokensCacheChanged` event.
    void AddTokensCacheChanged(std::function<void(const TokensCacheChangeEventArgs&)> handler) {
        handlers_.push_back(std::move(handler));
    }

    int32_t Count() const noexcept { return count_; }
    /// The tokens lexed so far, without lexing more; valid until the buffer
    /// lexes again or changes.
    std::span<const TokenInfo> Lexed() const noexcept {
        return std::span<const TokenInfo>(tokens_.data(), static_cast<size_t>(count_));
    }
    syntax::LanguageFeatures Features() const noexcept { return features_; }
    /// The snapshot's whole text; `storage` keeps decompressed text alive.
    std::u16string_view SnapshotText(std::u16string& storage) const;
    int32_t RestartLine() const noexcept { return restartLine_; }
    const std::shared_ptr<text::snapshot::ITextSnap>& Snapshot() const noexcept { return snapshot_; }

private:
    static constexpr int32_t MaxValue = std::numeric_limits<int32_t>::max();

    /// The end state of a line, kept only where it differs from the line before.
    struct StateRun {
        int32_t FirstLine = 0;
        syntax::Lexer::CompressedState State;
    };

    void Tokenize(int32_t position, int32_t tokenIndex);
    /// Lexes the lines from `first` on (their start states known) until
    /// `stop(line, index)` after a line says so or the text ends; each token
    /// goes to `emit(index, token)`, and each line's end is recorded.
    template <class Emit, class Stop>
    void LexLines(int32_t first, Emit&& emit, Stop&& stop);
    template <class Emit>
    static void EmitOpenTag(const syntax::Lexer& lexer, int32_t& index, int32_t lineStart, int32_t line, Emit& emit);
    const syntax::Lexer::CompressedState& EndState(int32_t line) const;
    void RecordLine(int32_t line, int32_t tokenCount, const syntax::Lexer::CompressedState& state);
    void ForgetLinesFrom(int32_t line);
    static syntax::TokenCategory GetTokenCategory2(syntax::Tokens token, syntax::Tokens previous,
                                                   const syntax::Lexer& lexer);
    template <class T>
    static void ResizeAndSet(std::vector<T>& array, int32_t index, T value);
    void RaiseChanged();

    std::shared_ptr<text::snapshot::ITextSnap> snapshot_;
    std::vector<TokenInfo> tokens_;
    /// Per line whose end is known: the tokens up to and including it. The
    /// held tokens cover the lines before `restartLine_`, never more than the
    /// known ones.
    std::vector<int32_t> lineEnds_;
    std::vector<StateRun> states_;
    /// The one line `TokensOfLine` lexed last, outside the held tokens.
    std::vector<TokenInfo> lineTokens_;
    int32_t lineTokensLine_ = -1;
    int32_t lineTokensFirst_ = 0;
    std::vector<std::function<void(const TokensCacheChangeEventArgs&)>> handlers_;
    syntax::LanguageFeatures features_;
    int32_t count_ = 0;
    int32_t restartLine_ = 0;
};

class TokenInfoExtensions {
public:
    TokenInfoExtensions() = delete;
    static std::vector<std::shared_ptr<const syntax::ISourceToken>> AsSourceTokens(std::span<const TokenInfo> tokens);
};

} // namespace quorvale::php::codesense::parser
