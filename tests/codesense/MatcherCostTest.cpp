// The matcher's cost stays linear in what it reads, whatever the nesting:
// every (symbol, token index) is evaluated at most once per recognition and
// symbols nest at most 256 deep.
#include "CaretFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quorvale::php::codesense::parser {
namespace {

using testing::Caret;

struct Row {
    const char* name;
    std::u16string snippet;
    const char* symbol;
};

std::u16string Repeat(std::u16string_view piece, int count) {
    std::u16string text;
    text.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::u16string Numbered(std::u16string_view prefix, int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += prefix;
        for (char c : std::to_string(i))
            text.push_back(static_cast<char16_t>(c));
        text += u", ";
    }
    return text;
}

TEST(MatcherCostTest, DeepAndLongInputCostsWorkLinearInWhatItReads) {
    const Row rows[] = {
        {"100,000 index brackets", u"<?php $a" + Repeat(u"[0]", 100000) + u"->$0", "isMemberOf"},
        {"parentheses 2,000 deep with '='", u"<?php " + Repeat(u"($a = ", 2000) + u"$b" + Repeat(u")", 2000) + u"->$0",
         "isMemberOf"},
        {"parenthesised conditionals 2,000 deep",
         u"<?php " + Repeat(u"($c ? $d : ", 2000) + u"$e" + Repeat(u")", 2000) + u"->$0", "isMemberOf"},
        {"use list of 50,000 names", u"<?php class C { use " + Numbered(u"A", 50000) + u"$0", "TraitUse"},
        {"closure use of 10,000 variables", u"<?php $f = function () use (" + Numbered(u"$v", 10000) + u"$0",
         "VariableList"},
    };
    for (const Row& row : rows) {
        Caret caret(row.snippet);
        caret.Buffer().AllTokens(); // lexing is not the matcher's cost
        const int32_t tokens = caret.Buffer().Count();
        caret.Run(row.symbol);
        // The work is counted, not timed, so a busy machine cannot fail it:
        // each symbol at each place is evaluated once, and the nesting cap
        // keeps the walk to a few hundred places whatever the text's length.
        // A matcher that forgets its failures evaluates millions of times on
        // the parenthesised rows; one that rescans from each place reads
        // tokens quadratically on the list rows.
        const int64_t evaluations = caret.LastParser().Evaluations();
        const int64_t reads = caret.LastParser().TokenReads();
        std::printf("%s: %lld evaluations, %lld token reads over %d tokens\n", row.name,
                    static_cast<long long>(evaluations), static_cast<long long>(reads), tokens);
        EXPECT_LT(evaluations, 50000) << row.name << " over " << tokens << " tokens";
        EXPECT_LT(reads, 250000) << row.name << " over " << tokens << " tokens";
    }
}

TEST(MatcherCostTest, NestingBelowTheCapStillMatches) {
    // 60 levels of "[0]" and of parentheses are well inside the cap.
    Caret items(u"<?php $a" + Repeat(u"[0]", 60) + u"->$0");
    EXPECT_TRUE(items.Run("isMemberOf").Matched);
    Caret parentheses(u"<?php " + Repeat(u"(", 60) + u"$b" + Repeat(u")", 60) + u"->$0");
    EXPECT_TRUE(parentheses.Run("isMemberOf").Matched);
    // Beyond the cap the symbol does not match.
    Caret deep(u"<?php $a" + Repeat(u"[0]", 400) + u"->$0");
    EXPECT_FALSE(deep.Run("isMemberOf").Matched);
}

} // namespace
} // namespace quorvale::php::codesense::parser
