// Symbols, locations, highlights and rename payloads.
#include "protocol/RpcContext.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;
using PhpRpcContext = quorvale::php::languageserver::protocol::RpcContext;

namespace {

using Writing = JsonSerializer<PhpRpcContext::WriteInstance>;
using Reading = JsonSerializer<PhpRpcContext::ReadInstance>;

// The wire form of kRange below; a change to one needs the same change to the other.
const std::string kR = R"({"start":{"line":1,"character":2},"end":{"line":3,"character":4}})";
const Range kRange(Position(1, 2), Position(3, 4));

// Unlike the other payloads here, a missing name, uri or container name is written as null and not
// left out.
TEST(SymbolInformationTest, Writer) {
    SymbolInformation s;
    s.Location.Range = kRange;
    const std::string bare =
        R"({"name":null,"kind":0,"location":{"uri":null,"range":)" + kR + R"(},"containerName":null)";
    EXPECT_EQ(Writing::Serialize(s), bare + "}");
    // An empty tag list is written like an absent one. The "tags" member appears only once the
    // list has an element, and then after the container name.
    s.Tags.emplace();
    EXPECT_EQ(Writing::Serialize(s), bare + "}");
    s.Tags->push_back(SymbolTag::Deprecated);
    EXPECT_EQ(Writing::Serialize(s), bare + R"(,"tags":[1]})");
    s.Name = u"App\\Foo";
    s.Kind = SymbolKind::Class;
    s.ContainerName = u"App";
    s.Location.Uri = u"file:///a.php";
    s.Tags.reset();
    // The common context must give a symbol the same form as the PHP one used above, here within a
    // list.
    EXPECT_EQ(JsonSerializer<CommonRpcContext::WriteInstance>::Serialize(std::vector{s}),
              R"([{"name":"App\\Foo","kind":5,"location":{"uri":"file:///a.php","range":)" + kR +
                  R"(},"containerName":"App"}])");
}

// Here an empty list differs from an unset one: the leaf has neither "tags" nor "children", while
// its copy with both lists emplaced writes them as []. Symbol information, tested above, drops the
// empty tag list.
TEST(DocumentSymbolTest, TagsChildrenAndDetail) {
    DocumentSymbol leaf;
    leaf.name = u"f";
    leaf.kind = SymbolKind::Method;
    leaf.range = kRange;
    leaf.selectionRange = kRange;
    const std::string ranges = R"("range":)" + kR + R"(,"selectionRange":)" + kR;
    EXPECT_EQ(Writing::Serialize(leaf), R"({"name":"f","kind":6,)" + ranges + "}");
    DocumentSymbol parent = leaf;
    parent.Tags.emplace();
    parent.detail = u"class";
    parent.children.emplace();
    EXPECT_EQ(Writing::Serialize(parent),
              R"({"name":"f","kind":6,"tags":[],"detail":"class",)" + ranges + R"(,"children":[]})");
    parent.children->push_back(leaf);
    // This symbol has no name, so "name" is left out, while the kind and both ranges are still
    // written with their zero values.
    DocumentSymbol top;
    top.children = std::vector{parent};
    EXPECT_EQ(Writing::Serialize(top),
              R"({"kind":0,"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},)"
              R"("selectionRange":{"start":{"line":0,"character":0},"end":{"line":0,"character":0}},"children":[)"
              R"({"name":"f","kind":6,"tags":[],"detail":"class",)" +
                  ranges + R"(,"children":[{"name":"f","kind":6,)" + ranges + "}]}]}");
}

TEST(NavigationParamsTest, Reading) {
    auto refs = Reading::Deserialize<ReferenceParams>(
        R"({"textDocument":{"uri":"u"},"position":{"line":1,"character":2},"context":{"includeDeclaration":true}})");
    ASSERT_TRUE(refs);
    EXPECT_EQ(refs->Position, Position(1, 2));
    auto rename = Reading::Deserialize<RenameParams>(R"({"newName":"bar","textDocument":{"uri":"u"}})");
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->NewName, u"bar");
    EXPECT_EQ(rename->Position, Position()); // missing: line 0, character 0
    RenameParams written;
    written.NewName = u"n";
    // A default document identifier becomes an empty object, and the position is written in full
    // even though it was never set.
    EXPECT_EQ(Writing::Serialize(written), R"({"newName":"n","textDocument":{},"position":{"line":0,"character":0}})");
    // A number where a string is expected is taken as its text, so the query becomes "12".
    auto symbols = Reading::Deserialize<WorkspaceSymbolParams>(R"({"query":12})");
    ASSERT_TRUE(symbols);
    EXPECT_EQ(symbols->Query, u"12");
    EXPECT_TRUE(Reading::Deserialize<DocumentSymbolParams>(R"({"textDocument":{"uri":"u"}})"));
    EXPECT_EQ(Writing::Serialize(std::vector{DocumentHighlight{kRange}}), "[{\"range\":" + kR + "}]");
}

TEST(PrepareRenameResponseTest, MadeOnlyWithAPlaceholder) {
    EXPECT_THROW(PrepareRenameResponse(kRange, std::nullopt), quorvale::ArgumentNullException);
    PrepareRenameResponse response(kRange, u"foo");
    EXPECT_EQ(Writing::Serialize(response), R"({"range":)" + kR + R"(,"placeholder":"foo"})");
    // The constructor refuses a missing placeholder, so the value starts with an empty one and is
    // then filled. The reader has to be moved to the first token before the converter takes over.
    auto read = [](std::string json) {
        JsonReader reader(json);
        PrepareRenameResponse value(Range(), u"");
        bool ok = reader.Read() && Reading::Read(reader, value);
        return ok ? std::optional<PrepareRenameResponse>(value) : std::nullopt;
    };
    auto back = read(R"({"placeholder":"p","range":)" + kR + "}");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Range(), kRange);
    EXPECT_EQ(back->Placeholder(), u"p");
    // Without a placeholder in the input the read fails. The empty one the value started with does
    // not count as an answer.
    EXPECT_FALSE(read(R"({"range":)" + kR + "}"));
    // The rename preparation answers a bare range.
    EXPECT_EQ(Writing::Serialize(std::optional<Range>(kRange)), kR);
}

} // namespace
