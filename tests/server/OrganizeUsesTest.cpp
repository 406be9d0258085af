// "quorvale:organizeUses" through the server: the use block of the document
// the commands were offered for is sorted or cleaned, and a command from an
// older offer, or for a text parsed anew since, edits nothing.
#include "ServerFixture.h"

#include "server/commands/OrganizeUses.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::languageserver::testing {
namespace {

constexpr const char* Uri = "file:///test/uses.php";
constexpr const char* OtherUri = "file:///test/other.php";
const std::string Code = "<?php\nuse B\\Y;\nuse C\\Z;\nuse A\\X;\n\nnew X();\nnew Y();\n";
// The warning as written in JSON (the quotes around the name are escaped).
const std::string Unexpected = "quorvale:organizeUses\\u0027 failed. It has been called in an unexpected order.";

std::shared_ptr<OrganizeUses> Handler(ServerFixture& s) {
    auto handler = std::dynamic_pointer_cast<OrganizeUses>(s.server.Commands().Shared(u"quorvale:organizeUses"));
    EXPECT_NE(handler, nullptr);
    return handler;
}

std::vector<::quorvale::languageserver::protocol::Command> Offer(ServerFixture& s, const std::string& uri,
                                                                 int32_t offset) {
    auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(uri));
    EXPECT_NE(document, nullptr);
    if (!document)
        return {};
    document->ParseDirty(u"test");
    return Handler(s)->Create(document->CurrentUnit(), text::Utf8ToUtf16(uri), true, true, true, offset);
}

void Execute(ServerFixture& s, int id, const std::string& arguments) {
    s.Send(R"({"id":)" + std::to_string(id) +
           R"(,"method":"workspace/executeCommand","params":{"command":"quorvale:organizeUses","arguments":)" +
           arguments + "}}");
}

std::string Arguments(const std::string& action, int32_t offset, const std::string& uri) {
    return R"([")" + action + R"(",")" + std::to_string(offset) + R"(",")" + uri + R"("])";
}

const int32_t BlockEnd = static_cast<int32_t>(Code.find("\n\nnew"));

TEST(OrganizeUsesTest, OffersThreeCommandsThatCarryTheDocument) {
    ServerFixture s;
    s.Initialize();
    s.Open(Uri, Code);
    auto commands = Offer(s, Uri, BlockEnd);
    ASSERT_EQ(commands.size(), 3u);
    const std::pair<std::u16string, std::u16string> expected[] = {
        {u"Remove Unused Uses and Sort", u"SortAndRemoveUnusedUses"},
        {u"Remove Unused Uses", u"RemoveUnusedUses"},
        {u"Sort Uses", u"SortUses"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(commands[i].title, expected[i].first);
        EXPECT_EQ(commands[i].command, u"quorvale:organizeUses");
        ASSERT_TRUE(commands[i].arguments);
        const std::vector<std::optional<std::u16string>> arguments{
            expected[i].second, text::Utf8ToUtf16(std::to_string(BlockEnd)), text::Utf8ToUtf16(Uri)};
        EXPECT_EQ(*commands[i].arguments, arguments);
    }
    auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(Uri));
    EXPECT_TRUE(Handler(s)->Create(document->CurrentUnit(), text::Utf8ToUtf16(Uri), false, false, false, 0).empty());
}

TEST(OrganizeUsesTest, SortsAndRemovesTheBlock) {
    struct Row {
        const char* Action;
        const char* Label;
        const char* NewText;
    };
    const Row rows[] = {
        {"SortUses", "Sort Uses", R"("newText":"use A\\X;\nuse B\\Y;\nuse C\\Z;")"},
        {"RemoveUnusedUses", "Remove Unused Uses", R"("newText":"use B\\Y;\nuse A\\X;")"},
        {"SortAndRemoveUnusedUses", "Remove and Sort Uses", R"("newText":"use A\\X;\nuse B\\Y;")"},
    };
    for (const Row& row : rows) {
        ServerFixture s;
        s.Initialize();
        s.Open(Uri, Code);
        Offer(s, Uri, BlockEnd);
        s.Take();
        Execute(s, 5, Arguments(row.Action, BlockEnd, Uri));
        const auto sent = s.Take("workspace/applyEdit");
        ASSERT_EQ(sent.size(), 1u) << row.Action;
        EXPECT_NE(sent[0].find(std::string(R"("label":")") + row.Label + "\""), std::string::npos) << sent[0];
        EXPECT_NE(sent[0].find(R"("range":{"start":{"line":1,"character":0},"end":{"line":3,"character":8}})"),
                  std::string::npos)
            << sent[0];
        EXPECT_NE(sent[0].find(row.NewText), std::string::npos) << sent[0];
        EXPECT_NE(sent[0].find(Uri), std::string::npos) << sent[0];
        // The offer is spent: running it again does nothing.
        Execute(s, 6, Arguments(row.Action, BlockEnd, Uri));
        const auto again = s.Take();
        for (const std::string& body : again) {
            EXPECT_EQ(body.find("workspace/applyEdit"), std::string::npos) << body;
            EXPECT_EQ(body.find("unexpected order"), std::string::npos) << body;
        }
    }
}

TEST(OrganizeUsesTest, RefusesAForeignOrStaleOffer) {
    ServerFixture s;
    s.Initialize();
    s.Open(Uri, Code);
    s.Open(OtherUri, "<?php\nuse Q\\P;\nuse A\\B;\n\nnew P();\n");
    // The first document's commands, then an offer in the second one: a
    // command from the first list must not edit either document.
    Offer(s, Uri, BlockEnd);
    Offer(s, OtherUri, 23);
    s.Take();
    Execute(s, 7, Arguments("SortUses", BlockEnd, Uri));
    auto bodies = s.Take();
    bool warned = false;
    for (const std::string& body : bodies) {
        EXPECT_EQ(body.find("workspace/applyEdit"), std::string::npos) << body;
        if (body.find(Unexpected) != std::string::npos) {
            warned = true;
            EXPECT_NE(body.find(R"("type":2)"), std::string::npos) << body;
        }
    }
    EXPECT_TRUE(warned);
    // The second document's own command still works.
    Execute(s, 8, Arguments("SortUses", 23, OtherUri));
    EXPECT_EQ(s.Take("workspace/applyEdit").size(), 1u);

    // An edit after the offer: the offset was computed for the old text.
    Offer(s, Uri, BlockEnd);
    s.ReplaceText(Uri, 2, "<?php\nuse B\\Y;\nuse A\\X;\n");
    s.Take();
    Execute(s, 9, Arguments("SortUses", BlockEnd, Uri));
    EXPECT_TRUE(s.Take("workspace/applyEdit").empty());
    Execute(s, 10, Arguments("SortUses", BlockEnd, Uri));
    // Still refused; the warning comes each time.
    EXPECT_FALSE(s.Take(Unexpected).empty());
}

TEST(OrganizeUsesTest, ArgumentsAndText) {
    ServerFixture s;
    s.Initialize();
    s.Open(Uri, Code);
    // Nothing offered yet: nothing at all happens.
    Execute(s, 3, Arguments("SortUses", BlockEnd, Uri));
    for (const std::string& body : s.Take())
        EXPECT_EQ(body.find("workspace/applyEdit"), std::string::npos) << body;
    Offer(s, Uri, BlockEnd);
    s.Take();
    // Bad arguments fail the request and keep the offer.
    const std::string bad[] = {R"(["SortUses","12"])", R"(["SortUses","x","file:///test/uses.php"])", R"([])"};
    int id = 20;
    for (const std::string& arguments : bad) {
        Execute(s, ++id, arguments);
        EXPECT_FALSE(s.Take(R"("error":)").empty()) << arguments;
    }
    Execute(s, ++id, Arguments("SortUses", BlockEnd, Uri));
    EXPECT_EQ(s.Take("workspace/applyEdit").size(), 1u);

    // A text with a syntax error is not touched.
    s.ReplaceText(Uri, 2, "<?php\nuse B\\Y;\nuse A\\X;\nfunction (\n");
    Offer(s, Uri, 22);
    s.Take();
    Execute(s, ++id, Arguments("SortUses", 22, Uri));
    EXPECT_FALSE(s.Take("Cannot apply the code action if source contains syntax errors.").empty());

    // No use block: nothing to sort.
    s.ReplaceText(Uri, 3, "<?php\necho 1;\n");
    Offer(s, Uri, 6);
    s.Take();
    Execute(s, ++id, Arguments("SortUses", 6, Uri));
    EXPECT_FALSE(s.Take("Nothing to sort.").empty());
}

} // namespace
} // namespace quorvale::php::languageserver::testing
