#include "project/neon/NeonParser.h"

#include "project/InvariantText.h"
#include "text/Exceptions.h"
#include "text/Hex.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <algorithm>
#include <optional>

namespace quorvale::neon::parser {

using namespace model;

const char* NeonTokenName(NeonTokens kind) noexcept {
    switch (kind) {
    case NeonTokens::Eof:
        return "EOF";
    case NeonTokens::Char:
        return "Char";
    case NeonTokens::String:
        return "String";
    case NeonTokens::Literal:
        return "Literal";
    case NeonTokens::Comment:
        return "Comment";
    case NeonTokens::Newline:
        return "Newline";
    case NeonTokens::Whitespace:
        return "Whitespace";
    }
    return "";
}

// ---- StringUtils -----------------------------------------------------------

namespace {
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsLower(char16_t c) {
    return c >= u'a' && c <= u'z';
}
bool IsUpper(char16_t c) {
    return c >= u'A' && c <= u'Z';
}
} // namespace

bool StringUtils::AllLetters(std::u16string_view text) noexcept {
    for (char16_t c : text)
        if (!IsAsciiLetter(c))
            return false;
    return true;
}
bool StringUtils::AllLC(std::u16string_view text) noexcept {
    for (char16_t c : text)
        if (!IsLower(c))
            return false;
    return true;
}
bool StringUtils::AllUC(std::u16string_view text) noexcept {
    for (char16_t c : text)
        if (!IsUpper(c))
            return false;
    return true;
}
bool StringUtils::FirstUC(std::u16string_view text) noexcept {
    return !text.empty() && IsUpper(text[0]) && AllLC(text.substr(1));
}
bool StringUtils::IsValidKeyword(std::u16string_view text) noexcept {
    return AllLetters(text) && (AllLC(text) || AllUC(text) || FirstUC(text));
}
char16_t StringUtils::ClosingBrace(char16_t open) {
    switch (open) {
    case u'(':
        return u')';
    case u'<':
        return u'>';
    case u'[':
        return u']';
    case u'{':
        return u'}';
    }
    throw ArgumentException("open");
}
std::u16string_view StringUtils::SubStringOfAny(std::u16string_view text, std::size_t start, std::u16string_view set) {
    if (start >= text.size())
        return {};
    std::size_t end = text.find_first_not_of(set, start);
    return text.substr(start, (end == std::u16string_view::npos ? text.size() : end) - start);
}
std::u16string_view StringUtils::CommonPrefix(std::u16string_view a, std::u16string_view b) noexcept {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return a.substr(0, n);
}

// ---- Lexer -----------------------------------------------------------------

namespace {

struct Token {
    std::u16string Text;
    NeonTokens Kind = NeonTokens::Eof;
    int32_t Line = 0;
    int32_t Column = 0;
    bool Is(char16_t c) const { return Kind == NeonTokens::Char && Text.size() == 1 && Text[0] == c; }
};

[[noreturn]] void LexerError(int32_t line) {
    throw NeonParseException("Unexpected", line);
}

class Lexer {
public:
    explicit Lexer(std::u16string_view text) : text_(text) {}

    int32_t Line() const { return line_; }
    int32_t Column() const { return column_; }

    std::optional<Token> MoveNext() {
        if (pos_ >= text_.size())
            return std::nullopt;
        char16_t c = text_[pos_];
        if (text::IsBlank(c)) {
            std::size_t end = text_.find_first_not_of(u" \t", pos_);
            return Consume((end == std::u16string_view::npos ? text_.size() : end) - pos_, NeonTokens::Whitespace);
        }
        if (c == u'\r' || c == u'\n') {
            std::size_t length = (c == u'\r' && At(pos_ + 1) == u'\n') ? 2 : 1;
            ++line_;
            Token token{std::u16string(text_.substr(pos_, length)), NeonTokens::Newline, line_, column_};
            pos_ += length;
            column_ = 0;
            return token;
        }
        if (c == u'#') {
            std::size_t end = text_.find_first_of(u"\r\n", pos_);
            return Consume((end == std::u16string_view::npos ? text_.size() : end) - pos_, NeonTokens::Comment);
        }
        if (std::u16string_view(u",=[]{}()").find(c) != std::u16string_view::npos)
            return Consume(1, NeonTokens::Char);
        if ((c == u'-' || c == u':') && pos_ + 1 < text_.size() && utils::IsWhiteSpace(text_[pos_ + 1]))
            return Consume(1, NeonTokens::Char);
        if (c != u'\'' && c != u'"') {
            std::size_t end = pos_;
            while (end < text_.size()) {
                char16_t d = text_[end];
                if (std::u16string_view(u"#\n\r(),=]}").find(d) != std::u16string_view::npos)
                    break;
                if (d == u':' && end + 1 < text_.size() && utils::IsWhiteSpace(text_[end + 1]))
                    break;
                ++end;
            }
            return Consume(end - pos_, NeonTokens::Literal);
        }
        std::u16string_view triple = c == u'"' ? std::u16string_view(u"\"\"\"") : std::u16string_view(u"'''");
        if (text_.substr(pos_, 3) == triple && (At(pos_ + 3) == u'\n' || At(pos_ + 3) == u'\r'))
            return TryConsumeTrippleQuotedString(triple);
        return TryConsumeQuotedString();
    }

private:
    char16_t At(std::size_t i) const { return i < text_.size() ? text_[i] : 0; }

    Token Consume(std::size_t length, NeonTokens kind, std::optional<std::u16string> value = std::nullopt) {
        Token token{value ? std::move(*value) : std::u16string(text_.substr(pos_, length)), kind, line_, column_};
        pos_ += length;
        column_ += static_cast<int32_t>(length);
        return token;
    }

    // At a backslash with at least one character after it: appends the
    // escaped character and answers the number of source characters used.
    std::size_t ConsumeEscapedSequence(std::size_t at, std::u16string& out) const {
        char16_t next = text_[at + 1];
        switch (next) {
        case u't':
            out += u'\t';
            return 2;
        case u'n':
            out += u'\n';
            return 2;
        case u'r':
            out += u'\r';
            return 2;
        case u'f':
            out += u'\f';
            return 2;
        case u'b':
            out += u'\b';
            return 2;
        case u'"':
        case u'\\':
        case u'/':
            out += next;
            return 2;
        case u'_':
            out += u'\u00A0';
            return 2;
        case u'u':
            if (text_.size() - at >= 6) {
                out += ConsumeUtfCodePoint(at + 2);
                return 6;
            }
            break;
        }
        out += u'\\';
        return 1;
    }

    char16_t ConsumeUtfCodePoint(std::size_t at) const {
        char16_t unit = 0;
        // A character that is no hex digit counts as 0.
        for (std::size_t i = 0; i < 4; ++i)
            unit = static_cast<char16_t>(unit * 16 + std::max(0, text::HexDigitValue(text_[at + i])));
        return unit;
    }

    Token TryConsumeQuotedString() {
        char16_t quote = text_[pos_];
        std::u16string value;
        std::size_t i = pos_ + 1;
        for (;;) {
            if (i >= text_.size())
                LexerError(line_);
            char16_t c = text_[i];
            if (c == quote)
                break;
            if (c == u'\n' || c == u'\r')
                LexerError(line_);
            if (c == u'\\' && quote == u'"' && i + 1 < text_.size()) {
                i += ConsumeEscapedSequence(i, value);
                continue;
            }
            value += c;
            ++i;
        }
        return Consume(i + 1 - pos_, NeonTokens::String, std::move(value));
    }

    // After a new line at `i`: the position after the closing delimiter when
    // only blanks stand between, else none.
    std::optional<std::size_t> ClosingAfter(std::size_t i, std::u16string_view delimiter) const {
        std::size_t j = i;
        while (j < text_.size() && text::IsBlank(text_[j]))
            ++j;
        if (text_.substr(j, 3) == delimiter)
            return j + 3;
        return std::nullopt;
    }

    Token TryConsumeTrippleQuotedString(std::u16string_view delimiter) {
        bool escapes = delimiter[0] == u'"';
        std::size_t i = pos_ + 3;
        i += (text_[i] == u'\r' && At(i + 1) == u'\n') ? 2 : 1;
        std::u16string value;
        std::vector<std::size_t> lineStarts{0};
        std::optional<std::size_t> end = ClosingAfter(i, delimiter);
        while (!end) {
            if (i >= text_.size())
                LexerError(line_);
            char16_t c = text_[i];
            if (c == u'\r' || c == u'\n') {
                i += (c == u'\r' && At(i + 1) == u'\n') ? 2 : 1;
                end = ClosingAfter(i, delimiter);
                if (!end) {
                    value += u'\n';
                    lineStarts.push_back(value.size());
                }
                continue;
            }
            if (c == u'\\' && escapes && i + 1 < text_.size()) {
                i += ConsumeEscapedSequence(i, value);
                continue;
            }
            value += c;
            ++i;
        }
        std::u16string prefix;
        for (std::size_t k = 0; k < lineStarts.size(); ++k) {
            std::u16string_view run = StringUtils::SubStringOfAny(value, lineStarts[k], u" \t");
            prefix = k == 0 ? std::u16string(run) : std::u16string(StringUtils::CommonPrefix(prefix, run));
            if (prefix.empty())
                break;
        }
        if (!prefix.empty())
            for (std::size_t k = lineStarts.size(); k-- > 0;)
                value.erase(lineStarts[k], prefix.size());
        return Consume(*end - pos_, NeonTokens::String, std::move(value));
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
    int32_t line_ = 0;
    int32_t column_ = 0;
};

// ---- Tokenizer and parser --------------------------------------------------

class Tokenizer {
public:
    explicit Tokenizer(std::u16string_view text) : lexer_(text) {}

    const Token& Fetch() {
        if (!slot_) {
            for (;;) {
                std::optional<Token> next = lexer_.MoveNext();
                if (!next) {
                    slot_ = Token{u"", NeonTokens::Eof, lexer_.Line(), lexer_.Column()};
                    break;
                }
                if (next->Kind != NeonTokens::Whitespace && next->Kind != NeonTokens::Comment) {
                    slot_ = std::move(next);
                    break;
                }
            }
        }
        return *slot_;
    }

    void Consume() { slot_.reset(); }
    bool Consume(char16_t c) {
        if (!Fetch().Is(c))
            return false;
        Consume();
        return true;
    }
    void SkipNewlines() {
        while (Fetch().Kind == NeonTokens::Newline)
            Consume();
    }

    [[noreturn]] void Unexpected() {
        const Token& token = Fetch();
        std::string message = std::string("Unexpected token ") + NeonTokenName(token.Kind) + " \"" +
                              text::Utf16ToUtf8(token.Text) + "\" at line " + std::to_string(lexer_.Line()) +
                              ", column " + std::to_string(lexer_.Column()) + ".";
        throw NeonParseException(message, token.Line);
    }

    // Guards the recursion of nested values.
    class DepthGuard {
    public:
        explicit DepthGuard(Tokenizer& tokenizer) : tokenizer_(tokenizer) {
            if (++tokenizer_.depth_ > NeonParser::MaxDepth)
                throw NeonParseException("Nesting too deep at line " + std::to_string(tokenizer_.lexer_.Line()) + ".",
                                         tokenizer_.lexer_.Line());
        }
        ~DepthGuard() { --tokenizer_.depth_; }

    private:
        Tokenizer& tokenizer_;
    };

private:
    Lexer lexer_;
    std::optional<Token> slot_;
    int depth_ = 0;
};

NeonValuePtr ParseValue(Tokenizer& t);

NeonValuePtr IndexKey(int64_t index) {
    return std::make_shared<const Literal>(index);
}

NeonValuePtr ParseBlock(Tokenizer& t, int32_t indent) {
    Tokenizer::DepthGuard guard(t);
    std::vector<NeonEntry> entries;
    bool isList = false;
    int64_t nextIndex = 0;
    for (;;) {
        const Token& first = t.Fetch();
        if (first.Kind == NeonTokens::Eof) {
            t.Consume();
            break;
        }
        if (first.Kind == NeonTokens::Newline) {
            t.Consume();
            continue;
        }
        if (first.Column != indent)
            break;
        int32_t line = first.Line;
        NeonValuePtr key, value;
        if (first.Is(u'-')) {
            t.Consume();
            if (!entries.empty() && !isList)
                break;
            if (entries.empty())
                isList = true;
            key = IndexKey(nextIndex++);
            t.SkipNewlines();
            value = t.Fetch().Column > indent ? ParseBlock(t, t.Fetch().Column) : LiteralFactory::Null();
        } else {
            key = ParseValue(t);
            if (t.Consume(u':')) {
                t.SkipNewlines();
                value = t.Fetch().Column > indent ? ParseBlock(t, t.Fetch().Column) : LiteralFactory::Null();
            } else if (t.Consume(u'=')) {
                value = ParseValue(t);
            } else {
                if (entries.empty())
                    return key;
                value = LiteralFactory::Null();
            }
        }
        entries.emplace_back(std::move(key), std::move(value));
        const Token& next = t.Fetch();
        if (next.Kind == NeonTokens::Newline) {
            t.Consume();
            continue;
        }
        if (next.Line > line)
            continue;
        break;
    }
    return std::make_shared<const Block>(std::move(entries));
}

std::vector<NeonEntry> ParseBraces(Tokenizer& t, char16_t closing) {
    Tokenizer::DepthGuard guard(t);
    std::vector<NeonEntry> entries;
    int64_t nextIndex = 0;
    for (;;) {
        t.SkipNewlines();
        if (t.Consume(closing))
            return entries;
        NeonValuePtr key = ParseValue(t);
        if (t.Fetch().Is(u':') || t.Fetch().Is(u'=')) {
            t.Consume();
            if (t.Consume(u',')) {
                entries.emplace_back(std::move(key), LiteralFactory::Null());
                continue;
            }
            if (t.Fetch().Is(closing)) {
                entries.emplace_back(std::move(key), LiteralFactory::Null());
                continue;
            }
            entries.emplace_back(std::move(key), ParseValue(t));
        } else {
            // An item without a key is numbered, as a list item would be.
            entries.emplace_back(IndexKey(nextIndex++), std::move(key));
        }
        if (t.Consume(u','))
            continue;
        t.SkipNewlines();
        if (!t.Consume(closing))
            t.Unexpected();
        return entries;
    }
}

NeonValuePtr ParseEntityArguments(Tokenizer& t, NeonValuePtr value) {
    Tokenizer::DepthGuard guard(t);
    std::vector<NeonEntry> arguments;
    if (t.Consume(u'('))
        arguments = ParseBraces(t, u')');
    auto entity = std::make_shared<Entity>(std::move(value), std::move(arguments));
    if (t.Fetch().Kind == NeonTokens::Literal) {
        std::u16string word = t.Fetch().Text;
        t.Consume();
        entity->SetNext(std::static_pointer_cast<const Entity>(ParseEntityArguments(t, LiteralFactory::Create(word))));
    }
    return entity;
}

NeonValuePtr ParseValue(Tokenizer& t) {
    Tokenizer::DepthGuard guard(t);
    const Token& token = t.Fetch();
    NeonValuePtr value;
    if (token.Kind == NeonTokens::String) {
        value = LiteralFactory::CreateString(token.Text);
        t.Consume();
    } else if (token.Kind == NeonTokens::Literal) {
        value = LiteralFactory::Create(utils::Trim(token.Text));
        t.Consume();
    } else if (token.Kind == NeonTokens::Newline) {
        return LiteralFactory::Null();
    } else if (token.Is(u'[') || token.Is(u'{') || token.Is(u'(')) {
        char16_t closing = StringUtils::ClosingBrace(token.Text[0]);
        t.Consume();
        return std::make_shared<const Block>(ParseBraces(t, closing));
    } else {
        t.Unexpected();
    }
    if (t.Fetch().Is(u'('))
        return ParseEntityArguments(t, std::move(value));
    return value;
}

} // namespace

NeonValuePtr NeonParser::Parse(std::u16string_view text) {
    Tokenizer t(text);
    t.SkipNewlines();
    NeonValuePtr value = ParseBlock(t, t.Fetch().Column);
    if (t.Fetch().Kind != NeonTokens::Eof)
        t.Unexpected();
    return value;
}

} // namespace quorvale::neon::parser
