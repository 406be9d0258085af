/*
 * Turns the words of a NEON text into literal values and prints literals back as text.
 * `LiteralFactory::Create` tries the keywords first, then a 64-bit integer, and keeps whatever
 * fits neither as a string, so an odd word becomes text rather than an error. `Null` hands out one
 * shared object, while the other literals are allocated for each call.
 */
#include "project/neon/NeonValues.h"

#include "project/neon/NeonParser.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <limits>
#include <optional>

namespace quorvale::neon::model {

Entity::Entity(NeonValuePtr value, std::vector<NeonEntry> arguments)
    : value_(std::move(value)), arguments_(std::move(arguments)) {
    // Tests the member, because the parameter has been moved from and is null by now.
    if (!value_)
        throw ArgumentNullException("value");
}

std::u16string Literal::ToString() const {
    struct Printer {
        std::u16string operator()(std::monostate) const { return u"null"; }
        std::u16string operator()(bool b) const { return b ? u"true" : u"false"; }
        std::u16string operator()(int64_t i) const { return text::AsciiToUtf16(std::to_string(i)); }
        std::u16string operator()(const std::u16string& s) const { return s; }
    };
    return std::visit(Printer{}, value_);
}

std::shared_ptr<const Literal> LiteralFactory::Null() {
    static const std::shared_ptr<const Literal> null = std::make_shared<const Literal>(std::monostate{});
    return null;
}

// The text is not interpreted, so "null" or "12" given here stays a string, unlike in `Create`.
std::shared_ptr<const Literal> LiteralFactory::CreateString(std::u16string text) {
    return std::make_shared<const Literal>(std::move(text));
}

namespace {

// Only `word` is folded to lower case, so `lower` must already be lower case.
bool EqualsAscii(std::u16string_view word, std::string_view lower) {
    if (word.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char16_t c = word[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
        if (c != static_cast<char16_t>(lower[i]))
            return false;
    }
    return true;
}

// A decimal integer with an optional sign, within the signed 64-bit range.
// Signs are the invariant "+" and "-", never the user's locale's.
std::optional<int64_t> ParseInteger(std::u16string_view word) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == u'+' || word[i] == u'-')) {
        negative = word[i] == u'-';
        ++i;
    }
    if (i == word.size())
        return std::nullopt;
    uint64_t limit =
        negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    for (; i < word.size(); ++i) {
        char16_t c = word[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        uint64_t digit = c - u'0';
        // Checks before multiplying, so `value` never passes `limit`. In "9223372036854775808" the
        // last step has value 922337203685477580 and digit 8: (limit - 8) / 10 is
        // 922337203685477579, so the word is refused. With a "-" in front the limit is one higher,
        // the quotient equals `value`, and the number is accepted.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Negates while still unsigned, since the magnitude of the lowest int64_t has no positive
    // counterpart in that type.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

} // namespace

std::shared_ptr<const Literal> LiteralFactory::Create(std::u16string_view word) {
    if (word.empty())
        return Null();
    // A keyword that is none of the spellings below falls through and ends as a string.
    if (parser::StringUtils::IsValidKeyword(word)) {
        if (EqualsAscii(word, "null"))
            return Null();
        if (EqualsAscii(word, "true") || EqualsAscii(word, "yes"))
            return std::make_shared<const Literal>(true);
        if (EqualsAscii(word, "false") || EqualsAscii(word, "no"))
            return std::make_shared<const Literal>(false);
    }
    // The spelling is lost here: "+007" becomes 7 and prints as "7". "1.5" and numbers out of
    // range stay strings.
    if (std::optional<int64_t> number = ParseInteger(word))
        return std::make_shared<const Literal>(*number);
    return CreateString(std::u16string(word));
}

} // namespace quorvale::neon::model
