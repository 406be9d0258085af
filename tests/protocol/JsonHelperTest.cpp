/*
 * Checks JsonHelper's write functions by comparing the exact text they produce. Written gives a
 * lambda a JsonWriter over a local string and returns what was written. For joined strings the
 * expected text comes from the writer's own string method, given the already joined text, so both
 * ways must agree to the byte.
 */
#include "protocol/JsonHelper.h"

#include <gtest/gtest.h>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;

namespace {

template <class F>
std::string Written(F&& write) {
    std::string out;
    JsonWriter writer(out);
    write(writer);
    return out;
}

TEST(JsonHelperTest, JoinedStringsAndEdits) {
    // The pairs cover empty parts, joined lengths of 127 and 128, and characters on both sides of
    // the join that are not ASCII or need escaping.
    for (const auto& [first, second] :
         std::vector<std::pair<std::u16string, std::u16string>>{{u"", u"b"},
                                                                {u"a", u""},
                                                                {u"", u""},
                                                                {std::u16string(100, u'x'), std::u16string(27, u'y')},
                                                                {std::u16string(100, u'x'), std::u16string(28, u'y')},
                                                                {u"\u00e9<", u"\"z"}}) {
        std::string expected = Written([&](JsonWriter& w) { w.WriteStringValue(first + second); });
        EXPECT_EQ(Written([&](JsonWriter& w) { JsonHelper::WriteStringValue(w, first, second); }), expected);
    }
    TextEdit edit(Range(Position(1, 2), Position(3, 4)), u"new");
    // The extra text goes behind the edit's own: "new" and "$0" give one string, "new$0".
    EXPECT_EQ(Written([&](JsonWriter& w) { JsonHelper::WriteJsonValue(w, edit, u"$0"); }),
              R"({"range":{"start":{"line":1,"character":2},"end":{"line":3,"character":4}},"newText":"new$0"})");
    std::vector<int32_t> numbers{1, -2};
    EXPECT_EQ(Written([&](JsonWriter& w) { JsonHelper::WriteJsonValue(w, &numbers); }), "[1,-2]");
    EXPECT_EQ(Written([&](JsonWriter& w) { JsonHelper::WriteJsonValue(w, nullptr); }), "null");
}

} // namespace
