/*
 * Writes and reads small sample structs through three sets of serializer options, one for reading,
 * one for writing and the defaults, and compares the outcome with literal JSON. Each struct lists
 * its members in a JsonMembers table, which the serializer follows in both directions unless a
 * type brings its own conversion. Expected output is literal text, so member order and omitted
 * members matter as much as values. A failed read is often the expected outcome, since one member
 * of the wrong kind can reject the whole payload. The tests share these types but no state.
 */
#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/CommonRpcContext.h"
#include "protocol/OptionalVersionedTextDocumentIdentifier.h"
#include "protocol/RpcContext.h"
#include "support/IJsonSerializable.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;

namespace {

using Reading = JsonSerializer<CommonRpcContext::ReadInstance>;
using Writing = JsonSerializer<CommonRpcContext::WriteInstance>;
using Defaults = JsonSerializer<CommonRpcContext::Default>;

// Travels as its number: None is written as 0 and Error as 1, and a read accepts 99 although no
// enumerator has that value.
enum class Severity : int32_t { None = 0, Error = 1 };

// One member of each omission rule and kind.
struct Sample {
    // Without a rule of its own the options decide: Writing leaves a null out, Defaults writes it
    // as null.
    std::optional<std::u16string> Text;
    std::optional<std::u16string> Always;
    // Written as null even under Writing, which leaves other null members out.
    std::optional<std::u16string> Never;
    // A plain member without a rule is written even when it is false or 0; its counterpart with
    // WhenDefault appears only once it differs from the default.
    bool Flag = false;
    bool DefaultFlag = false;
    int32_t Count = 0;
    int32_t DefaultCount = 0;
    Severity Kind = Severity::None;
    // Starts undefined, which is not the same as JSON null: undefined is left out under
    // WhenDefault, while a parsed null is written as "data":null.
    RawJson Data;
    // An empty value counts as null, so Writing omits it and Defaults writes null.
    AnyValue Any;
    std::optional<int32_t> Maybe;
    // Goes out as 5 but is not taken in: reading "fixed":9 leaves 5 here.
    int32_t Fixed = 5;

    // The order of this table is the order of the output, so moving an entry changes the strings
    // expected in OmissionRules.
    static constexpr auto JsonMembers() {
        return std::tuple{
            Member("text", &Sample::Text),
            Member("always", &Sample::Always, Omit::Always),
            Member("never", &Sample::Never, Omit::Never),
            Member("flag", &Sample::Flag),
            Member("defaultFlag", &Sample::DefaultFlag, Omit::WhenDefault),
            Member("count", &Sample::Count),
            Member("defaultCount", &Sample::DefaultCount, Omit::WhenDefault),
            Member("kind", &Sample::Kind),
            Member("data", &Sample::Data, Omit::WhenDefault),
            Member("any", &Sample::Any),
            Member("maybe", &Sample::Maybe),
            ReadOnlyMember("fixed", &Sample::Fixed),
        };
    }
};

struct Base {
    std::optional<std::u16string> BaseName;
    static constexpr auto JsonMembers() { return std::tuple{Member("base", &Base::BaseName)}; }
};

struct Child : Base {
    int32_t Own = 0;
    // Derived puts the members given here ahead of those in the base's table, hence "own" before
    // "base" in the output.
    static constexpr auto JsonMembers() { return Derived<Base>(Member("own", &Child::Own)); }
};

// Nullable members of types with their own reading rules. A null for "where" leaves the optional
// empty instead of failing the read.
struct Holder {
    std::optional<std::u16string> Text;
    std::optional<Position> Where;
    std::optional<MarkupContent> Markup;
    std::optional<OptionalVersionedTextDocumentIdentifier> Document;
    static constexpr auto JsonMembers() {
        return std::tuple{Member("text", &Holder::Text), Member("where", &Holder::Where),
                          Member("markup", &Holder::Markup), Member("document", &Holder::Document)};
    }
};

struct SelfWriting : IJsonSerializable {
    int32_t Value = 0;
    // Produces an object that shares no name with the member table, so the output shows which of
    // the two ways of writing was taken.
    void Serialize(JsonWriter& writer) const override {
        writer.WriteStartObject();
        writer.WriteString("by", u"hand");
        writer.WriteEndObject();
    }
    static constexpr auto JsonMembers() { return std::tuple{Member("value", &SelfWriting::Value)}; }
};

// The marker keeps a null text distinct from an empty one when results are compared as strings.
std::string U8(const std::optional<std::u16string>& text) {
    return text ? quorvale::text::Utf16ToUtf8(*text) : std::string("<null>");
}

TEST(WireConventionsTest, TextMembersAcceptAnyJsonValue) {
    struct Case {
        std::string_view json; // the value of "text"
        std::string text;      // "<fail>": the whole read fails
    };
    // Integers become their digits only within the int32_t range: 2147483648 is one past the
    // largest and fails, as do fractions and exponents. Booleans turn into capitalised words, and
    // objects and arrays keep their source text with its spacing and line breaks.
    const Case cases[] = {
        {"\"plain\"", "plain"},
        {"42", "42"},
        {"-7", "-7"},
        {"true", "True"},
        {"false", "False"},
        {"null", "<null>"},
        {"{ \"a\" : [1, 2] }", "{ \"a\" : [1, 2] }"},
        {"[ 1,\n 2 ]", "[ 1,\n 2 ]"},
        {"1.5", "<fail>"},
        {"1e3", "<fail>"},
        {"2147483648", "<fail>"},
    };
    for (const auto& c : cases) {
        std::string json = "{\"text\":" + std::string(c.json) + "}";
        auto holder = Reading::Deserialize<Holder>(json);
        EXPECT_EQ(holder ? U8(holder->Text) : "<fail>", c.text) << json;
    }
    // Without the reading options only strings are text.
    EXPECT_FALSE(Defaults::Deserialize<Holder>(R"({"text":42})"));
}

// A position has a converter of its own that replaces unusable values with 0 where a table-driven
// int32_t member would fail the read.
TEST(WireConventionsTest, PositionsReadLeniently) {
    struct Case {
        std::string_view json;
        int32_t line, character; // -1, -1: the read fails
    };
    // Numbers are clamped, then cut toward zero: 1e10 gives 2147483647, -1e10 gives the smallest
    // int32_t, 2.9 gives 2 and -2.9 gives -2. An unknown member holding an array of numbers is
    // skipped, but an object inside it makes the whole read fail.
    const Case cases[] = {
        {R"({"character":3,"line":"7","other":1})", 7, 3},
        {R"({"line":1e10,"character":-1e10})", 2147483647, -2147483647 - 1},
        {R"({"line":2.9,"character":-2.9})", 2, -2},
        {R"({"line":false,"character":null})", 0, 0},
        {R"({"line":true,"character":"x"})", 0, 0},
        {R"({})", 0, 0},
        {R"({"line":4,"other":[5,{"line":1}],"character":6})", -1, -1}, // a nested object
        {R"({"other":[5,7],"line":4,"character":6})", 4, 6},
        {R"({"\u006Cine":4})", 0, 0}, // names compare byte for byte
        {R"({"Line":4})", 0, 0},
        {R"([1,2])", -1, -1},
    };
    for (const auto& c : cases) {
        auto position = Reading::Deserialize<Position>(c.json);
        // The line alone marks a failing row, so -1 cannot be used as the expected line of a read
        // that succeeds.
        if (c.line == -1) {
            EXPECT_FALSE(position) << c.json;
            continue;
        }
        ASSERT_TRUE(position) << c.json;
        EXPECT_EQ(*position, Position(c.line, c.character)) << c.json;
    }
    // Every instance uses the position's own converter.
    EXPECT_EQ(Defaults::Deserialize<Position>(R"({"line":"7"})"), Position(7, 0));
    EXPECT_EQ(Writing::Serialize(Position(3, 14)), R"({"line":3,"character":14})");
}

TEST(WireConventionsTest, MarkupContentFromStringOrObject) {
    auto read = [](std::string_view value) {
        return Reading::Deserialize<Holder>("{\"markup\":" + std::string(value) + "}");
    };
    auto fromString = read("\"text\"");
    ASSERT_TRUE(fromString && fromString->Markup);
    EXPECT_EQ(*fromString->Markup, (MarkupContent{u"plaintext", u"text"}));
    // A missing kind is filled in as plaintext, and the unknown array is skipped.
    auto onlyValue = read(R"({"value":"v","other":[1,"x"]})");
    ASSERT_TRUE(onlyValue && onlyValue->Markup);
    EXPECT_EQ(*onlyValue->Markup, (MarkupContent{u"plaintext", u"v"}));
    auto both = read(R"({"kind":"markdown","value":"*v*"})");
    EXPECT_EQ(*both->Markup, (MarkupContent{u"markdown", u"*v*"}));
    // A number is no markup, yet it does not fail the read: the holder comes back with the member
    // empty. An object as the inner value, in contrast, fails everything.
    auto number = read("12");
    ASSERT_TRUE(number);
    EXPECT_FALSE(number->Markup);
    EXPECT_FALSE(read(R"({"value":{"a":1}})"));
    // Written by its member table, nulls left out.
    Holder holder;
    // The plaintext default belongs to reading only. A null kind set in code is left out of the
    // output, not replaced.
    holder.Markup = MarkupContent{std::nullopt, u"v"};
    EXPECT_EQ(Writing::Serialize(holder), R"({"markup":{"value":"v"}})");
}

TEST(WireConventionsTest, VersionedIdentifierWritesVersionFirst) {
    OptionalVersionedTextDocumentIdentifier id;
    id.Uri = u"file:///a.php";
    // A null version is written even though Writing omits nulls elsewhere, and so is a null uri in
    // the empty identifier below.
    EXPECT_EQ(Writing::Serialize(id), R"({"version":null,"uri":"file:///a.php"})");
    id.Version = 3;
    EXPECT_EQ(Writing::Serialize(id), R"({"version":3,"uri":"file:///a.php"})");
    EXPECT_EQ(Writing::Serialize(OptionalVersionedTextDocumentIdentifier()), R"({"version":null,"uri":null})");

    // The version nested inside the unknown member must not be taken for the identifier's own, so
    // the result stays null and not 9.
    auto read = Reading::Deserialize<OptionalVersionedTextDocumentIdentifier>(
        R"({"version":null,"uri":"u","extra":{"version":9}})");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Version);
    EXPECT_EQ(read->Uri, u"u");
    // Reading does not depend on the written order: version may follow uri. The failing inputs
    // after it are a fractional version and an object cut off before its closing brace.
    EXPECT_EQ(Reading::Deserialize<OptionalVersionedTextDocumentIdentifier>(R"({"uri":"u","version":7})")->Version, 7);
    EXPECT_FALSE(Reading::Deserialize<OptionalVersionedTextDocumentIdentifier>(R"({"version":1.5})"));
    EXPECT_FALSE(Reading::Deserialize<OptionalVersionedTextDocumentIdentifier>(R"({"uri":"u")"));
}

TEST(WireConventionsTest, OmissionRules) {
    Sample sample;
    // The null text, any and maybe are gone, as are always, the undefined data and the WhenDefault
    // members at false and 0. The null under Omit::Never stays, and so do the plain zeros.
    EXPECT_EQ(Writing::Serialize(sample), R"({"never":null,"flag":false,"count":0,"kind":0,"fixed":5})");
    sample.Text = u"t";
    sample.Always = u"a";
    sample.DefaultFlag = true;
    sample.DefaultCount = 2;
    sample.Kind = Severity::Error;
    sample.Data = *RawJson::Parse("null");
    sample.Any = AnyValue::From(std::u16string(u"s"));
    // Zero is a value, not null, so "maybe":0 is written.
    sample.Maybe = 0;
    EXPECT_EQ(Writing::Serialize(sample),
              R"({"text":"t","never":null,"flag":false,"defaultFlag":true,"count":0,"defaultCount":2,"kind":1,)"
              R"("data":null,"any":"s","maybe":0,"fixed":5})");
    // The default options omit nothing.
    EXPECT_EQ(Defaults::Serialize(Sample()),
              R"({"text":null,"never":null,"flag":false,"count":0,"kind":0,"any":null,"maybe":null,"fixed":5})");

    // Ignored and read-only members are read over and dropped.
    auto read = Reading::Deserialize<Sample>(R"({"always":"x","fixed":9,"flag":true,"data":{"k":[1]}})");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Always);
    EXPECT_EQ(read->Fixed, 5);
    EXPECT_TRUE(read->Flag);
    EXPECT_EQ(read->Data.Text(), R"({"k":[1]})");
}

TEST(WireConventionsTest, OwnMembersBeforeBaseMembers) {
    Child child;
    child.BaseName = u"b";
    child.Own = 1;
    EXPECT_EQ(Writing::Serialize(child), R"({"own":1,"base":"b"})");
    // The payload names the base member first; members are matched by name, so the table's order
    // binds only the output.
    auto read = Reading::Deserialize<Child>(R"({"base":"x","own":2})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->BaseName, u"x");
    EXPECT_EQ(read->Own, 2);
}

// Runs each payload over a Sample whose Count was set to -1, a value that no row expects, to tell
// a replaced result from an untouched one.
TEST(WireConventionsTest, ReadingByTheTable) {
    struct Case {
        std::string_view json;
        bool ok;
        int32_t count;
    };
    const Case cases[] = {
        {R"({"count":12})", true, 12},
        {R"({"count":"12"})", true, 12},                    // a number inside a string
        {R"({"Count":12,"unknown":{"count":3}})", true, 0}, // other names, case included, skipped whole
        {R"({"count":1,"count":4})", true, 4},              // the later value wins
        {R"({"count":"x"})", false, 0},
        {R"({"count":1.5})", false, 0},
        {R"({"count":null})", false, 0}, // null for a plain number
        {R"({"kind":99})", true, 0},     // any integer of an enumeration
        {R"({"kind":"1"})", false, 0},   // enumerations never from strings
        {R"({"flag":"true"})", false, 0},
        {R"({"count":1,"flag":[]})", false, 0}, // one wrong member fails the whole payload
        {R"([])", false, 0},
        {R"({"count":1,})", true, 1}, // trailing commas and comments are tolerated
        {"{/* c */\"count\":2}", true, 2},
    };
    for (const auto& c : cases) {
        Sample sample;
        // On success the whole value is replaced, not merged: {"kind":99} does not mention count,
        // yet Count ends at 0. On failure the -1 must survive, even when a valid count came before
        // the bad member.
        sample.Count = -1;
        std::string error;
        bool ok = Reading::TryDeserialize(c.json, sample, &error);
        EXPECT_EQ(ok, c.ok) << c.json << " " << error;
        if (c.ok)
            EXPECT_EQ(sample.Count, c.count) << c.json;
        else
            EXPECT_EQ(sample.Count, -1) << c.json; // no partial value
    }
    EXPECT_EQ(Reading::Deserialize<Sample>(R"({"kind":99})")->Kind, static_cast<Severity>(99));
    // Numbers from strings only with the reading options; strictness otherwise.
    EXPECT_FALSE(Writing::Deserialize<Sample>(R"({"count":"12"})"));
    // Trailing commas are refused by the writing options and comments by the defaults; the reading
    // options accept both.
    EXPECT_FALSE(Writing::Deserialize<Sample>(R"({"count":1,})"));
    EXPECT_FALSE(Defaults::Deserialize<Sample>("{/* c */}"));
    // Value types refuse null; nullable members take it.
    EXPECT_FALSE(Reading::Deserialize<Range>("null"));
    // The null sits one level down here and still fails the read, because the range inside a
    // location is not nullable.
    EXPECT_FALSE(Reading::Deserialize<Location>(R"({"range":null})"));
    auto holder = Reading::Deserialize<Holder>(R"({"where":null,"document":null})");
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->Where);
}

TEST(WireConventionsTest, ArbitraryValuesResolveAmongTheCataloguesRootTypes) {
    // The other members of the sample are written too, which is why the checks below search for a
    // fragment instead of comparing the whole output.
    auto write = [](AnyValue value) {
        Sample sample;
        sample.Any = std::move(value);
        return Writing::Serialize(sample);
    };
    EXPECT_NE(write(AnyValue::From(Range(Position(1, 2), Position(3, 4))))
                  .find(R"("any":{"start":{"line":1,"character":2},"end":{"line":3,"character":4}})"),
              std::string::npos);
    // Raw JSON is written again without its optional spaces: {"a" :2} comes out as {"a":2}.
    EXPECT_NE(write(AnyValue(*RawJson::Parse("[1, {\"a\" :2}]"))).find(R"("any":[1,{"a":2}])"), std::string::npos);
    // Position is a member type, not a root type of the catalogue.
    EXPECT_THROW(write(AnyValue::From(Position(1, 2))), JsonException);
    // A type missing from the catalogue throws when written instead of being skipped, and that
    // holds for a plain double as well.
    EXPECT_THROW(write(AnyValue::From(3.5)), JsonException);

    EXPECT_NE(CommonRpcContext::WriteInstance::GetTypeInfo(typeid(Range)), nullptr);
    // The lookup returns null for an unknown type. Command is known to CommonRpcContext but not to
    // RpcContext, so the two catalogues are not interchangeable.
    EXPECT_NE(CommonRpcContext::ReadInstance::GetTypeInfo(typeid(Command)), nullptr);
    EXPECT_EQ(CommonRpcContext::WriteInstance::GetTypeInfo(typeid(Position)), nullptr);
    using quorvale::php::languageserver::protocol::RpcContext;
    EXPECT_NE(RpcContext::WriteInstance::GetTypeInfo(typeid(Range)), nullptr);
    EXPECT_EQ(RpcContext::WriteInstance::GetTypeInfo(typeid(Command)), nullptr);

    // Read, an arbitrary value keeps the raw JSON.
    auto read = Reading::Deserialize<Sample>(R"({"any":{"x":[true]}})");
    ASSERT_TRUE(read && read->Any.Raw());
    EXPECT_EQ(read->Any.Raw()->Text(), R"({"x":[true]})");
}

TEST(WireConventionsTest, UndefinedRawJsonCannotBeWritten) {
    struct RawHolder {
        RawJson Value;
        static constexpr auto JsonMembers() { return std::tuple{Member("value", &RawHolder::Value)}; }
    };
    // This member has no omission rule, so the writer reaches the undefined value and throws.
    // Sample::Data escapes that through WhenDefault.
    EXPECT_THROW(Writing::Serialize(RawHolder()), JsonException);
}

TEST(WireConventionsTest, SelfWritingTypesUseTheirWriterOnlyWhenWriting) {
    SelfWriting value;
    value.Value = 4;
    EXPECT_EQ(Writing::Serialize(value), R"({"by":"hand"})");
    // The default options ignore Serialize and write by the member table.
    EXPECT_EQ(Defaults::Serialize(value), R"({"value":4})");
    // Writing refuses a number inside a string for Sample, but accepts "5" for this type.
    auto read = Writing::Deserialize<SelfWriting>(R"({"value":"5"})"); // through the reading entry
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Value, 5);
}

TEST(WireConventionsTest, OutputIsByteExactAscii) {
    TextEdit edit(Range(Position(0, 1), 2), u"<\u00e9\"\n\U0001F600>");
    EXPECT_EQ(Writing::Serialize(edit), R"({"range":{"start":{"line":0,"character":1},"end":{"line":0,"character":3}},)"
                                        R"("newText":"\u003C\u00E9\u0022\n\uD83D\uDE00\u003E"})");
    EXPECT_EQ(JsonEncodedTexts::Version20.View(), "2.0");
    EXPECT_EQ(JsonEncodedTexts::NewText.View(), "newText");
}

} // namespace
