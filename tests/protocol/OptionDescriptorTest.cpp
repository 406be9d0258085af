#include "protocol/OptionDescriptor.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::languageserver;
using quorvale::languageserver::jsonrpc::RawJson;

namespace {

RawJson Json(const char* text) {
    return *RawJson::Parse(text);
}

TEST(OptionDescriptorTest, ConversionsByJsonKind) {
    struct Row {
        const char* json;
        bool boolean; // default true
        std::optional<bool> threeState;
        std::optional<std::u16string> text;
    };
    for (const Row& row : std::vector<Row>{
             {"true", true, true, std::nullopt},
             {"false", false, false, std::nullopt},
             {"5", true, std::nullopt, std::nullopt},
             {"\"true\"", true, std::nullopt, u"true"},
             {"null", true, std::nullopt, std::nullopt},
             {"{\"a\":1}", true, std::nullopt, std::nullopt},
             {"[1]", true, std::nullopt, std::nullopt},
         }) {
        bool boolean = false;
        std::optional<bool> threeState = false;
        std::optional<std::u16string> text = u"unset";
        RawJson raw;
        OptionDescriptor::CreateBoolean(u"b", true, [&](bool v) { boolean = v; }).Handler(u"b", Json(row.json));
        OptionDescriptor::CreateThreeState(u"t", [&](std::optional<bool> v) {
            threeState = v;
        }).Handler(u"t", Json(row.json));
        OptionDescriptor::CreateText(u"s", [&](std::optional<std::u16string> v) {
            text = v;
        }).Handler(u"s", Json(row.json));
        OptionDescriptor::CreateRaw(u"r", [&](const RawJson& v) { raw = v; }).Handler(u"r", Json(row.json));
        EXPECT_EQ(boolean, row.boolean) << row.json;
        EXPECT_EQ(threeState, row.threeState) << row.json;
        EXPECT_EQ(text, row.text) << row.json;
        EXPECT_EQ(raw.Text(), row.json);
    }
}

TEST(OptionDescriptorTest, IntegerOption) {
    for (const auto& [json, value] : std::vector<std::pair<const char*, std::optional<int32_t>>>{
             {"\"12\"", 12},
             {"\" -3 \"", -3},
             {"7", 7},
             {"-2147483648", INT32_MIN},
             {"true", 1},
             {"\"keep\"", -1},
             {"\"Keep\"", std::nullopt},
             {"\"1.5\"", std::nullopt},
             {"\"99999999999\"", std::nullopt},
             {"null", std::nullopt},
             {"{}", std::nullopt},
         }) {
        std::optional<int32_t> got = 99;
        OptionDescriptor::CreateInt32(u"n", [&](std::optional<int32_t> v) { got = v; }).Handler(u"n", Json(json));
        EXPECT_EQ(got, value) << json;
    }
    auto option = OptionDescriptor::CreateInt32(u"n", [](std::optional<int32_t>) {});
    for (const char* json : {"1.5", "1e3", "2147483648"})
        EXPECT_THROW(option.Handler(u"n", Json(json)), quorvale::FormatException) << json;
    EXPECT_THROW(OptionDescriptor(u"x", OptionHandler()), quorvale::ArgumentNullException);
}

} // namespace
