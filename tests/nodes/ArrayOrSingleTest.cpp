#include "nodes/ArrayOrSingle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using php::kestrune::language::nodes::ArrayOrSingle;

namespace {

struct Item {
    std::string key;
    int id;
};

struct IgnoreCaseHash {
    std::size_t operator()(const std::string& s) const {
        std::string lower;
        for (char c : s)
            lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        return std::hash<std::string>()(lower);
    }
};
struct IgnoreCaseEqual {
    bool operator()(const std::string& a, const std::string& b) const {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    }
};

std::vector<int> Ids(const ArrayOrSingle<Item>& value) {
    std::vector<int> ids;
    for (const Item& item : value)
        ids.push_back(item.id);
    return ids;
}

TEST(ArrayOrSingleTest, ToMultiDictionaryGroupsInInputOrder) {
    const std::vector<Item> items = {{"a", 1}, {"b", 2}, {"a", 3}, {"a", 4}};
    const auto byKey =
        ArrayOrSingle<Item>::ToMultiDictionary(std::span<const Item>(items), [](const Item& item) { return item.key; });
    ASSERT_EQ(byKey.size(), 2u);
    EXPECT_TRUE(byKey.at("a").IsArray());
    EXPECT_EQ(Ids(byKey.at("a")), (std::vector<int>{1, 3, 4}));
    EXPECT_FALSE(byKey.at("b").IsArray());
    EXPECT_EQ(Ids(byKey.at("b")), (std::vector<int>{2}));
}

TEST(ArrayOrSingleTest, TheKeyComparerDecidesWhatIsOneKey) {
    const std::vector<Item> items = {{"Name", 1}, {"NAME", 2}, {"other", 3}};
    const auto byKey = ArrayOrSingle<Item>::ToMultiDictionary(
        std::span<const Item>(items), [](const Item& item) { return item.key; }, IgnoreCaseHash(), IgnoreCaseEqual());
    ASSERT_EQ(byKey.size(), 2u);
    EXPECT_EQ(Ids(byKey.at("name")), (std::vector<int>{1, 2}));
    EXPECT_TRUE(
        ArrayOrSingle<Item>::ToMultiDictionary(std::span<const Item>(), [](const Item& i) { return i.key; }).empty());
}

} // namespace
