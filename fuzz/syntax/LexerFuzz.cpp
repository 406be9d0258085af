// Lexes arbitrary text in every lexical state: the lexer must never throw,
// stall or leave a gap, and the token buffer must agree with itself after an
// edit.
#include "syntax/lexer/Lexer.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace quorvale::php::syntax;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The remainder keeps the state below LexicalStateCount for every byte value. The same byte
    // later places the edit.
    auto state = static_cast<LexicalStates>(data[0] % Lexer::LexicalStateCount);
    if (state == LexicalStates::ST_END_HEREDOC)
        state = LexicalStates::INITIAL; // needs the heredoc value its opening sets
    std::u16string text =
        quorvale::text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    Lexer lexer(text, {}, nullptr, LanguageFeatures::PhpLevel85 | LanguageFeatures::AllowShortOpenTag, {}, 0, state);
    int32_t end = 0;
    size_t tokens = 0;
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;) {
        // Tokens must tile the text: with end at 5, a token starting at 6 leaves a gap and one
        // starting at 4 overlaps.
        if (lexer.TokenPosition().Start() != end || lexer.TokenPosition().Length() < 0)
            std::abort();
        end = lexer.TokenPosition().End();
        // Zero-length tokens pass the check above, so this cap is what ends a loop that no longer
        // advances. A text of 10 units allows 56 tokens.
        if (++tokens > 4 * text.size() + 16)
            std::abort(); // stalled
    }
    if (end != static_cast<int32_t>(text.size()))
        std::abort();

    using quorvale::text::snapshot::TextSnap;
    quorvale::php::codesense::parser::TokensBuffer buffer(std::make_shared<TextSnap>(nullptr, text, 0),
                                                          LanguageFeatures::PhpLevel85);
    // Lexes the old text first, so that Invalidate works on a filled buffer.
    buffer.AllTokens();
    std::u16string edited = text;
    // The extra 1 lets the quote land after the last character: byte 7 with three units gives 7 %
    // 4 = 3, an append.
    size_t at = text.empty() ? 0 : data[0] % (text.size() + 1);
    edited.insert(at, u"\"");
    buffer.Invalidate(static_cast<int32_t>(at), std::make_shared<TextSnap>(nullptr, edited, 1));
    auto after = buffer.AllTokens();
    // A buffer that never saw the old text gives the reference token list.
    quorvale::php::codesense::parser::TokensBuffer fresh(std::make_shared<TextSnap>(nullptr, edited, 0),
                                                         LanguageFeatures::PhpLevel85);
    auto expected = fresh.AllTokens();
    if (!std::equal(after.begin(), after.end(), expected.begin(), expected.end()))
        std::abort();
    return 0;
}
