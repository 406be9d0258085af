#include "server/documents/PhpTextDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using quorvale::languageserver::protocol::TextDocumentContentChangeEvent;
using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::languageserver::PhpTextDocument;
using quorvale::php::languageserver::VersionStamp;
using quorvale::php::syntax::LanguageFeatures;

std::shared_ptr<PhpTextDocument> Open(std::u16string text) {
    return std::make_shared<PhpTextDocument>(nullptr, ClientUri(u"file:///w/a.php"), std::move(text),
                                             LanguageFeatures::PhpLevel82, VersionStamp::Now(1));
}

// Replaces the whole text (a destructive edit: never skipped as a retyped token).
void Edit(PhpTextDocument& document, int32_t version, std::u16string text) {
    TextDocumentContentChangeEvent change;
    change.Text = std::move(text);
    ASSERT_TRUE(document.ApplyChanges(version, std::span(&change, 1)));
}

std::u16string Good(int32_t i) {
    return u"<?php\n$a = " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u";\n";
}

std::u16string Broken(int32_t i) {
    return u"<?php\n$a = " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u" +;\n";
}

std::u16string CurrentText(const PhpTextDocument& document) {
    std::u16string text;
    EXPECT_TRUE(document.CurrentUnit()->TryGetSnapshot(text));
    return text;
}

// After the newest dirty text only two older ones are tried; a good text
// further back is no longer reached (the current tree stays instead, where
// every dirty text used to be parsed until one did), and the list ends empty
// in every case.
TEST(ParseDirtyTest, TriesTheNewestTextAndAtMostTwoOlderOnes) {
    struct Case {
        int32_t goodFromNewest; // the only edit that parses, counted from the newest (0); -1 for none
        bool parsed;
        int64_t parses;
    } cases[] = {
        {0, true, 1}, {1, true, 2}, {2, true, 3}, {3, false, 3}, {150, false, 3}, {-1, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goodFromNewest);
        auto document = Open(u"<?php\n$start = 1;\n");
        document->ParseDirty(u"test");
        ASSERT_NE(document->CurrentUnit(), nullptr);
        constexpr int32_t edits = 200;
        for (int32_t i = 0; i < edits; ++i)
            Edit(*document, i + 2, edits - 1 - i == c.goodFromNewest ? Good(i) : Broken(i));
        // Only the texts a parse may try are kept: not a copy of the file per edit.
        ASSERT_EQ(document->DirtySnapshots().size(), PhpTextDocument::MaxOlderDirtyParses + 1);

        const int64_t before = document->ParsedTexts();
        EXPECT_EQ(document->ParseDirty(u"test"), c.parsed);
        EXPECT_EQ(document->ParsedTexts() - before, c.parses);
        EXPECT_TRUE(document->DirtySnapshots().empty());
        if (c.parsed)
            EXPECT_EQ(CurrentText(*document), Good(edits - 1 - c.goodFromNewest));
        else
            EXPECT_EQ(CurrentText(*document), u"<?php\n$start = 1;\n"); // the current tree stays
        // Nothing is left to parse: a second call parses nothing.
        EXPECT_FALSE(document->ParseDirty(u"test"));
        EXPECT_EQ(document->ParsedTexts() - before, c.parses);
    }
}

// Without a tree the content is parsed as a last resort, but not a second
// time when it was the newest dirty text and failed just now.
TEST(ParseDirtyTest, ADocumentWithoutATreeParsesItsBrokenContentOnce) {
    auto document = Open(Broken(0));
    for (int32_t i = 1; i <= 5; ++i)
        Edit(*document, i + 1, Broken(i));
    EXPECT_FALSE(document->ParseDirty(u"test"));
    EXPECT_EQ(document->ParsedTexts(), 3);
    ASSERT_NE(document->CurrentUnit(), nullptr);
    ASSERT_NE(document->CurrentUnit()->Ast(), nullptr); // the stand-in empty tree
    EXPECT_TRUE(document->CurrentUnit()->Ast()->Statements().empty());
    EXPECT_TRUE(document->HasParseErrors());
    EXPECT_TRUE(document->DirtySnapshots().empty());
}

} // namespace
