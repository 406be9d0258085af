/*
 * Builds documents from short PHP and Blade texts, asks FoldingRangeProvider for their folding
 * ranges and compares them, order included, with the expected ones. FoldsOf does the conversion,
 * copying each range into a Fold, a plain value that gtest can compare and print. A table covers
 * the single kinds of fold, further tests cover the limits on nesting and on scanned lines and the
 * mix of Blade and PHP, and the last one calls FoldingHelper directly.
 */
#include "server/documents/PhpTextDocument.h"
#include "server/folding/FoldingHelper.h"
#include "server/folding/FoldingRangeProvider.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::languageserver::FoldingHelper;
using quorvale::php::languageserver::FoldingRangeProvider;
using quorvale::php::languageserver::PhpTextDocument;
using quorvale::php::languageserver::VersionStamp;
using quorvale::php::languageserver::protocol::FoldingRange;
using quorvale::php::syntax::LanguageFeatures;

// The end character of Blade folds. It lies beyond any real column, so such a fold reaches to the
// end of its last line.
constexpr int32_t Max = std::numeric_limits<int32_t>::max();

// Lines and characters count from 0. `kind` is empty where the range carries none.
struct Fold {
    int32_t startLine, startCharacter, endLine, endCharacter;
    std::u16string kind;
    friend bool operator==(const Fold&, const Fold&) = default;
};

// Lets gtest print a readable fold when a check fails. The kind is narrowed one character at a
// time, which suits ASCII names like "comment".
std::ostream& operator<<(std::ostream& out, const Fold& f) {
    return out << "(" << f.startLine << "," << f.startCharacter << ")-(" << f.endLine << "," << f.endCharacter << ") "
               << std::string(f.kind.begin(), f.kind.end());
}

// The URI matters: a name ending in .blade.php has the text treated as a template, while the
// default is plain PHP.
std::vector<Fold> FoldsOf(std::u16string text, std::u16string uri = u"file:///w/a.php") {
    auto document = std::make_shared<PhpTextDocument>(nullptr, ClientUri(uri), std::move(text),
                                                      LanguageFeatures::PhpLevel82, VersionStamp::Now(1));
    std::vector<Fold> folds;
    for (const FoldingRange& r : FoldingRangeProvider::GetFoldingRanges(*document))
        folds.push_back(Fold{r.startLine, r.startCharacter, r.endLine, r.endCharacter, r.kind.value_or(u"")});
    return folds;
}

TEST(FoldingTest, TokenAndTreeFolds) {
    struct Case {
        const char* name;
        std::u16string text;
        // Ends differ by kind. Bracket folds stop at character 0 of the line before the closer, a
        // region at the end of the line before its end marker (`$a = 1;` gives 7), and a comment
        // fold on the comment's own last line.
        std::vector<Fold> folds;
    } cases[] = {
        {"a body opened on the line after its header folds from the header's end",
         u"<?php\nfunction f()\n{\n    return 1;\n}\n",
         {{1, 12, 3, 0, u""}}},
        {"class and method",
         u"<?php\nclass A {\n    function f() {\n        return 1;\n    }\n}\n",
         {{2, 16, 3, 0, u""}, {1, 7, 4, 0, u""}}},
        {"one-line and two-line blocks do not fold", u"<?php\nif ($a) { $b; }\nif ($a) {\n}\n", {}},
        {"three lines fold", u"<?php\nif ($a) {\n    $b;\n}\n", {{1, 7, 2, 0, u""}}},
        {"an array literal with the keyword folds", u"<?php\n$a = array(\n    1,\n    2,\n);\n", {{1, 11, 3, 0, u""}}},
        {"a short array folds after what precedes it", u"<?php\n$a = [\n    1,\n    2,\n];\n", {{1, 4, 3, 0, u""}}},
        {"call parentheses never fold", u"<?php\nf(\n    1,\n    2\n);\n", {}},
        {"an if in colon syntax folds", u"<?php\nif ($a):\n    echo 1;\nendif;\n", {{1, 8, 2, 0, u""}}},
        {"a foreach in colon syntax folds",
         u"<?php\nforeach ($a as $b):\n    echo 1;\nendforeach;\n",
         {{1, 19, 2, 0, u""}}},
        {"a declare block in colon syntax does not", u"<?php\ndeclare(ticks=1):\n    echo 1;\nenddeclare;\n", {}},
        {"three line comments fold", u"<?php\n// a\n// b\n// c\n$x = 1;\n", {{1, 0, 3, 5, u"comment"}}},
        {"two do not", u"<?php\n// a\n// b\n$x = 1;\n", {}},
        {"hash lines open no run", u"<?php\n# a\n# b\n# c\n$x = 1;\n", {}},
        {"a hash line inside a run neither ends nor extends it",
         u"<?php\n// a\n# b\n// c\n$y;\n// d\n# e\n$z;\n",
         {{1, 0, 3, 5, u"comment"}}},
        {"a block comment over three lines", u"<?php\n/*\n * a\n */\n$x = 1;\n", {{1, 0, 3, 3, u"comment"}}},
        {"regions: the inner marker is a comment, the first end closes the outer",
         u"<?php\n#region Outer\n#region Inner\n$a = 1;\n#endregion\n#endregion\n",
         {{1, 0, 3, 7, u"region"}}},
        {"a blank after the marker makes no region", u"<?php\n# region A\n$a = 1;\n$b = 2;\n# endregion\n", {}},
        {"a region of line comments", u"<?php\n//region A\n$a = 1;\n$b = 2;\n//endregion\n", {{1, 0, 3, 7, u"region"}}},
        {"a heredoc", u"<?php\n$a = <<<EOT\n  text\n  more\n  EOT;\n", {{1, 8, 4, 5, u""}}},
        {"two use statements fold as imports, not those after a class",
         u"<?php\nuse A\\B;\nuse C\\D;\nclass X {}\nuse E\\F;\n",
         {{1, 0, 2, 8, u"imports"}}},
        {"imports inside a namespace",
         u"<?php\nnamespace N;\n\nuse A\\B;\nuse C\\D;\n\nfunction f() {}\n",
         {{3, 0, 4, 8, u"imports"}}},
        {"unbalanced closers do not throw", u"<?php\n}\n)\n]\nendif;\n", {}},
    };
    // The whole lists are compared, so an extra fold or a changed order fails too.
    for (const Case& c : cases)
        EXPECT_EQ(FoldsOf(c.text), c.folds) << c.name;
}

TEST(FoldingTest, NestingDeeperThanSixteenDoesNotFold) {
    std::u16string text = u"<?php\n$a =\n";
    // Two levels more than can fold. Each bracket has its own line and even the innermost pair
    // encloses the line with `1`, so every level is three lines or longer, and depth alone keeps
    // two of them from folding.
    constexpr int depth = 18;
    for (int i = 0; i < depth; ++i)
        text += u"[\n";
    text += u"1\n";
    for (int i = 0; i < depth; ++i)
        text += u"]\n";
    text += u";\n";
    auto folds = FoldsOf(text);
    EXPECT_EQ(folds.size(), 16u);
    // The outermost levels fold, the innermost two do not.
    for (const Fold& fold : folds)
        EXPECT_LT(fold.startLine, 2 + 16) << fold;
}

TEST(FoldingTest, ScanStopsAtLine16000) {
    std::u16string text = u"<?php\nfunction a() {\n    return 1;\n}\n";
    while (text.size() < 16100u * 2)
        text += u"\n";
    text += u"function b() {\n    return 1;\n}\n";
    auto folds = FoldsOf(text);
    // Both functions have the same shape, so a single fold means that the second was not scanned.
    ASSERT_EQ(folds.size(), 1u);
    EXPECT_EQ(folds[0].startLine, 1);
}

TEST(FoldingTest, BladeBlocksComeFirstThenThePhpOfTheTemplate) {
    std::u16string text = u"@if ($a)\n  <p>x</p>\n@endif\n@php\n  $b = array(\n    1,\n    2,\n  );\n@endphp\n";
    auto folds = FoldsOf(text, u"file:///w/v/page.blade.php");
    ASSERT_FALSE(folds.empty());
    EXPECT_EQ(folds[0], (Fold{0, 0, 1, Max, u""}));
    EXPECT_EQ(folds[1], (Fold{3, 0, 7, Max, u""}));
    // The array of the "@php" block folds in the template's coordinates.
    bool arrayFold = false;
    for (const Fold& fold : folds)
        arrayFold |= fold == Fold{4, 13, 6, 0, u""};
    EXPECT_TRUE(arrayFold);
}

TEST(FoldingTest, HelpersOnTheirOwn) {
    quorvale::php::codesense::parser::TokenInfo token;
    // Covers the whole of each 12-character text below; the padding at their ends is there to keep
    // that length.
    token.Span = quorvale::php::syntax::Span(0, 12);
    EXPECT_TRUE(FoldingHelper::HasPrefix(u"#region  a  ", token, u"region"));
    EXPECT_TRUE(FoldingHelper::HasPrefix(u"//region\ta\n ", token, u"region"));
    // The name must follow the comment marker directly and in the same case, so the blank here and
    // the capital on the next line both fail.
    EXPECT_FALSE(FoldingHelper::HasPrefix(u"// region a ", token, u"region"));
    EXPECT_FALSE(FoldingHelper::HasPrefix(u"#Region a   ", token, u"region"));
    EXPECT_FALSE(FoldingHelper::HasPrefix(u"#region", token, u"region")); // the token ends past the text

    using quorvale::php::syntax::Tokens;
    EXPECT_EQ(FoldingHelper::GetClosing(Tokens::T_SWITCH), Tokens::T_ENDSWITCH);
    // No closing token is known for declare, in line with the table's case where its colon block
    // does not fold.
    EXPECT_EQ(FoldingHelper::GetClosing(Tokens::T_DECLARE), Tokens::END);

    auto snapshot = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, u"<?php\n", 1);
    quorvale::php::codesense::parser::TokensBuffer buffer(snapshot, LanguageFeatures::PhpLevel82);
    // The buffer is a real one, so the exception can be put down to a null argument.
    EXPECT_THROW(FoldingHelper::CollectFoldingRanges(nullptr, buffer, nullptr), quorvale::ArgumentNullException);
}

} // namespace
