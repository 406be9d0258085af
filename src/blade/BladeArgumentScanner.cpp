/*
 * Finds the end of a delimited argument by lexing the text after the opening delimiter as PHP and
 * tracking the depth of round brackets. The argument ends at the first token that leaves the depth
 * at 0 and has the closing delimiter right behind it. Scan and ScanOnce share Run; only Scan keeps
 * a memo, which a failed scan fills and later scans consult to fail early. The memo holds
 * positions, not text, so one scanner must be used with one text.
 */
#include "blade/BladeArgumentScanner.h"

#include "syntax/LanguageFeatures.h"
#include "syntax/LexicalStates.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/Lexer.h"

#include <algorithm>
#include <climits>

namespace quorvale::php::blade {

using syntax::Lexer;
using syntax::LexicalStates;
using syntax::Span;
using syntax::Tokens;

namespace {

// Every PHP level through 8.4, short open tags off.
constexpr auto ArgumentFeatures = static_cast<syntax::LanguageFeatures>(0x1FFF0);

// One token end noted during a scan, the raw material of the memo: the depth after the token,
// whether the lexer stood in plain code, and whether the closing delimiter follows.
struct Event {
    int32_t Position;
    int32_t Depth;
    bool Clean;
    bool CloseFollowed;
};

} // namespace

// Defined here because the header only declares Lexer, and the unique_ptr needs the complete type
// to destroy it.
BladeArgumentScanner::BladeArgumentScanner() = default;
BladeArgumentScanner::~BladeArgumentScanner() = default;

bool BladeArgumentScanner::ScanOnce(std::u16string_view text, int32_t position, char16_t open, char16_t close,
                                    Span& argument) {
    BladeArgumentScanner scanner;
    return scanner.Run(text, position, open, close, argument, false);
}

bool BladeArgumentScanner::Scan(std::u16string_view text, int32_t position, char16_t open, char16_t close,
                                Span& argument) {
    return Run(text, position, open, close, argument, true);
}

bool BladeArgumentScanner::Run(std::u16string_view text, int32_t position, char16_t open, char16_t close,
                               Span& argument, bool useMemo) {
    const auto length = static_cast<int32_t>(text.size());
    if (position < 0 || length - position < 2 || text[static_cast<size_t>(position)] != open)
        return false;
    // An empty argument needs its own case: the loop looks for the delimiter only after a token,
    // and here the first token would start with the delimiter itself.
    if (text[static_cast<size_t>(position + 1)] == close) {
        argument = Span(position, 2);
        return true;
    }
    const int32_t start = position + 1;
    auto rest = text.substr(static_cast<size_t>(start));
    if (!lexer_) {
        lexer_ = std::make_unique<Lexer>(rest, syntax::TextEncoding{}, nullptr, ArgumentFeatures,
                                         syntax::LexerDocBlockFactory{}, start, LexicalStates::ST_IN_SCRIPTING);
    } else {
        // The previous scan may have stopped after any token, so the lexer's saved state is reset
        // before it gets the new text.
        lexer_->RestoreCompressedState(Lexer::CompressedState());
        lexer_->Initialize(rest, LexicalStates::ST_IN_SCRIPTING, start);
    }
    // The memo's minimums count only tokens followed by one particular delimiter, so they mean
    // nothing for another.
    const bool memoUsable = useMemo && memoClose_ == close && !memo_.empty();
    std::vector<Event> events;
    int32_t depth = 0;
    for (;;) {
        Tokens token = lexer_->GetNextToken();
        if (token == Tokens::END || token == Tokens::T_OPEN_TAG || token == Tokens::T_OPEN_TAG_WITH_ECHO ||
            token == Tokens::T_CLOSE_TAG)
            break;
        if (static_cast<int32_t>(token) == '(')
            ++depth;
        else if (static_cast<int32_t>(token) == ')')
            --depth;
        const int32_t end = lexer_->TokenPosition().End();
        // The delimiter is looked up in the text before the lexer reads it, so a closing quote is
        // not taken for the start of a string. In "(foo(1))" the token 1 ends at 6 with depth 1
        // and does not match; the next bracket ends at 7 with depth 0, giving the span 0 to 8.
        const bool closeFollowed = end < length && text[static_cast<size_t>(end)] == close;
        if (depth == 0 && closeFollowed) {
            argument = Span::FromBounds(position, end + 1);
            return true;
        }
        if (!useMemo)
            continue;
        const bool clean =
            lexer_->CurrentLexicalState() == LexicalStates::ST_IN_SCRIPTING && lexer_->PreviousLexicalState() == -1;
        if (clean && memoUsable) {
            auto found = std::lower_bound(memo_.begin(), memo_.end(), end,
                                          [](const Boundary& b, int32_t p) { return b.Position < p; });
            if (found != memo_.end() && found->Position == end) {
                // From here the tokens repeat those of the failed scan, shifted in depth.
                const int32_t shift = found->Depth - depth;
                // A later token now has its old depth minus the shift, so closing needs an old
                // depth equal to the shift. With an old depth of 3 here and 1 now, the shift is 2;
                // if the least later depth was 3, no token can reach 0. The memo stays as it was.
                if (found->SuffixMin > shift)
                    return false;
            }
        }
        if (clean || closeFollowed)
            events.push_back(Event{end, depth, clean, closeFollowed});
    }
    if (useMemo) {
        std::vector<Boundary> boundaries;
        int32_t least = INT_MAX;
        // Walking backwards gives each boundary the minimum over later tokens only. Its own token
        // is left out because a scan tests that one before consulting the memo. For depths 1, 2
        // and 1 with the delimiter after the second alone, the first boundary gets 2 and the
        // others INT_MAX.
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->Clean)
                boundaries.push_back(Boundary{it->Position, it->Depth, least});
            if (it->CloseFollowed)
                least = std::min(least, it->Depth);
        }
        // Restores ascending positions, which the binary search relies on.
        std::reverse(boundaries.begin(), boundaries.end());
        memo_ = std::move(boundaries);
        memoClose_ = close;
    }
    return false;
}

} // namespace quorvale::php::blade
