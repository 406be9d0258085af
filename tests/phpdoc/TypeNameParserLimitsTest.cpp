// Nesting and backtracking on hostile input: a parse fails instead of
// overflowing the stack, and takes a bounded time.
#include "RecordingTypeNameFactory.h"

#include "phpdoc/ConsumeTypeNameHelper.h"
#include "phpdoc/TypeNameParserMethods.h"

#include <chrono>
#include <gtest/gtest.h>

namespace {

using quorvale::php::doccomments::ConsumeTypeNameHelper;
using quorvale::php::doccomments::TypeNameParserMethods;
using quorvale::php::syntax::Span;
using Parser = TypeNameParserMethods<Span, int32_t>;

// Repeat(u"A|", 2, u"A") gives "A|A|A"; the tail is added once, after the last copy.
std::u16string Repeat(std::u16string_view piece, size_t count, std::u16string_view tail = {}) {
    std::u16string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    out += tail;
    return out;
}

// Nested(u"Foo<", u"int", u">", 2) gives "Foo<Foo<int>>".
std::u16string Nested(std::u16string_view open, std::u16string_view inner, std::u16string_view close, size_t depth) {
    return Repeat(open, depth) + std::u16string(inner) + Repeat(close, depth);
}

// Tells only that some extent was found. Its length is dropped, so a type covering just the start
// of the text counts as well.
bool Parses(const std::u16string& text) {
    return ConsumeTypeNameHelper::Measure(text).has_value();
}

TEST(TypeNameParserLimitsTest, NestingUpToTheCapParses) {
    constexpr size_t depth = 40;
    EXPECT_TRUE(Parses(Nested(u"(", u"int", u")", depth)));
    EXPECT_TRUE(Parses(Repeat(u"!", depth, u"int")));
    EXPECT_TRUE(Parses(Nested(u"Foo<", u"int", u">", depth)));
    EXPECT_TRUE(Parses(Nested(u"array{a: ", u"int", u"}", depth)));
    // A long flat union is not nesting.
    EXPECT_TRUE(Parses(Repeat(u"A|", 3000, u"A")));
}

// A broken bracket list normally lets the bare name stand, as "Foo<int" still yields Foo. Too much
// depth must not be handled that way: with 5000 levels the whole parse has to return false, and
// even the valid "int|" in front doesn't save it.
TEST(TypeNameParserLimitsTest, DeepNestingFailsTheWholeParse) {
    constexpr size_t depth = 5000;
    const std::u16string deep[] = {
        Nested(u"(", u"int", u")", depth),
        Repeat(u"!", depth, u"int"),
        Repeat(u"?!", depth, u"int"),
        Nested(u"Foo<", u"int", u">", depth),
        Nested(u"array{a: ", u"int", u"}", depth),
        Nested(u"callable(", u"int", u")", depth),
        Repeat(u"=", depth, u"int"),
    };
    for (const auto& text : deep) {
        Span extent{};
        EXPECT_FALSE(Parser::Parse(text, &ConsumeTypeNameHelper::Instance(), 0, extent));
        EXPECT_EQ(extent, Span()) << "a failed parse hands out the empty result";
    }
    // A deep operand after a valid one fails the whole parse, not just the operand.
    EXPECT_FALSE(Parses(u"int|" + Nested(u"(", u"int", u")", depth)));
}

TEST(TypeNameParserLimitsTest, TenKilobytesOfAdversarialTextParseQuickly) {
    constexpr size_t size = 10 * 1024;
    // The division rounds down, so "array{a: " with its 9 units is repeated 1137 times, for 10233
    // units.
    auto fill = [&](std::u16string_view piece, std::u16string_view tail = {}) {
        return Repeat(piece, size / piece.size(), tail);
    };
    // Many of these leave their brackets open, so alternatives fail only after a long read. If
    // each level read its content twice, n levels would cost about 2^n reads, which is the growth
    // this test would notice.
    const std::u16string inputs[] = {
        fill(u"("),
        fill(u"!"),
        fill(u"A<"),
        fill(u"array{a: "),
        fill(u"(T is "),
        fill(u"($x is T ? "),
        fill(u"(T is A ? B : "),
        fill(u"array{"),
        fill(u"callable("),
        fill(u"Closure(): "),
        fill(u"Foo<int, "),
        fill(u"array<"),
        fill(u"A|"),
        fill(u"array{a: int, "),
        fill(u"(A|", u"B"),
        fill(u"array[", u"int"),
        fill(u"template-type<"),
        fill(u"\\(("),
    };
    // Whether a text parses doesn't matter here, only the time does. Each input has its own
    // allowance of under 250 ms, and a failure prints just the first 20 units of the text.
    for (const auto& text : inputs) {
        const auto start = std::chrono::steady_clock::now();
        ConsumeTypeNameHelper::Measure(text);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 250)
            << quorvale::text::Utf16ToUtf8(text.substr(0, 20));
    }
}

} // namespace
