// Formatting, code lens, inlay hint, semantic token, folding, selection and
// linked-editing payloads.
#include "protocol/RpcContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;
namespace php = quorvale::php::languageserver::protocol;

namespace {

using Writing = JsonSerializer<php::RpcContext::WriteInstance>;
using Reading = JsonSerializer<php::RpcContext::ReadInstance>;

// The same range in wire form and, in kRange below, as an object. Most expected texts in these
// tests are built around kR, so the two must be changed together.
const std::string kR = R"({"start":{"line":1,"character":2},"end":{"line":3,"character":4}})";
const Range kRange(Position(1, 2), Position(3, 4));

// A folding range has no nested "range" object on the wire: the two positions are flattened into
// four number fields, and "kind" follows only when it has text.
TEST(FoldingRangeTest, Writer) {
    const std::pair<php::FoldingRange, std::string> cases[] = {
        {php::FoldingRange(Range(Position(3, 0), Position(7, 0))),
         R"({"startLine":3,"startCharacter":0,"endLine":7,"endCharacter":0})"},
        {php::FoldingRange(kRange, u"comment"),
         R"({"startLine":1,"startCharacter":2,"endLine":3,"endCharacter":4,"kind":"comment"})"},
        {php::FoldingRange(kRange, u""), R"({"startLine":1,"startCharacter":2,"endLine":3,"endCharacter":4})"},
        {php::FoldingRange(Range(), u"a\"b"),
         R"({"startLine":0,"startCharacter":0,"endLine":0,"endCharacter":0,"kind":"a\u0022b"})"},
    };
    for (const auto& [range, json] : cases) {
        EXPECT_EQ(Writing::Serialize(range), json);
        // A one-element list must hold exactly the text of the element written alone, so the list
        // path and the single path cannot drift apart.
        EXPECT_EQ(Writing::Serialize(std::vector{range}), "[" + json + "]");
    }
}

// The reader skips what it cannot use and reports it through a hook instead of failing. A field it
// skips keeps its default: 0 for the numbers, no value for the kind.
TEST(FoldingRangeTest, TolerantReader) {
    struct Case {
        const char* json;
        int startLine, startCharacter, endLine, endCharacter;
        std::optional<std::u16string> kind;
        std::vector<std::string> reports;
    };
    // Some odd values are converted without a report: the string "2" becomes 2, 1.9 is cut to 1,
    // and null and false both become 0. In contrast, true for a number, or a number for the kind,
    // is reported and leaves the default.
    const Case cases[] = {
        {R"({"startLine":2,"endLine":5})", 2, 0, 5, 0, std::nullopt, {}},
        {R"({"startLine":"2","startCharacter":1.9,"endLine":null,"endCharacter":false,"kind":"region"})",
         2,
         1,
         0,
         0,
         u"region",
         {}},
        {R"({"startLine":true,"kind":3,"other":1,"endLine":4})",
         0,
         0,
         4,
         0,
         std::nullopt,
         {"Unexpected JSON in 'startLine'. TokenType: True.", "Unexpected JSON in 'kind'. TokenType: Number.",
          "Unexpected property name 'other'."}},
        // A nested value is passed over whole; its members are not ours.
        {R"({"startLine":{"endLine":9},"kind":["x"],"endLine":4})",
         0,
         0,
         4,
         0,
         std::nullopt,
         {"Unexpected JSON in 'startLine'. TokenType: StartObject.",
          "Unexpected JSON in 'kind'. TokenType: StartArray."}},
        // Escaped names match nothing.
        {R"({"start\u004Cine":6,"endLine":1})",
         0,
         0,
         1,
         0,
         std::nullopt,
         {"Unexpected property name 'start\\u004Cine'."}},
    };
    std::vector<std::string> reports;
    // The hook belongs to the converter, not to one read, and this lambda refers to the local
    // vector. It must therefore be taken out again before the test ends.
    php::converters::FoldingRangeConverter::Report() = [&](std::string_view m) { reports.emplace_back(m); };
    for (const Case& c : cases) {
        // Each case is compared with its complete list of messages, so those of the case before
        // have to go first.
        reports.clear();
        auto range = Reading::Deserialize<php::FoldingRange>(c.json);
        ASSERT_TRUE(range) << c.json;
        EXPECT_EQ(range->startLine, c.startLine) << c.json;
        EXPECT_EQ(range->startCharacter, c.startCharacter) << c.json;
        EXPECT_EQ(range->endLine, c.endLine) << c.json;
        EXPECT_EQ(range->endCharacter, c.endCharacter) << c.json;
        EXPECT_EQ(range->kind, c.kind) << c.json;
        EXPECT_EQ(reports, c.reports) << c.json;
    }
    // A list of ranges reads element after element.
    auto list =
        Reading::Deserialize<std::vector<php::FoldingRange>>(R"([{"startLine":1,"x":{"a":[}]}},{"endLine":2}])");
    EXPECT_FALSE(list); // malformed JSON still stops the reader
    // The same input with its inner array closed. The unknown "x" is skipped together with its
    // nested object, and the reader then stands at the right place to read the second element.
    list = Reading::Deserialize<std::vector<php::FoldingRange>>(R"([{"startLine":1,"x":{"a":[]}},{"endLine":2}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(1).endLine, 2);
    // The lists above also contain an unknown name, so the record is emptied before the exact
    // message of the truncated object is checked.
    reports.clear();
    EXPECT_FALSE(Reading::Deserialize<php::FoldingRange>(R"({"startLine":1)"));
    EXPECT_EQ(reports, std::vector<std::string>{"Unexpected end of JSON while reading FoldingRange."});
    // Once the hook is empty, a report has nowhere to go. The read after it shows that an unknown
    // name is still skipped without calling the empty function.
    php::converters::FoldingRangeConverter::Report() = nullptr;
    EXPECT_TRUE(Reading::Deserialize<php::FoldingRange>(R"({"what":1})"));
}

// Optional fields that are not set are left out, but "data" is always written, even as 0. The
// steps below set more fields on one hint and compare the whole text each time, so the field order
// is checked too.
TEST(InlayHintTest, WriterAndRoundTrip) {
    InlayHint hint;
    hint.position = Position(2, 5);
    hint.label = u": int";
    hint.kind = InlayHintKind::Type;
    EXPECT_EQ(Writing::Serialize(hint), R"({"position":{"line":2,"character":5},"label":": int","kind":1,"data":0})");
    hint.paddingRight = true;
    EXPECT_EQ(Writing::Serialize(hint),
              R"({"position":{"line":2,"character":5},"label":": int","kind":1,"paddingRight":true,"data":0})");
    hint.paddingLeft = true;
    hint.tooltip = u"t";
    hint.textEdits = std::vector{TextEdit(kRange, u"int ")};
    hint.data = 17;
    // With the kind removed, "kind" must vanish from the text, while the fields set here appear in
    // the writer's fixed order and not in the order of these assignments.
    hint.kind.reset();
    const std::string full = R"({"position":{"line":2,"character":5},"label":": int","textEdits":[{"range":)" +
                             kR +
                             R"(,"newText":"int "}],"tooltip":"t","paddingLeft":true,"paddingRight":true,"data":17})";
    EXPECT_EQ(Writing::Serialize(hint), full);
    // The value read back is compared by writing it again. That covers all the fields at once,
    // including the nested edit and its range.
    auto back = Reading::Deserialize<InlayHint>(full);
    ASSERT_TRUE(back);
    EXPECT_EQ(Writing::Serialize(*back), full);
    // Only the position and label are given. The missing padding must not read as true, and the
    // missing data becomes 0, the same value the writer gives an untouched hint.
    auto sparse = Reading::Deserialize<InlayHint>(R"({"position":{"line":1,"character":1},"label":"x"})");
    ASSERT_TRUE(sparse);
    EXPECT_FALSE(sparse->paddingLeft);
    EXPECT_EQ(sparse->data, 0);
}

TEST(CodeLensTest, RoundTrip) {
    CodeLens lens;
    lens.range = kRange;
    // The enumerators travel as numbers, here 3 and 520, so renumbering them would change the wire
    // form. The containing type holds one backslash in memory, and the JSON text holds two because
    // the backslash is escaped.
    lens.data = CodeLens::Data{u"file:///a.php", CodeLens::CodeLensCommand::Implementations, NodeKind::Method, u"run",
                               u"App\\Job"};
    const std::string json =
        R"({"range":)" + kR +
        R"(,"data":{"uri":"file:///a.php","codeLensCmd":3,"nodeKind":520,"elementName":"run","containingType":"App\\Job"}})";
    EXPECT_EQ(Writing::Serialize(lens), json);
    auto back = Reading::Deserialize<CodeLens>(json);
    ASSERT_TRUE(back && back->data);
    EXPECT_EQ(back->data->codeLensCmd, CodeLens::CodeLensCommand::Implementations);
    EXPECT_EQ(back->data->nodeKind, NodeKind::Method);
    EXPECT_EQ(back->data->containingType, u"App\\Job");
    EXPECT_EQ(Writing::Serialize(*back), json);
    back->command = Command(u"3 implementations", u"quorvale:peekImplementations",
                            std::vector<std::optional<std::u16string>>{u"a"});
    // The data and the command are independent optional parts. After this reset only the command
    // may appear behind the range.
    back->data.reset();
    EXPECT_EQ(Writing::Serialize(*back), R"({"range":)" + kR +
                                             R"(,"command":{"title":"3 implementations","command":)"
                                             R"("quorvale:peekImplementations","arguments":["a"]}})");
    // In empty data the unset strings are left out, but both enumerators are still written as 0.
    CodeLens::Data bare;
    EXPECT_EQ(Writing::Serialize(bare), R"({"codeLensCmd":0,"nodeKind":0})");
}

// Editors may send loosely typed or extra options: the tab size "4" is read as 4, and the unknown
// "x-client-flag" is passed over without failing the request.
TEST(FormattingTest, ParamsReading) {
    auto range = Reading::Deserialize<DocumentRangeFormattingParams>(
        R"({"textDocument":{"uri":"u"},"range":)" + kR +
        R"(,"options":{"tabSize":"4","insertSpaces":true,"trimFinalNewlines":false,"x-client-flag":true}})");
    ASSERT_TRUE(range && range->Options);
    EXPECT_EQ(range->Range, kRange);
    EXPECT_EQ(range->Options->TabSize, 4);
    EXPECT_TRUE(range->Options->InsertSpaces);
    EXPECT_EQ(range->Options->TrimFinalNewlines, false);
    EXPECT_FALSE(range->Options->InsertFinalNewline);

    // An unfinished object that stops right after "ch":. Each call below appends the value, the
    // remaining members and the closing brace.
    const char* base = R"({"textDocument":{"uri":"u"},"position":{"line":1,"character":1},"ch":)";
    auto typed = Reading::Deserialize<DocumentOnTypeFormattingParams>(std::string(base) + R"("}","options":{}})");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->ch, u'}');
    // An options object without members still counts as given, with a tab size of 0.
    EXPECT_EQ(typed->options->TabSize, 0);
    // The typed character must be exactly one UTF-16 unit. Two characters, and the empty string
    // after that, fail the whole read instead of being cut or replaced.
    EXPECT_FALSE(Reading::Deserialize<DocumentOnTypeFormattingParams>(std::string(base) + R"("};"})"));
    EXPECT_FALSE(Reading::Deserialize<DocumentOnTypeFormattingParams>(std::string(base) + R"(""})"));
}

TEST(SemanticTokensTest, Writer) {
    php::SemanticTokens tokens;
    EXPECT_EQ(Writing::Serialize(tokens), "{}");
    // The last number is the largest a uint32_t can hold. It would come out as -1 if the writer
    // went through a signed 32-bit type.
    tokens.data = std::vector<uint32_t>{0, 5, 3, 12, 4294967295u};
    EXPECT_EQ(Writing::Serialize(tokens), R"({"data":[0,5,3,12,4294967295]})");
    auto range = Reading::Deserialize<php::SemanticTokensRangeParams>(R"({"textDocument":{"uri":"u"},"range":)" + kR +
                                                                      R"(,"previousResultId":"1"})");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->Range, kRange);
}

// Each selection range owns its parent, so the innermost one is written first and the wider ones
// nest inside it as "parent".
TEST(SelectionRangeTest, ChainsAndLimits) {
    auto outer = std::make_shared<php::SelectionRange>(Range(Position(0, 0), Position(9, 0)));
    auto middle = std::make_shared<php::SelectionRange>(Range(Position(1, 0), Position(8, 0)), outer);
    php::SelectionRange inner(kRange, middle);
    EXPECT_EQ(Writing::Serialize(std::vector{inner}),
              R"([{"range":)" + kR +
                  R"(,"parent":{"range":{"start":{"line":1,"character":0},"end":{"line":8,"character":0}},)"
                  R"("parent":{"range":{"start":{"line":0,"character":0},"end":{"line":9,"character":0}}}}}])");
    // A chain deeper than the writer's nesting limit fails the write instead
    // of growing the output without bound; releasing it does not recurse.
    auto deep = std::make_shared<php::SelectionRange>();
    // With the first node this makes 200,001 ranges, each holding the only lasting reference to
    // the one before it.
    for (int i = 0; i < 200000; ++i)
        deep = std::make_shared<php::SelectionRange>(Range(), deep);
    EXPECT_THROW(Writing::Serialize(*deep), std::exception);
    // This drops the last reference to the chain, so all its nodes are freed here. A destructor
    // that called itself once per parent could exhaust the stack at this depth.
    deep.reset();

    // The second position gives its line as the string "3", which is read as the number 3 inside a
    // list as well.
    auto params = Reading::Deserialize<php::SelectionRangeParams>(
        R"({"textDocument":{"uri":"u"},"positions":[{"line":1,"character":2},{"line":"3","character":4}]})");
    ASSERT_TRUE(params && params->Positions);
    EXPECT_EQ(*params->Positions, (std::vector{Position(1, 2), Position(3, 4)}));
}

TEST(LinkedEditingTest, WireForm) {
    LinkedEditingRanges ranges;
    EXPECT_EQ(Writing::Serialize(ranges), "{}");
    ranges.ranges = std::vector{kRange};
    ranges.wordPattern = u"[a-z]+";
    EXPECT_EQ(Writing::Serialize(ranges), R"({"ranges":[)" + kR + R"(],"wordPattern":"[a-z]\u002B"})");
    // The position comes before the document here, since members are found by name and may arrive
    // in any order.
    auto params = Reading::Deserialize<LinkedEditingRangeParams>(
        R"({"position":{"line":1,"character":2},"textDocument":{"uri":"u"}})");
    ASSERT_TRUE(params);
    EXPECT_EQ(params->Position, Position(1, 2));
}

} // namespace
