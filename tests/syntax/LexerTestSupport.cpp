/*
 * Runs the lexer over UTF-16 text and turns its tokens or literal values into short text lines
 * that can be compared as strings. Both listings pull tokens until Tokens::END; literal contents
 * are first brought to bytes, then hashed and printed as fixed-width hex. The file, command and
 * line-splitting helpers deal in plain strings and keep no state between calls.
 */
#include "syntax/LexerTestSupport.h"

#include "CorpusFiles.h"

#include "syntax/PhpStringBuilder.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/Lexer.h"
#include "text/Utf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace quorvale::php::syntax::testing {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles() {
    return ::quorvale::testing::CorpusFiles();
}

// Binary mode keeps line endings and other bytes unchanged. A file that cannot be opened gives an
// empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string RunCommand(const std::string& command) {
    // The deleter closes the pipe on each way out and is not run for a null pointer. The command's
    // exit status is dropped, so callers see nothing but its output.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    if (!pipe)
        return out;
    std::array<char, 1 << 16> buffer;
    size_t n;
    // fread may return fewer bytes than asked for, so n, not the buffer size, says how much to
    // append. Zero ends the loop at end of output and on a read error alike.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        out.append(buffer.data(), n);
    return out;
}

// Order matters: xor first, then multiply, with the product wrapping modulo 2^64. Empty input
// returns the starting value, cbf29ce484222325.
uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    // Reading through unsigned char keeps bytes from 0x80 up in the range 128 to 255; a signed
    // char would sign-extend and disturb the upper bits of the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b". A carriage return stays part of its line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

namespace {

// When ToString yields nothing but digits, the token's number is printed as a quoted character
// instead: 59 becomes ';'.
std::string TokenName(Tokens token) {
    std::string name = ToString(token);
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
        return std::string("'") + static_cast<char>(static_cast<int32_t>(token)) + "'";
    return name;
}

std::string Hex64(uint64_t v) {
    // Sixteen digits and the terminating zero. The zero padding gives all values the same width.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
    return hex;
}

/// The value's bytes as PHP holds them: text as UTF-8, raw bytes as they are.
std::string ValueBytes(const LexerTokenValue::Reference& value) {
    // A value that is neither shared text nor a string literal, such as a number, falls through
    // both tests and gives an empty string.
    if (auto* s = std::get_if<text::SharedString>(&value))
        return text::Utf16ToUtf8(s->View());
    std::string out;
    if (auto* lit = std::get_if<std::shared_ptr<const ast::IStringLiteralValue>>(&value)) {
        auto* builder = dynamic_cast<const PhpStringBuilder::StringLiteralValue*>(lit->get());
        if (!builder)
            return text::Utf16ToUtf8((*lit)->ToString());
        const auto& chunks = builder->Chunks();
        // Count() and Length bound what is read, not the sizes of the containers behind them. Text
        // and byte chunks may alternate within one literal, so they are converted one by one and
        // joined in order.
        for (int32_t i = 0; i < chunks.Count(); ++i) {
            const auto& chunk = chunks.Chunks()[static_cast<size_t>(i)];
            if (auto* chars = std::get_if<std::vector<char16_t>>(&chunk.Data))
                out += text::Utf16ToUtf8(std::u16string_view(chars->data(), static_cast<size_t>(chunk.Length)));
            else if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&chunk.Data))
                out.append(reinterpret_cast<const char*>(bytes->data()), static_cast<size_t>(chunk.Length));
        }
    }
    return out;
}

} // namespace

std::string TokenLines(std::u16string_view text, LanguageFeatures features, std::string* coverage) {
    Lexer lexer(text, {}, nullptr, features);
    std::string lines;
    int32_t expected = 0;
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;) {
        Span span = lexer.TokenPosition();
        // The message is written while the string is still empty, so the first mismatch is the one
        // kept, and the caller must pass an empty string. If a token ends at 5 and the next starts
        // at 6, it reads "token at 6 expected at 5".
        if (coverage && coverage->empty() && span.Start() != expected)
            *coverage = "token at " + std::to_string(span.Start()) + " expected at " + std::to_string(expected);
        expected = span.End();
        lines += TokenName(t);
        lines += ' ';
        lines += std::to_string(span.Length());
        lines += '\n';
    }
    // Catches text left over after the last token, which the check in the loop cannot see.
    // Positions count UTF-16 code units, like text.size().
    if (coverage && coverage->empty() && expected != static_cast<int32_t>(text.size()))
        *coverage = "tokens end at " + std::to_string(expected) + " of " + std::to_string(text.size());
    return lines;
}

std::vector<std::string> LiteralValueLines(std::u16string_view text, LanguageFeatures features) {
    struct Item {
        Tokens Token;
        LexerTokenValue Value;
    };
    // Tokens are gathered before any line is made because a heredoc is judged by up to two tokens
    // after its start. The value is taken right after its token, before the lexer moves on.
    std::vector<Item> items;
    Lexer lexer(text, {}, nullptr, features);
    for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;)
        items.push_back({t, lexer.TokenValue()});
    std::vector<std::string> lines;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        switch (item.Token) {
        case Tokens::T_LNUMBER:
            lines.push_back("L " + Hex64(static_cast<uint64_t>(item.Value.Long())));
            break;
        case Tokens::T_DNUMBER:
            // Comparing the bits avoids any rounding from decimal printing and tells 0.0 from
            // -0.0; 1.0 gives "D 3ff0000000000000".
            lines.push_back("D " + Hex64(std::bit_cast<uint64_t>(item.Value.Double())));
            break;
        case Tokens::T_CONSTANT_ENCAPSED_STRING:
            lines.push_back("S " + Hex64(Fnv1a64(ValueBytes(item.Value.Object))));
            break;
        case Tokens::T_START_HEREDOC: {
            const Item* end = nullptr;
            std::string body;
            // Two shapes count: start and end side by side, with an empty body, or one text token
            // between them. With anything else in between, such as interpolation, end stays null
            // and no line is made.
            if (i + 1 < items.size() && items[i + 1].Token == Tokens::T_END_HEREDOC) {
                end = &items[i + 1];
            } else if (i + 2 < items.size() && items[i + 1].Token == Tokens::T_ENCAPSED_AND_WHITESPACE &&
                       items[i + 2].Token == Tokens::T_END_HEREDOC) {
                end = &items[i + 2];
                body = ValueBytes(items[i + 1].Value.Object);
            }
            // The indentation is known from the end token's value. An indented heredoc is left out
            // of the listing, and this break leaves the switch, not the loop.
            if (!end || !end->Value.HereDocValue() || !end->Value.HereDocValue()->Indentation().IsEmpty())
                break;
            lines.push_back("H " + Hex64(Fnv1a64(body)));
            break;
        }
        default:
            break;
        }
    }
    return lines;
}

} // namespace quorvale::php::syntax::testing
