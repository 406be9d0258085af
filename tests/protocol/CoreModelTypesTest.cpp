/*
 * Checks the small value types the protocol messages are built from: positions, ranges, locations,
 * text edits, commands and document identifiers. For each it looks at equality and hash, which
 * must agree, or at the JSON form, often by writing a value and reading it back. Some types have
 * both a hand-written Serialize and a form written through the serializer's context, and the tests
 * compare the two. The command tests also cover how format commands are unpacked from text
 * arguments and joined. Each test builds its own values, so they can run in any order.
 */
#include "protocol/CommandExtensions.h"
#include "protocol/CommonRpcContext.h"
#include "protocol/LocationEqualityComparer.h"
#include "protocol/OptionalVersionedTextDocumentIdentifier.h"
#include "protocol/RangeSpan.h"
#include "protocol/RpcContext.h"
#include "protocol/WellKnownCommands.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <unordered_set>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;
using quorvale::php::syntax::Span;

namespace {

using Reading = JsonSerializer<CommonRpcContext::ReadInstance>;
using Writing = JsonSerializer<CommonRpcContext::WriteInstance>;
using Args = std::vector<std::optional<std::u16string>>;

TEST(PositionTest, TextForm) {
    EXPECT_EQ(Position(3, 14).ToString(), u"3:14");
    EXPECT_EQ(Position::Parse(Position(3, 4).ToString()), Position(3, 4));
    EXPECT_EQ(Position::Parse(u"12:7"), Position(12, 7));
    // White space around each number and a leading plus sign are accepted.
    EXPECT_EQ(Position::Parse(u" 12 \t: +7 "), Position(12, 7));
    EXPECT_EQ(Position::Parse(u"-1:0"), Position(-1, 0));
    // Nothing before the colon, or no colon at all, is an argument error; a bad or empty part
    // after the colon is a format error.
    EXPECT_THROW(Position::Parse(u":7"), quorvale::ArgumentException);
    EXPECT_THROW(Position::Parse(u"12"), quorvale::ArgumentException);
    EXPECT_THROW(Position::Parse(std::optional<std::u16string>()), quorvale::ArgumentNullException);
    EXPECT_THROW(Position::Parse(u"1:x"), quorvale::FormatException);
    EXPECT_THROW(Position::Parse(u"1:"), quorvale::FormatException);
    // One more than the largest 32-bit value is reported as an overflow, while both limits
    // themselves can still be parsed below.
    EXPECT_THROW(Position::Parse(u"2147483648:0"), std::overflow_error);
    EXPECT_EQ(Position::Parse(u"-2147483648:2147483647"), Position(INT32_MIN, INT32_MAX));
    // 1 ^ 512 = 513. The shift keeps line and character apart, so 1:2 and 2:1 hash differently.
    EXPECT_EQ(Position(1, 2).Hash(), std::size_t(1 ^ (2 << 8)));
}

TEST(RangeTest, ConstructionCombineAndText) {
    // The second argument is a length on the same line: 5 + 3 = 8.
    EXPECT_EQ(Range(Position(2, 5), 3).End, Position(2, 8));
    Range a(Position(1, 4), Position(1, 9)), b(Position(1, 2), Position(1, 6));
    // Takes the earlier start, 1:2, and the later end, 1:9.
    EXPECT_EQ(Range::Combine(a, b), Range(Position(1, 2), Position(1, 9)));
    // A default range counts as no range. Otherwise its start at 0:0 would pull the result to the
    // top of the document.
    EXPECT_EQ(Range::Combine(Range(), b), b);
    EXPECT_EQ(Range::Combine(b, Range()), b);
    // The line decides before the character, so the end 5:0 is later than 4:9.
    EXPECT_EQ(Range::Combine(Range(Position(0, 1), Position(5, 0)), Range(Position(3, 0), Position(4, 9))),
              Range(Position(0, 1), Position(5, 0)));
    EXPECT_TRUE(Range().IsDefault());
    EXPECT_FALSE(Range(Position(0, 0), Position(0, 1)).IsDefault());
    EXPECT_EQ(Range(Position(1, 0), Position(1, 5)).ToString(), u"[1:0, 1:5]");
    // The hand-written form must match the one from the serializer.
    std::string out;
    JsonWriter writer(out);
    a.Serialize(writer);
    EXPECT_EQ(out, Writing::Serialize(a));
}

TEST(LocationTest, EqualityComparerTreatsOnePlaceAsOne) {
    LocationEqualityComparer same;
    auto at = [](std::u16string uri, int l1, int c1, int l2, int c2) {
        return Location{std::move(uri), Range(Position(l1, c1), Position(l2, c2))};
    };
    EXPECT_TRUE(same(at(u"file:///a", 4, 0, 4, 0), at(u"file:///a", 4, 7, 6, 1)));
    EXPECT_TRUE(same(at(u"file:///a", 4, 7, 6, 1), at(u"file:///a", 4, 7, 9, 9))); // ends do not count
    EXPECT_FALSE(same(at(u"file:///a", 4, 7, 6, 1), at(u"file:///a", 4, 8, 6, 1)));
    EXPECT_FALSE(same(at(u"file:///a", 4, 0, 4, 0), at(u"file:///A", 4, 0, 4, 0)));
    EXPECT_TRUE(same(Location{}, Location{}));
    // As these two are equal, the hash cannot depend on the column they start at.
    EXPECT_EQ(same.GetHashCode(at(u"file:///a", 4, 0, 4, 0)), same.GetHashCode(at(u"file:///a", 4, 7, 6, 1)));
    std::unordered_set<Location, LocationEqualityComparer::Hasher, LocationEqualityComparer> set{
        at(u"u", 4, 0, 4, 0), at(u"u", 4, 7, 6, 1), at(u"u", 5, 1, 5, 2)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(LocationTest, HandWrittenAndTableWriters) {
    Location location{std::nullopt, Range(Position(1, 2), Position(1, 3))};
    std::string out;
    JsonWriter writer(out);
    location.Serialize(writer);
    const std::string range = R"({"start":{"line":1,"character":2},"end":{"line":1,"character":3}})";
    // Serialize writes a missing uri as null, while the serializer's own form leaves the member
    // out.
    EXPECT_EQ(out, R"({"uri":null,"range":)" + range + "}");
    EXPECT_EQ(Writing::Serialize(location), R"({"range":)" + range + "}");
    location.Uri = u"file:///a.php";
    EXPECT_EQ(Writing::Serialize(location), R"({"uri":"file:///a.php","range":)" + range + "}");
    auto read = Reading::Deserialize<std::vector<Location>>("[" + Writing::Serialize(location) + "]");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0), location);
}

TEST(TextEditTest, EqualityHashAndWire) {
    Range r(Position(1, 0), Position(1, 2));
    TextEdit a(r, u"x"), b(r, u"x"), c(r, std::nullopt);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_FALSE(a == c);
    EXPECT_EQ(c, TextEdit(r, std::nullopt));
    // The pointer forms accept null: it equals only another null and hashes to 0.
    EXPECT_TRUE(TextEdit::Equals(nullptr, nullptr));
    EXPECT_FALSE(TextEdit::Equals(nullptr, &a));
    EXPECT_FALSE(TextEdit::Equals(&a, nullptr));
    EXPECT_TRUE(TextEdit::Equals(&a, &b));
    EXPECT_EQ(TextEdit::GetHashCode(nullptr), 0u);

    // The members may come in either order, and the line may be a string.
    auto read = Reading::Deserialize<std::vector<TextEdit>>(
        R"([{"newText":"n","range":{"start":{"line":"1","character":0},"end":{"line":1,"character":2}}}])");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0), TextEdit(r, u"n"));
    EXPECT_EQ(Writing::Serialize(c), R"({"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":2}}})");
}

TEST(CommandTest, EqualityIgnoresTheTitle) {
    Command a(u"Format", u"quorvale:formatCode", Args{u"c"});
    Command b(u"Other title", u"quorvale:formatCode", Args{u"c"});
    // Only the titles differ here, and they take no part in equality.
    EXPECT_EQ(a, b);
    // Equal commands hash alike, so sets of commands keep one of them.
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_FALSE(a == Command(u"Format", u"quorvale:formatCode", Args{u"d"}));
    // Missing arguments are not equal to a given list.
    EXPECT_FALSE(a == Command(u"Format", u"quorvale:formatCode", std::nullopt));
    EXPECT_EQ(Command(u"t", u"x", std::nullopt), Command(u"u", u"x", std::nullopt));

    EXPECT_EQ(Writing::Serialize(Command(std::nullopt, u"x", std::nullopt)), R"({"command":"x"})");
    EXPECT_EQ(Writing::Serialize(a), R"({"title":"Format","command":"quorvale:formatCode","arguments":["c"]})");
    // Arguments are kept as optional texts: null stays a missing entry and the number 3 becomes
    // "3", which is then written back as a string.
    auto read = Reading::Deserialize<Command>(R"({"arguments":["a",null,3],"command":"x"})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->arguments, (Args{u"a", std::nullopt, u"3"}));
    EXPECT_FALSE(read->title);
    EXPECT_EQ(Writing::Serialize(*read), R"({"command":"x","arguments":["a",null,"3"]})");
}

TEST(CommandTest, FormatCodeArguments) {
    std::optional<std::u16string> code;
    Span span;
    // The arguments are the code, the start and the end, as texts. The code alone is enough for
    // success; the span is then left invalid.
    EXPECT_TRUE(WellKnownCommands::UnpackFormatCode(Args{u"c"}, code, span));
    EXPECT_EQ(code, u"c");
    EXPECT_FALSE(span.IsValid());
    EXPECT_TRUE(WellKnownCommands::UnpackFormatCode(Args{u"c", u"9", u"4"}, code, span));
    EXPECT_FALSE(span.IsValid()); // end before start
    // From 3 to 8 gives a start of 3 and a length of 5; blanks and a plus sign are accepted.
    EXPECT_TRUE(WellKnownCommands::UnpackFormatCode(Args{u"c", u" 3", u"+8 "}, code, span));
    EXPECT_EQ(span, Span(3, 5));
    // A failed call also clears the code that the earlier call left behind.
    EXPECT_FALSE(WellKnownCommands::UnpackFormatCode(Args{}, code, span));
    EXPECT_FALSE(code);
    EXPECT_FALSE(WellKnownCommands::UnpackFormatCode(std::nullopt, code, span));
    EXPECT_FALSE(WellKnownCommands::UnpackFormatCode(Args{std::nullopt, u"1", u"2"}, code, span));
    EXPECT_FALSE(WellKnownCommands::ArgumentToSpan(u"1", std::nullopt).IsValid());
    EXPECT_FALSE(WellKnownCommands::ArgumentToSpan(u"x", u"2").IsValid());
    // Text that is not a number gives an invalid span, but a negative start throws.
    EXPECT_THROW(WellKnownCommands::ArgumentToSpan(u"-3", u"2"), quorvale::ArgumentOutOfRangeException);
}

TEST(CommandTest, TryCombineMergesFormatCommands) {
    const std::u16string format(WellKnownCommands::FormatCode);
    Command a(u"A", format, Args{u"c", u"10", u"20"});
    Command b(u"B", format, Args{u"c", u"15", u"40"});
    std::optional<Command> combined;
    // Both commands format the same code, so their spans are joined: the smaller of 10 and 15, the
    // larger of 20 and 40. The title comes from the first.
    ASSERT_TRUE(CommandExtensions::TryCombine(&a, &b, combined));
    EXPECT_EQ(combined->title, u"A");
    EXPECT_EQ(combined->arguments, (Args{u"c", u"10", u"40"}));

    Command other(u"B", format, Args{u"d", u"15", u"40"});
    // Different code cannot be joined, and the result of the previous call is cleared.
    EXPECT_FALSE(CommandExtensions::TryCombine(&a, &other, combined));
    EXPECT_FALSE(combined);
    // Other commands combine only when they are equal, again keeping the first title.
    Command plain(u"P", u"x", Args{u"1"}), plainToo(u"Q", u"x", Args{u"1"}), plainOther(u"P", u"x", Args{u"2"});
    EXPECT_TRUE(CommandExtensions::TryCombine(&plain, &plainToo, combined));
    EXPECT_EQ(combined->title, u"P");
    EXPECT_FALSE(CommandExtensions::TryCombine(&plain, &plainOther, combined));
    // A null command gives way to the other one. Two nulls succeed as well, with no command as the
    // result.
    EXPECT_TRUE(CommandExtensions::TryCombine(nullptr, &plain, combined));
    EXPECT_EQ(combined->title, u"P");
    EXPECT_TRUE(CommandExtensions::TryCombine(nullptr, nullptr, combined));
    EXPECT_FALSE(combined);
    // Without an end there is no span to join, so this pair is refused although both format the
    // same code.
    Command twoArgs(u"A", format, Args{u"c", u"10"});
    EXPECT_FALSE(CommandExtensions::TryCombine(&a, &twoArgs, combined));
}

TEST(DocumentIdentifierTest, EqualityAndWire) {
    TextDocumentIdentifier id{u"file:///a"};
    EXPECT_EQ(id, TextDocumentIdentifier{u"file:///a"});
    EXPECT_FALSE(id == TextDocumentIdentifier{u"file:///A"});
    EXPECT_EQ(Writing::Serialize(TextDocumentIdentifier{}), "{}");
    EXPECT_EQ(Writing::Serialize(std::vector<TextDocumentIdentifier>{id}), R"([{"uri":"file:///a"}])");

    OptionalVersionedTextDocumentIdentifier v1, v2;
    v1.Uri = v2.Uri = u"u";
    v1.Version = 3;
    // The uris match, but a version of 3 is not equal to a missing one.
    EXPECT_FALSE(v1 == v2);
    v2.Version = 3;
    EXPECT_EQ(v1, v2);
    using quorvale::php::languageserver::protocol::RpcContext;
    // The version is written before the uri.
    EXPECT_EQ(JsonSerializer<RpcContext::WriteInstance>::Serialize(v1), R"({"version":3,"uri":"u"})");
}

TEST(RangeSpanTest, Wire) {
    RangeSpan span{4, 2};
    std::string out;
    JsonWriter writer(out);
    span.Serialize(writer);
    EXPECT_EQ(out, R"({"start":4,"length":2})");
    using quorvale::php::languageserver::protocol::RpcContext;
    EXPECT_EQ(JsonSerializer<RpcContext::WriteInstance>::Serialize(span), out);
    // Members are accepted in either order, and a number may be given as a string.
    EXPECT_EQ(JsonSerializer<RpcContext::ReadInstance>::Deserialize<RangeSpan>(R"({"length":"2","start":4})"), span);
    // This context must also handle the common types, here a list of positions.
    EXPECT_EQ(JsonSerializer<RpcContext::WriteInstance>::Serialize(std::vector<Position>{{1, 2}}),
              R"([{"line":1,"character":2}])");
}

} // namespace
