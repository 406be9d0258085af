/*
 * Pins the contents of the Blade keyword catalogue: its size, order, conditional flags, snippets
 * and summaries. Single keywords are looked up by exact name, and loops over the whole catalogue
 * count the entries with a snippet or a summary, so a changed entry may need new totals here.
 */
#include "blade/keywords/KnownBladeKeywords.h"
#include "BladeTestSupport.h"
#include "blade/keywords/BladeKeywords.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvale::php::blade::keywords {
namespace {

using blade::testing::N;

// Returns the address of the matching entry, or null for an unknown name. Tests that dereference
// the result at once depend on the keyword being in the catalogue.
const BladeKeywordMeta* Find(std::u16string_view name) {
    for (const auto& keyword : KnownBladeKeywords::All())
        if (keyword.Name == name)
            return &keyword;
    return nullptr;
}

TEST(KnownBladeKeywordsTest, CatalogueShape) {
    auto all = KnownBladeKeywords::All();
    // Must stop the test on a wrong size, because all[66] needs at least 67 entries.
    ASSERT_EQ(all.size(), 67u);
    EXPECT_EQ(N(all[0].Name), "section");
    EXPECT_EQ(N(all[66].Name), "enderror");
    std::set<std::string> conditional;
    for (const auto& keyword : all) {
        if (keyword.IsConditional)
            conditional.insert(N(keyword.Name));
        EXPECT_TRUE(keyword.Link.empty());
    }
    EXPECT_EQ(conditional, (std::set<std::string>{"if", "auth", "guest", "session", "error"}));
    EXPECT_NE(Find(u"php"), nullptr);
    EXPECT_NE(Find(u"endphp"), nullptr);
    // The projection table does know "@production", so the two lists do not have to agree.
    EXPECT_EQ(Find(u"production"), nullptr);
}

TEST(KnownBladeKeywordsTest, Snippets) {
    EXPECT_EQ(Find(u"for")->SelectionSnippet, u"@for ($1;$2;$3)\n$TM_SELECTED_TEXT\n@endfor");
    EXPECT_EQ(Find(u"section")->Snippet, u"@section($1)\n$0\n@endsection");
    EXPECT_EQ(Find(u"use")->Snippet, u"@use('$0')");
    EXPECT_TRUE(Find(u"use")->SelectionSnippet.empty());
    EXPECT_TRUE(Find(u"else")->Snippet.empty());
    int withSnippet = 0;
    for (const auto& keyword : KnownBladeKeywords::All())
        withSnippet += keyword.Snippet.empty() ? 0 : 1;
    EXPECT_EQ(withSnippet, 12);
}

TEST(KnownBladeKeywordsTest, Summaries) {
    EXPECT_EQ(Find(u"if")->Summary(), std::u16string_view(u"Evaluates a template based on a condition."));
    EXPECT_EQ(Find(u"use")->Summary(), std::nullopt);
    EXPECT_EQ(Find(u"js")->Summary(), std::nullopt);
    // No translations are shipped: every culture reads the neutral text.
    EXPECT_EQ(BladeKeywords::GetString(u"endfor", u"de-DE"), std::u16string_view(u"Ends a for"));
    EXPECT_EQ(BladeKeywords::GetString(u"nothing", u"es"), std::nullopt);
    int withSummary = 0;
    for (const auto& keyword : KnownBladeKeywords::All())
        withSummary += keyword.Summary() ? 1 : 0;
    // With 67 entries, this leaves 12 without a summary, "use" and "js" among them.
    EXPECT_EQ(withSummary, 55);
}

} // namespace
} // namespace quorvale::php::blade::keywords
