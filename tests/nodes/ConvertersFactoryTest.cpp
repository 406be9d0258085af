/*
 * Turns setting texts into typed values and compares them with a table of expected results. Each
 * row goes through GetConverter and ObjectFromString, and Show flattens the boxed value to a
 * string so that values of different types fit one column. The same pass is repeated under a
 * German locale to prove that the results do not depend on it. The typed converters, the version
 * and URI formats and the unsupported kinds are checked directly, since a failure there is an
 * exception and not a value.
 */
#include "nodes/ConvertersFactory.h"
#include "../GermanLocale.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>
#include <unistd.h>
#include <vector>

using php::kestrune::language::nodes::ConvertersFactory;
using php::kestrune::language::nodes::EnumMemberInfo;
using php::kestrune::language::nodes::EnumTypeInfo;
using php::kestrune::language::nodes::EnumValue;
using quorvale::text::Utf16ToUtf8;
using Kind = ConvertersFactory::ValueKind;
using Type = ConvertersFactory::ValueType;

namespace {

// The numbers are what a converted value carries: the row with onEVERYitem expects 2, whatever the
// case of its letters.
constexpr EnumMemberInfo WrapMembers[] = {{u"Off", 0}, {u"Normal", 1}, {u"OnEveryItem", 2}, {u"Always", 3}};
constexpr EnumTypeInfo WrapType{u"Wrap", WrapMembers};

// One converted value as text: "-" for no value, else the value.
std::string Show(const std::any& value) {
    // An empty any stands for no value, which differs from a fallback such as false or 0.
    if (!value.has_value())
        return "-";
    // The pointer form of any_cast gives null on a mismatch instead of throwing, and it matches
    // the exact stored type. The order of these tests therefore does not matter, and a type
    // missing from the chain shows as a question mark.
    if (auto* b = std::any_cast<bool>(&value))
        return *b ? "true" : "false";
    if (auto* i = std::any_cast<int32_t>(&value))
        return std::to_string(*i);
    // The type name goes in front so that member 2 reads Wrap.2 and cannot pass for the plain int
    // 2.
    if (auto* e = std::any_cast<EnumValue>(&value))
        return Utf16ToUtf8(e->Type->Name) + "." + std::to_string(e->Value);
    // The quotes keep an empty string apart from no value and make leftover blanks visible.
    if (auto* s = std::any_cast<std::u16string>(&value))
        return "'" + Utf16ToUtf8(*s) + "'";
    if (auto* list = std::any_cast<std::vector<std::u16string>>(&value)) {
        std::string out = "[";
        for (const auto& item : *list)
            out += (out.size() > 1 ? "," : "") + Utf16ToUtf8(item);
        return out + "]";
    }
    return "?";
}

// The text is only a view, so a row must point at characters that outlive it, as the string
// literals below do.
struct Row {
    Type type;
    std::u16string_view text;
    std::string expected;
};

const std::vector<Row>& Rows() {
    // Built on the first call and shared afterwards, so an index means the same row in each pass.
    // Unreadable text gives false or 0 for the plain kinds but no value for the optional ones:
    // 12abc is 0 as Int and a dash as NullableInt. The row with trailing NULs passes its length, 4
    // letters + 2 NULs = 6, because a view made from the bare literal would stop at the first NUL.
    // One past the largest 32-bit int, 2147483648, gives 0 and does not wrap round.
    static const std::vector<Row> rows = {
        // bool: "true"/"false" in any case with blanks; the other words only exactly
        {Type::Of(Kind::Bool), u"True", "true"},
        {Type::Of(Kind::Bool), u"  FALSE  ", "false"},
        {Type::Of(Kind::Bool), u" true\t", "true"},
        {Type::Of(Kind::Bool), u"1", "true"},
        {Type::Of(Kind::Bool), u"on", "true"},
        {Type::Of(Kind::Bool), u"enable", "true"},
        {Type::Of(Kind::Bool), u"yes", "true"},
        {Type::Of(Kind::Bool), u"Yes", "false"},
        {Type::Of(Kind::Bool), u" yes", "false"},
        {Type::Of(Kind::Bool), u"ON", "false"},
        {Type::Of(Kind::Bool), u"01", "false"},
        {Type::Of(Kind::Bool), u"", "false"},
        {Type::Of(Kind::Bool), u"next_line", "false"},
        // optional bool
        {Type::Of(Kind::NullableBool), u"on", "-"},
        {Type::Of(Kind::NullableBool), u" FaLsE ", "false"},
        {Type::Of(Kind::NullableBool), std::u16string_view(u"true\0\0", 6), "true"},
        {Type::Of(Kind::NullableBool), u"", "-"},
        // int: ASCII decimal with an optional sign, blanks around
        {Type::Of(Kind::Int), u" -12 ", "-12"},
        {Type::Of(Kind::Int), u"12abc", "0"},
        {Type::Of(Kind::Int), u"+7", "7"},
        {Type::Of(Kind::Int), u"\u00a042\u3000", "42"},
        {Type::Of(Kind::Int), u"0000000000000000000000012", "12"},
        {Type::Of(Kind::Int), u"2147483647", "2147483647"},
        {Type::Of(Kind::Int), u"-2147483648", "-2147483648"},
        {Type::Of(Kind::Int), u"2147483648", "0"},
        {Type::Of(Kind::Int), u"1.000", "0"}, // no group or decimal separators, in any locale
        {Type::Of(Kind::Int), u"1,5", "0"},
        {Type::Of(Kind::Int), u"- 1", "0"},
        {Type::Of(Kind::Int), u"\u0661\u0662", "0"}, // only ASCII digits
        {Type::Of(Kind::Int), u"", "0"},
        {Type::Of(Kind::Int), u"-", "0"},
        // optional int
        {Type::Of(Kind::NullableInt), u" -12 ", "-12"},
        {Type::Of(Kind::NullableInt), u"12abc", "-"},
        {Type::Of(Kind::NullableInt), u"", "-"},
        {Type::Of(Kind::NullableInt), u"0", "0"},
        // enumeration: member names ignoring case, blanks around
        {Type::OfEnum(WrapType), u"onEVERYitem", "Wrap.2"},
        {Type::OfEnum(WrapType), u" Always ", "Wrap.3"},
        {Type::OfEnum(WrapType), u"on_every_item", "-"},
        {Type::OfEnum(WrapType), u"2", "-"},
        {Type::OfEnum(WrapType), u"", "-"},
        // texts
        {Type::Of(Kind::String), u"  a b \r\n", "'a b'"},
        {Type::Of(Kind::String), u"", "''"},
        {Type::Of(Kind::StringArray), u"a\n\nb \n", "[a,b ]"},
        {Type::Of(Kind::StringArray), u"", "[]"},
    };
    return rows;
}

// Keeps the order of Rows, so results[i] belongs to row i.
std::vector<std::string> ConvertAll() {
    std::vector<std::string> results;
    for (const Row& row : Rows())
        results.push_back(Show(ConvertersFactory::GetConverter(row.type)->ObjectFromString(row.text)));
    return results;
}

} // namespace

TEST(ConvertersFactory, ConvertsByValueType) {
    auto results = ConvertAll();
    // EXPECT and not ASSERT, so one wrong row does not hide the rows after it.
    for (size_t i = 0; i < Rows().size(); ++i)
        EXPECT_EQ(results[i], Rows()[i].expected) << "row " << i << ": '" << Utf16ToUtf8(Rows()[i].text) << "' kind "
                                                  << static_cast<int>(Rows()[i].type.Kind);
}

TEST(ConvertersFactory, SameResultsUnderAGermanLocale) {
    // Has to run before the locale object below is created, or both passes would see the same
    // locale.
    const auto before = ConvertAll();
    quorvale::testing::GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no de_DE.UTF-8 locale and localedef could not make one";
    EXPECT_EQ(ConvertAll(), before);
}

TEST(ConvertersFactory, TypedReadsAndUnsupportedTypes) {
    EXPECT_EQ(ConvertersFactory::IntConverter().FromString(u" -12 "), -12);
    // The same kind of text gives 0 from the plain int converter; the optional one can tell it
    // from a real 0.
    EXPECT_EQ(ConvertersFactory::NullableIntConverter().FromString(u"x"), std::nullopt);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ConvertersFactory::EnumConverter(WrapType).FromString(u"normal"), (EnumValue{&WrapType, 1}));
    EXPECT_THROW(ConvertersFactory::GetConverter(Type::Of(Kind::Other)), quorvale::NotSupportedException);
    // An enumeration kind without its member table has no converter either.
    EXPECT_THROW(ConvertersFactory::GetConverter(Type::Of(Kind::Enumeration)), quorvale::NotSupportedException);
}

TEST(ConvertersFactory, VersionConverterFailsOnMalformedText) {
    ConvertersFactory::VersionConverter converter;
    // Parts that the text leaves out are -1, not 0, so 8.4 and 8.4.0 stay distinct.
    EXPECT_EQ(converter.FromString(u" 8.4 "), (quorvale::text::Version{8, 4, -1, -1}));
    EXPECT_EQ(converter.FromString(u"1.2.3.4"), (quorvale::text::Version{1, 2, 3, 4}));
    // Two to four parts are accepted: 8 has too few and 1.2.3.4.5 too many.
    for (std::u16string_view bad : {u"", u"8", u"8.x", u"1.2.3.4.5", u"-1.0"})
        EXPECT_THROW(converter.FromString(bad), quorvale::FormatException) << Utf16ToUtf8(bad);
    auto boxed = ConvertersFactory::GetConverter(Type::Of(Kind::Version))->ObjectFromString(u"7.4.1");
    // This any_cast takes a value and throws if the box holds another type, so it checks the boxed
    // type as well.
    EXPECT_EQ(std::any_cast<quorvale::text::Version>(boxed), (quorvale::text::Version{7, 4, 1, -1}));
}

TEST(ConvertersFactory, UriConverterFailsOnRelativeOrEmptyText) {
    ConvertersFactory::UriConverter converter;
    EXPECT_EQ(converter.FromString(u" file:///a/b.php ").ToString(), u"file:///a/b.php");
    EXPECT_THROW(converter.FromString(u""), quorvale::FormatException);
    EXPECT_THROW(converter.FromString(u"a/b.php"), quorvale::FormatException);
    // A URI scheme must begin with a letter, so the leading digit makes this text invalid although
    // it contains a colon and slashes.
    EXPECT_THROW(converter.FromString(u"1http://x"), quorvale::FormatException);
}
