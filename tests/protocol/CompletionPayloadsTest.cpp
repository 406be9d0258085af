// Completion, hover and signature help: the hand-written writers and the
// typed equalities.
#include "protocol/CommonRpcContext.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvale::languageserver::jsonrpc;
using namespace quorvale::languageserver::protocol;
using quorvale::php::syntax::Name;

namespace {

using Writing = JsonSerializer<CommonRpcContext::WriteInstance>;
using Reading = JsonSerializer<CommonRpcContext::ReadInstance>;

// The wire form of the range from 0:1 to 0:2 used throughout these tests.
const std::string kR = R"({"start":{"line":0,"character":1},"end":{"line":0,"character":2}})";

// Builds an item with just a label and a kind. The default kind, Text, is the one the writer
// leaves out, so cases that do not concern the kind stay short.
CompletionItem Labelled(std::optional<std::u16string> label, CompletionItemKind kind = CompletionItemKind::Text) {
    CompletionItem item;
    item.Label = std::move(label);
    item.Kind = kind;
    return item;
}

// Each case pairs an item with its exact text, member order included. The cases run together at
// the end, once alone and once inside a list.
TEST(CompletionItemTest, WriterCases) {
    struct Case {
        const char* name;
        CompletionItem item;
        std::string json;
    };
    std::vector<Case> cases;
    // Takes the item by value, so a block can go on changing its item for the next case without
    // touching the one already added.
    auto add = [&](const char* name, CompletionItem item, std::string json) {
        cases.push_back({name, std::move(item), std::move(json)});
    };
    add("kind 1 omitted", Labelled(u"x"), R"({"label":"x"})");
    // Kind 0 is not the default, which is 1, so it has to be written.
    add("kind 0 written", Labelled(u"x", CompletionItemKind{0}), R"({"label":"x","kind":0})");
    // The label is written even when it is missing, as null.
    add("no label", Labelled(std::nullopt), R"({"label":null})");
    {
        CompletionItem i = Labelled(u"foo");
        // The prefix goes before the sort text and the suffix after the filter text. Where the
        // item has no such text, the label stands in: "0" and "foo" give "0foo", "foo" and "("
        // give "foo(".
        i._sortTextPrefix = u"0";
        i._FilterTextSuffix = u"(";
        add("prefix and suffix joins", i, R"({"label":"foo","filterText":"foo(","sortText":"0foo"})");
        i.SortText = u"s";
        i.FilterText = u"f";
        add("own texts joined", i, R"({"label":"foo","filterText":"f(","sortText":"0s"})");
    }
    {
        CompletionItem i = Labelled(std::nullopt);
        // An empty prefix or suffix is still present, so its member is written, with the missing
        // label counting as empty text. No filter suffix is set, and filterText stays out.
        i._sortTextPrefix = u"";
        i._TextEditSuffix = u"";
        add("missing parts give empty texts", i, R"({"label":null,"sortText":"","textEditText":""})");
    }
    {
        CompletionItem i = Labelled(u"f", CompletionItemKind::Function);
        i.TextEdit = TextEdit(Range(Position(0, 1), Position(0, 2)), u"f");
        i.TextEditText = u"ignored";
        // The suffix is joined to the text that gets inserted: that of the TextEdit if there is
        // one, else the TextEditText, else the label. The three cases below remove one source
        // after the other.
        i._TextEditSuffix = u"()";
        // The J delimiter is needed because the text contains a closing parenthesis followed by a
        // quote, which would end a plain raw string.
        add("textEdit over textEditText", i,
            R"({"label":"f","kind":3,"textEdit":{"range":)" + kR + R"J(,"newText":"f()"}})J");
        i.TextEdit.reset();
        add("textEditText", i, R"J({"label":"f","kind":3,"textEditText":"ignored()"})J");
        i.TextEditText.reset();
        add("textEditText from label", i, R"J({"label":"f","kind":3,"textEditText":"f()"})J");
    }
    {
        CompletionItem i = Labelled(u"x");
        // Values set explicitly to their defaults are left out just like missing ones, and so is
        // documentation whose text is empty.
        i.PreSelect = false;
        i.InsertTextFormat = InsertTextFormat::PlainText;
        i.Documentation = MarkupContent{u"markdown", u""};
        add("defaults and empty documentation", i, R"({"label":"x"})");
        i.PreSelect = true;
        i.InsertTextFormat = InsertTextFormat::Snippet;
        i.Documentation = MarkupContent{u"markdown", u"**d**"};
        // An empty tag list and a data value of 0 are present and must be written; only a missing
        // one is left out.
        i.Tags.emplace();
        i.data = 0;
        i.Command = Command(std::nullopt, u"c", std::nullopt);
        i.AdditionalTextEdits = std::vector{TextEdit(Range(Position(0, 1), Position(0, 2)), u"use A;")};
        add("everything", i,
            R"({"label":"x","preselect":true,"tags":[],"documentation":{"kind":"markdown","value":"**d**"},)"
            R"("additionalTextEdits":[{"range":)" +
                kR + R"(,"newText":"use A;"}],"insertTextFormat":2,"command":{"command":"c"},"data":0})");
    }
    {
        CompletionItem i = Labelled(u"A");
        // Details with neither member set are dropped altogether. An empty detail keeps the
        // object, but the empty text itself is not written, which gives {}.
        i.LabelDetails.emplace();
        add("label details all missing", i, R"({"label":"A"})");
        i.LabelDetails->Detail = u"";
        add("empty detail counts as present", i, R"({"label":"A","labelDetails":{}})");
        i.LabelDetails->Detail = u"(int $a)";
        i.LabelDetails->Description = u"App";
        add("detail and description", i, R"J({"label":"A","labelDetails":{"detail":"(int $a)","description":"App"}})J");
        // With returns details that carry the names and keep the detail. The names are written in
        // brackets, joined by a backslash, and take the place of the description App.
        i.LabelDetails = i.LabelDetails->With({Name(u"App"), Name(u"Models")});
        add("names", i, R"J({"label":"A","labelDetails":{"detail":"(int $a)","description":"[App\\Models]"}})J");
        // The description is set first to show that an empty list of names still overrides it,
        // giving a pair of brackets.
        i.LabelDetails->Description = u"set";
        i.LabelDetails = i.LabelDetails->With({});
        add("empty names win", i, R"J({"label":"A","labelDetails":{"detail":"(int $a)","description":"[]"}})J");
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Writing::Serialize(c.item), c.json) << c.name;
        // Wherever it stands, the item writes itself.
        CompletionList list;
        // The surrounding list must contain exactly the text the item gives alone, so the special
        // cases hold for nested items too.
        list.Items = std::vector{c.item};
        EXPECT_EQ(Writing::Serialize(list), R"({"isIncomplete":false,"items":[)" + c.json + "]}") << c.name;
    }
}

// A description made from names holds at most 127 characters, brackets and separators included. A
// name that does not fit is left out whole, never cut, and the names after it are not tried.
TEST(CompletionItemTest, DescriptionBufferLimit) {
    auto description = [](std::vector<Name> names) {
        CompletionItemLabelDetails d;
        d = d.With(std::move(names));
        return Writing::Serialize(d);
    };
    const std::u16string n126(126, u'a'), n127(127, u'b'), n60(60, u'c');
    // The opening bracket and 126 letters make 127, so there is no room for the closing one.
    EXPECT_EQ(description({Name(n126)}), R"({"description":"[)" + std::string(126, 'a') + R"("})");
    // 1 + 127 = 128 is one too many: the name is dropped, and the closing bracket fits again.
    EXPECT_EQ(description({Name(n127)}), R"({"description":"[]"})");
    EXPECT_EQ(description({Name(n127), Name(u"x")}), R"({"description":"[]"})"); // all after it are left out
    // 1 + 60 + 1 + 60 = 122 fits, a third name does not; the bracket closes.
    EXPECT_EQ(description({Name(n60), Name(n60), Name(u"abcdef")}),
              R"({"description":"[)" + std::string(60, 'c') + R"(\\)" + std::string(60, 'c') + R"(]"})");
    std::u16string n64(64, u'd');
    // 1 + 64 + 1 + 61 = 127: the name fits, the closing bracket does not.
    EXPECT_EQ(description({Name(n64), Name(std::u16string(61, u'e'))}),
              R"({"description":"[)" + std::string(64, 'd') + R"(\\)" + std::string(61, 'e') + R"("})");
}

TEST(CompletionItemTest, ReadingForResolve) {
    // The kind given as a string makes the whole item fail, while data given as a string is read
    // as a number, as the second attempt shows.
    auto item = Reading::Deserialize<CompletionItem>(
        R"({"label":"foo","labelDetails":{"detail":"d","description":"x"},"kind":"3","sortText":"0foo",)"
        R"("documentation":"plain","data":"42","detail":"ignored","insertText":"ignored"})");
    ASSERT_FALSE(item); // enumerations only from numbers
    item = Reading::Deserialize<CompletionItem>(
        R"({"label":"foo","labelDetails":{"detail":"d","description":"x"},"kind":3,"sortText":"0foo",)"
        R"("documentation":"plain","data":"42","detail":"ignored","insertText":"ignored"})");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->data, 42);
    // Documentation may arrive as a bare string and then becomes content of the kind plaintext.
    EXPECT_EQ(item->Documentation, (MarkupContent{u"plaintext", u"plain"}));
    // The arriving sort text already contains its prefix. Were the prefix filled in as well,
    // writing the item again would join it a second time.
    EXPECT_FALSE(item->_sortTextPrefix);
    // Answered unchanged, it writes what arrived.
    EXPECT_EQ(Writing::Serialize(*item),
              R"({"label":"foo","labelDetails":{"detail":"d","description":"x"},"kind":3,)"
              R"("documentation":{"kind":"plaintext","value":"plain"},"sortText":"0foo","data":42})");
    // The list's generation rides above the index: a value past 32 bits
    // comes back whole.
    item = Reading::Deserialize<CompletionItem>(R"({"label":"foo","kind":1,"data":8589934595})");
    ASSERT_TRUE(item);
    // 2 * 4294967296 + 3 = 8589934595, so the upper half holds 2 and the lower half 3.
    EXPECT_EQ(item->data, (int64_t{2} << 32) + 3);
    EXPECT_EQ(Writing::Serialize(*item), R"({"label":"foo","data":8589934595})");
}

TEST(CompletionListTest, ListsDefaultsAndParams) {
    CompletionList list;
    // isIncomplete is written even when false; missing items are left out.
    EXPECT_EQ(Writing::Serialize(list), R"({"isIncomplete":false})");
    // The defaults write their insertTextFormat even when it is plain text, whereas a single item
    // leaves that value out.
    list.ItemDefaults.emplace();
    EXPECT_EQ(Writing::Serialize(list), R"({"isIncomplete":false,"itemDefaults":{"insertTextFormat":1}})");
    list.ItemDefaults->EditRange = Range(Position(0, 1), Position(0, 2));
    list.ItemDefaults->CommitCharacters = std::vector<std::u16string>{u"("};
    EXPECT_EQ(Writing::Serialize(list), R"({"isIncomplete":false,"itemDefaults":{"commitCharacters":["("],)"
                                        R"("editRange":)" +
                                            kR + R"(,"insertTextFormat":1}})");
    // Items written before go out as written, in place of the item objects.
    CompletionList written;
    // Items holds one default item while the written text has two, so the output shows which of
    // them was used. The text is inserted unchanged and must therefore be a whole JSON array.
    written.Items = std::vector<CompletionItem>(1);
    written.WrittenItems = std::make_shared<const std::string>(R"([{"label":"a","data":7},{"label":"b"}])");
    EXPECT_EQ(Writing::Serialize(written), R"({"isIncomplete":false,"items":[{"label":"a","data":7},{"label":"b"}]})");

    // The line number arrives as a string and is still read as 3; unlike enumerations, plain
    // integers are accepted in that form.
    auto params = Reading::Deserialize<CompletionParams>(
        R"({"textDocument":{"uri":"file:///a"},"position":{"line":"3","character":4},)"
        R"("context":{"triggerKind":2,"triggerCharacter":">"},"workDoneToken":"w","partialResultToken":1})");
    ASSERT_TRUE(params && params->context);
    EXPECT_EQ(params->Position, Position(3, 4));
    EXPECT_EQ(params->context->triggerKind, CompletionTriggerKind::TriggerCharacter);
    EXPECT_EQ(params->context->triggerCharacter, u">");
    EXPECT_EQ(params->TextDocument.Uri, u"file:///a");
}

TEST(HoverTest, Writer) {
    Hover hover;
    // A missing range is written as null, but missing contents are left out.
    EXPECT_EQ(Writing::Serialize(hover), R"({"range":null})");
    hover.Range = Range(Position(0, 1), Position(0, 2));
    hover.Contents = std::vector<Hover::Content>{u"text", MarkedString{u"php", u"<?php f();", u"file:///x"},
                                                 MarkedString{}, std::monostate{}};
    EXPECT_EQ(Writing::Serialize(hover), R"({"range":)" + kR +
                                             R"(,"contents":["text",{"language":"php","value":"\u003C?php f();"},)"
                                             R"({},null]})");
    // Wrapping the hover in an optional must lead to the same hand-written form.
    EXPECT_EQ(Writing::Serialize(std::optional<Hover>(hover)), Writing::Serialize(hover));
}

TEST(SignatureHelpTest, EqualityAndWireForm) {
    // The two parameters differ only in the kind of their documentation; equality looks at the
    // label and the documentation text.
    ParameterInformation a{u"$a", MarkupContent{u"markdown", u"doc"}};
    ParameterInformation b{u"$a", MarkupContent{u"plaintext", u"doc"}};
    ParameterInformation none{u"$a", std::nullopt}, noValue{u"$a", MarkupContent{u"markdown", std::nullopt}};
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.Hash(), b.Hash()); // equal values hash alike, whatever their kinds
    EXPECT_EQ((MarkupContent{u"k", u"v"}).Hash(), (MarkupContent{u"k", u"v"}).Hash());
    EXPECT_FALSE(a.Equals(none));
    EXPECT_TRUE(none.Equals(noValue)); // a missing documentation counts as a missing text
    EXPECT_FALSE(a.Equals(ParameterInformation{u"$b", a.Documentation}));

    SignatureInformation s{u"f($a)", u"d", std::vector{a}};
    SignatureInformation t{u"f($a)", u"d", std::vector{b}};
    // Has no parameter list at all, which differs from a list with one entry but equals another
    // missing list.
    SignatureInformation u{u"f($a)", u"d", std::nullopt};
    EXPECT_TRUE(s.Equals(t));
    EXPECT_EQ(s.Hash(), t.Hash());
    EXPECT_FALSE(s.Equals(u));
    EXPECT_TRUE(u.Equals(u));
    EXPECT_FALSE(s.Equals(SignatureInformation{u"f($a)", std::nullopt, s.Parameters}));

    // The active signature 0 is written because it is present; the missing member after it is left
    // out.
    SignatureHelp help{std::vector{s, u}, 0, std::nullopt};
    EXPECT_EQ(Writing::Serialize(help),
              R"J({"signatures":[{"label":"f($a)","documentation":"d","parameters":[{"label":"$a",)J"
              R"J("documentation":{"kind":"markdown","value":"doc"}}]},{"label":"f($a)","documentation":"d"}],)J"
              R"J("activeSignature":0})J");
    // The third part plays no role in equality, so the hash must leave it out too.
    EXPECT_EQ(MarkedString({u"php", u"v", u"x"}), MarkedString({u"php", u"v", u"y"}));
    EXPECT_EQ(MarkedString({u"php", u"v", u"x"}).Hash(), MarkedString({u"php", u"v", std::nullopt}).Hash());
}

} // namespace
