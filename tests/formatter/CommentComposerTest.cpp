// Block and doc comments re-indented to follow their new column.
#include "formatter/CommentComposer.h"
#include "FormatterTestSupport.h"
#include "formatter/PhpComposerBuilder.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/SettingValue.h"

#include <gtest/gtest.h>

namespace quorvale::testing::formatter {
namespace {

using namespace php::formatter;

struct Case {
    const char* Name;
    std::u16string Code;
    /// The white space the comment now follows on its output line.
    std::u16string Before;
    // Chooses between spaces and tabs for the rebuilt lines; the tab size is 4 in every case.
    bool InsertSpaces;
    std::u16string Expected;
};

/// Feeds the white space and the document's first comment to the composer
/// alone and returns the comment as it leaves.
std::u16string Rebuild(const Case& c) {
    // The context, the builder and the composer are handed plain pointers to the objects declared
    // before them, so this order matters: locals are destroyed in reverse, and each outlives its
    // users.
    Document document(c.Code);
    auto s = std::make_shared<settings::FormatSettings>();
    s->SetSettingValue(settings::KnownSettings::InsertSpaces, settings::ToSettingValue<bool>(c.InsertSpaces));
    s->SetSettingValue(settings::KnownSettings::TabSize, settings::ToSettingValue<int32_t>(4));
    visitor::TreeContext context(document.Root());
    PhpComposerBuilder builder(s.get(), document.Buffer.get(), &context);
    RecordingComposer sink;
    CommentComposer composer(&context, &sink, &builder, builder.TabSize(), builder.SourceText(), &builder.Texts());
    std::size_t at = c.Code.find(u"/*");
    std::size_t end = c.Code.find(u"*/", at) + 2;
    // The line break comes first, so that Before is all that stands in front of the comment on its
    // output line. Both white-space tokens are made up here and have no place in the source, hence
    // the invalid spans. The comment keeps its real span, since its text starts at the slash and
    // does not tell its old column.
    composer.ConsumeToken(Tokens::T_WHITESPACE, u"\n", Span::Invalid());
    composer.ConsumeToken(Tokens::T_WHITESPACE, c.Before, Span::Invalid());
    Tokens code = c.Code.compare(at, 3, u"/**") == 0 ? Tokens::T_DOC_COMMENT : Tokens::T_COMMENT;
    composer.ConsumeToken(code, std::u16string_view(c.Code).substr(at, end - at),
                          Span(static_cast<int32_t>(at), static_cast<int32_t>(end - at)));
    return sink.Tokens.back().Text;
}

// Continuation lines shift by as much as the comment does. In the third case it moves from column
// 8 to 4, so a goes from 10 to 6, b from 6 to 2, and c from 2 to 0, where it stops. With tabs,
// column 5 is written as one tab and one space.
TEST(CommentComposerTest, ContinuationLinesFollowTheComment) {
    const Case cases[] = {
        {"stars from column 8 to 4", u"<?php\n        /**\n         * a\n         */\nf();\n", u"    ", true,
         u"/**\n     * a\n     */"},
        {"stars stay where they are", u"<?php\n    /*\n     * a\n     */\nf();\n", u"    ", true,
         u"/*\n     * a\n     */"},
        {"star-less lines move left, never below zero", u"<?php\n        /*\n          a\n      b\n  c\n*/\nf();\n",
         u"    ", true, u"/*\n      a\n  b\nc\n*/"},
        {"star-less lines move right", u"<?php\n/*\n  a\n*/\nf();\n", u"    ", true, u"/*\n      a\n    */"},
        {"a tab in the source counts as TabSize", u"<?php\n\t/*\n\t  a\n\t*/\nf();\n", u"    ", true,
         u"/*\n      a\n    */"},
        {"tabs where spaces are off", u"<?php\n        /**\n         * a\n         */\nf();\n", u"\t", false,
         u"/**\n\t * a\n\t */"},
        {"blank lines inside lose their blanks", u"<?php\n    /*\n     * a\n    \n     */\nf();\n", u"    ", true,
         u"/*\n     * a\n\n     */"},
        {"a one-line comment is unchanged", u"<?php\n        /* a */\nf();\n", u"  ", true, u"/* a */"},
    };
    // Both sides are converted to UTF-8 so that a failure prints readable text.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(Rebuild(c)), Utf8(c.Expected)) << c.Name;
}

} // namespace
} // namespace quorvale::testing::formatter
