// "quorvale:extractfn" through the server: an offered extraction is applied
// to the open document and sent as a snippet whose tab stop is the new name.
#include "ServerFixture.h"

#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "server/commands/ExtractFunctionCommand.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::languageserver::testing {
namespace {

constexpr const char* Uri = "file:///test/extract.php";
// The text is pure ASCII, so a byte offset found in it is also the UTF-16 offset the server works
// with.
const std::string Code = "<?php\nfunction f($a) {\n    $b = $a * 2;\n    $c = $b + 1;\n    echo $c;\n}\n";

// Keeps what a later command must repeat, the start offset, together with the handler and the
// action it made.
struct Offered {
    std::shared_ptr<ExtractFunctionCommand> Handler;
    ::quorvale::languageserver::protocol::CodeAction Action;
    int32_t Start = 0;
};

// Selects from the first occurrence of `from` to the end of the first occurrence of `to`, so both
// must occur in Code. For "$b = $a" and "$b + 1;" that is 27 to 56, the two assignments without
// the indentation before them.
Offered Offer(ServerFixture& s, const std::string& from, const std::string& to) {
    Offered offered;
    auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(Uri));
    EXPECT_NE(document, nullptr);
    // The parse is asked for before the current unit is read, because the resolver below needs
    // that unit's tree.
    document->ParseDirty(u"test");
    auto unit = document->CurrentUnit();
    offered.Start = static_cast<int32_t>(Code.find(from));
    const auto end = static_cast<int32_t>(Code.find(to) + to.size());
    std::shared_ptr<refactoring::codeactions::IExtractCodeAction> action;
    // The resolver hands back the extraction through its last parameter, and CreateAction then
    // turns it into the action offered to the client.
    EXPECT_TRUE(refactoring::codeactions::extract::ExtractResolver::IsExtractAvailable(
        unit->Ast(), syntax::Span::FromBounds(offered.Start, end), action));
    // The handler is taken from the server's own registry, so the offer is made on the object that
    // later runs the command. The cast gives null if another type is registered under the name.
    offered.Handler =
        std::dynamic_pointer_cast<ExtractFunctionCommand>(s.server.Commands().Shared(u"quorvale:extractfn"));
    EXPECT_NE(offered.Handler, nullptr);
    offered.Action = offered.Handler->CreateAction(unit, text::Utf8ToUtf16(Uri), offered.Start, action);
    return offered;
}

// The arguments are pasted into the request unchanged, so the caller must pass the text of a
// complete JSON array.
void Execute(ServerFixture& s, int id, const std::string& arguments) {
    s.Send(R"({"id":)" + std::to_string(id) +
           R"(,"method":"workspace/executeCommand","params":{"command":"quorvale:extractfn","arguments":)" + arguments +
           "}}");
}

TEST(ExtractFunctionCommandTest, SendsTheExtractionAsASnippet) {
    ServerFixture s;
    s.Initialize();
    s.Open(Uri, Code);
    Offered offered = Offer(s, "$b = $a", "$b + 1;");
    ASSERT_TRUE(offered.Action.command);
    EXPECT_EQ(offered.Action.command->command, u"quorvale:extractfn");
    EXPECT_EQ(offered.Action.title, u"Extract function");
    ASSERT_TRUE(offered.Action.command->arguments);
    EXPECT_EQ(offered.Action.command->arguments->size(), 3u);
    // Messages from opening and parsing are taken off first, leaving the command's own to be
    // looked at.
    s.Take();
    // The start offset travels as a JSON string, not as a number.
    Execute(s, 7, std::string(R"([")") + Uri + R"(",")" + std::to_string(offered.Start) + R"(","ExtractFunction"])");
    const auto sent = s.Take("workspace/applyExtractMethod");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("label":"Extract Function")"), std::string::npos) << sent[0];
    EXPECT_NE(
        sent[0].find(
            R"("newText":"function ${1:foo}(\\$a) {\n    \\$b = \\$a * 2;\n    \\$c = \\$b \u002B 1;\n    return \\$c;\n\\}\n\n$0")"),
        std::string::npos)
        << sent[0];
    EXPECT_NE(
        sent[0].find(
            R"("range":{"start":{"line":2,"character":4},"end":{"line":3,"character":16}},"newText":"\\$c = ${1:foo}(\\$a);$0")"),
        std::string::npos)
        << sent[0];
}

TEST(ExtractFunctionCommandTest, Refusals) {
    ServerFixture s;
    s.Initialize();
    s.Open(Uri, Code);
    Offered offered = Offer(s, "$b = $a", "$b + 1;");
    s.Take();
    // Two arguments instead of three.
    Execute(s, 8, R"(["a","1"])");
    EXPECT_FALSE(s.Take("quorvale:extractfn expects 3 arguments.").empty());
    // Three arguments, but a start that is not a number gets the same answer as a wrong count.
    Execute(s, 9, std::string(R"([")") + Uri + R"(","x","ExtractFunction"])");
    EXPECT_FALSE(s.Take("quorvale:extractfn expects 3 arguments.").empty());
    // Well-formed arguments whose start and kind do not match the pending offer.
    Execute(s, 10, std::string(R"([")") + Uri + R"(","1","ExtractConstant"])");
    EXPECT_FALSE(s.Take("Command is uninitialized.").empty());
    // This document was never opened in the fixture.
    Execute(s, 11, R"(["file:///test/other.php","1","ExtractFunction"])");
    EXPECT_FALSE(s.Take("is unexpected.").empty());
    // After an edit the offered spans no longer fit the text.
    s.Send(std::string(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")") + Uri +
           R"(","version":2},"contentChanges":[{"text":"<?php\necho 1;\n"}]}})");
    s.Take();
    // These are the arguments that succeed in the test above. The new text is 14 characters long,
    // so the offered start of 27 now lies past its end.
    Execute(s, 12, std::string(R"([")") + Uri + R"(",")" + std::to_string(offered.Start) + R"(","ExtractFunction"])");
    EXPECT_FALSE(s.Take("Command is uninitialized.").empty());
    EXPECT_TRUE(s.Take("workspace/applyExtractMethod").empty());
}

} // namespace
} // namespace quorvale::php::languageserver::testing
