// The package books made by php-stubgen from Debian's WordPress and Composer
// sources read strictly, as every embedded book, and hold their main API.
#include "library/manual/ManualProvider.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvale::php::manual;

namespace {

template <class Entry>
bool Holds(const std::optional<std::vector<Entry>>& entries, std::u16string_view name) {
    return entries && std::any_of(entries->begin(), entries->end(),
                                  [&](const Entry& entry) { return entry.Name && *entry.Name == name; });
}

} // namespace

TEST(ProjectSerializerBooksTest, PackageBooksReadStrictlyAndHoldTheirApi) {
    const std::optional<model::Content> wordpress = ManualProvider::GetManual(u"wordpress");
    ASSERT_TRUE(wordpress);
    EXPECT_TRUE(Holds(wordpress->Functions, u"wp_insert_post"));
    EXPECT_TRUE(Holds(wordpress->Types, u"WP_Query"));
    EXPECT_GT(wordpress->Functions->size(), 3000u);

    const std::optional<model::Content> composer = ManualProvider::GetManual(u"composer");
    ASSERT_TRUE(composer);
    EXPECT_TRUE(Holds(composer->Types, u"Composer\\Autoload\\ClassLoader"));
    // Only declaration facts: no doc-comment texts and no file positions.
    for (const model::Type& type : *composer->Types) {
        EXPECT_FALSE(type.Summary || type.Uri) << std::string(type.Name->begin(), type.Name->end());
    }
}
