// The server's completion context and its two requests: the wire form of
// the list, resolve with documentation and import in each import mode, the
// names an import would clash with, and items of an older list.
#include "CompletionFixture.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace quorvale::php::languageserver {
namespace {

using namespace testing;
using CompletionContextTest = CompletionFixture;

constexpr const char* Library = "\nnamespace Lib {\n/** The foo. */\nclass Foo {}\nfunction foo($a, $b) {}\n"
                                "const BAR = 1;\nclass Box { public function __construct(int $size) {} }\n}\n";

TEST_F(CompletionContextTest, TheListIsWholeWithTheEditRangeInItsDefaultsAndLeanItems) {
    Open(std::string("<?php\nnamespace App {\nnew Fo$0;\n}") + Library);
    const CompletionList list = Complete({Declared(u"Lib\\Foo"), Declared(u"Lib\\foo"), Declared(u"Lib\\BAR")});
    EXPECT_FALSE(list.IsIncomplete);
    ASSERT_TRUE(list.ItemDefaults);
    EXPECT_EQ(list.ItemDefaults->InsertTextFormat, lsp::protocol::InsertTextFormat::PlainText);
    ASSERT_TRUE(list.ItemDefaults->EditRange);
    // "Fo" on line 2.
    EXPECT_EQ(*list.ItemDefaults->EditRange, lsp::protocol::Range({2, 4}, {2, 6}));
    ASSERT_TRUE(Labelled(list, u"Foo"));
    ASSERT_TRUE(Labelled(list, u"foo"));
    ASSERT_TRUE(Labelled(list, u"BAR"));
    const std::string json = Writing::Serialize(list);
    // Nothing but label, label details, kind, sort and filter texts, the
    // snippet format and the data travels with an item.
    for (const char* absent : {"documentation", "additionalTextEdits", "textEdit"})
        EXPECT_EQ(json.find(absent), std::string::npos) << absent << " in " << json;
    EXPECT_NE(json.find(R"x("label":"foo","labelDetails":{"detail":"($a, $b)"},"kind":3,"filterText":"foo!//",)x"
                        R"x("sortText":"3foo","insertTextFormat":2,"data":)x"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("label":"Foo","labelDetails":{"description":"[Lib]"},"kind":7,)"), std::string::npos)
        << json;
    // Every item's data differs.
    std::vector<int64_t> data;
    for (const CompletionItem& item : *list.Items)
        data.push_back(item.data.value_or(-1));
    std::sort(data.begin(), data.end());
    EXPECT_EQ(std::adjacent_find(data.begin(), data.end()), data.end());
}

TEST_F(CompletionContextTest, ResolveDocumentsAndImportsByTheImportMode) {
    const struct {
        int32_t mode;
        const char* label;
        bool listed;
        const char* applied; // the text after the additional edits
        const char* insert;  // the edit text, "-" for none
        const char* detail;
    } rows[] = {
        // A class after "new" gets its parentheses.
        {1, "Foo", true, "<?php\nnamespace App {\n\nuse Lib\\Foo;\nnew Fo;\n}", "Foo()$0", "(auto import) Lib\\Foo"},
        {1, "foo", true, "<?php\nnamespace App {\n\nuse function Lib\\foo;\nnew Fo;\n}", "foo($0)",
         "(auto import) Lib\\foo"},
        // A constructor's parameters leave the caret between the parentheses.
        {1, "Box", true, "<?php\nnamespace App {\n\nuse Lib\\Box;\nnew Fo;\n}", "Box($0)", "(auto import) Lib\\Box"},
        {1, "BAR", true, "<?php\nnamespace App {\n\nuse const Lib\\BAR;\nnew Fo;\n}", "-", "(auto import) Lib\\BAR"},
        {2, "Foo", true, "<?php\nnamespace App {\nnew Fo;\n}", "\\Lib\\Foo()$0", "(auto FQN) Lib\\Foo"},
        {2, "foo", true, "<?php\nnamespace App {\nnew Fo;\n}", "\\Lib\\foo($0)", "(auto FQN) Lib\\foo"},
        {3, "Foo", true, "<?php\nnamespace App {\nnew Fo;\n}", "Foo()$0", "-"},
        // The setting "default" reads as 0, the default mode: it imports.
        {0, "Foo", true, "<?php\nnamespace App {\n\nuse Lib\\Foo;\nnew Fo;\n}", "Foo()$0", "(auto import) Lib\\Foo"},
        {4, "Foo", false, "", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + " " + row.label);
        s_.server.Options().AutoImport = row.mode;
        Open(std::string("<?php\nnamespace App {\nnew Fo$0;\n}") + Library);
        const CompletionList list = Complete(
            {Declared(u"Lib\\Foo"), Declared(u"Lib\\foo"), Declared(u"Lib\\BAR"), Declared(u"Lib\\Box")});
        const CompletionItem* item = Labelled(list, text::Utf8ToUtf16(row.label));
        ASSERT_EQ(item != nullptr, row.listed);
        if (!item)
            continue;
        std::optional<CompletionItem> resolved = Resolve(*item);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(Applied(*resolved).substr(0, std::string(row.applied).size()), row.applied);
        const std::string insert =
            resolved->TextEditText ? text::Utf16ToUtf8(*resolved->TextEditText + resolved->_TextEditSuffix.value_or(u""))
            : resolved->_TextEditSuffix ? row.label + text::Utf16ToUtf8(*resolved->_TextEditSuffix)
                                        : "-";
        EXPECT_EQ(insert, row.insert);
        EXPECT_EQ(Detail(*resolved), row.detail);
        ASSERT_TRUE(resolved->Documentation);
        EXPECT_EQ(resolved->Documentation->Kind, u"markdown");
    }
}

TEST_F(CompletionContextTest, TheDocumentationIsTheHeaderInACodeBlockThenTheSummary) {
    Open(std::string("<?php\nnamespace App {\nnew Fo$0;\n}") + Library);
    const CompletionList list = Complete({Declared(u"Lib\\Foo")});
    ASSERT_TRUE(Labelled(list, u"Foo"));
    std::optional<CompletionItem> resolved = Resolve(*Labelled(list, u"Foo"));
    ASSERT_TRUE(resolved && resolved->Documentation && resolved->Documentation->Value);
    const std::string markdown = text::Utf16ToUtf8(*resolved->Documentation->Value);
    EXPECT_EQ(markdown.substr(0, 19), "```phpx\n# Lib\\Foo\nc") << markdown;
    EXPECT_NE(markdown.find("Foo\n```\n\nThe foo."), std::string::npos) << markdown;
}

TEST_F(CompletionContextTest, AnImportThatWouldClashIsWrittenInFull) {
    const struct {
        const char* snippet;
        const char16_t* candidate;
        const char* label;
        bool qualified;
    } rows[] = {
        // The enclosing class has the name.
        {"<?php\nnamespace App {\nclass Foo { function f() { new Fo$0; } }\n}", u"Lib\\Foo", "Foo", true},
        // Another class of the file in the caret's namespace has it.
        {"<?php\nnamespace App {\nfunction f() { new Fo$0; }\nclass Foo {}\n}", u"Lib\\Foo", "Foo", true},
        {"<?php\nnamespace App {\nfunction f() { new Fo$0; }\n}\nnamespace Other {\nclass Foo {}\n}", u"Lib\\Foo",
         "Foo", false},
        // So do functions, ignoring case, and constants, keeping it.
        {"<?php\nnamespace App {\nfunction FOO() {}\nfo$0;\n}", u"Lib\\foo", "foo", true},
        {"<?php\nnamespace App {\nconst bar = 2;\nBA$0;\n}", u"Lib\\BAR", "BAR", false},
        {"<?php\nnamespace App {\nconst BAR = 2;\nBA$0;\n}", u"Lib\\BAR", "BAR", true},
        // A use of another class under the name.
        {"<?php\nnamespace App {\nuse Other\\Foo;\nnew Fo$0;\n}", u"Lib\\Foo", "Foo", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.snippet);
        Open(std::string(row.snippet) + Library);
        const CompletionList list = Complete({Declared(row.candidate)});
        const CompletionItem* item = Labelled(list, text::Utf8ToUtf16(row.label));
        ASSERT_TRUE(item) << Writing::Serialize(list);
        std::optional<CompletionItem> resolved = Resolve(*item);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->AdditionalTextEdits.has_value(), !row.qualified) << Writing::Serialize(list);
        EXPECT_EQ(Detail(*resolved).substr(0, 10), row.qualified ? "(auto FQN)" : "(auto impo") << Writing::Serialize(list);
    }
}

TEST_F(CompletionContextTest, AnItemOfAnOlderListOrUnknownComesBackUnchanged) {
    Open(std::string("<?php\nnamespace App {\nnew Fo$0;\n}") + Library);
    const CompletionList first = Complete({Declared(u"Lib\\Foo"), Declared(u"Lib\\foo")});
    const CompletionList second = Complete({Declared(u"Lib\\BAR")});
    ASSERT_TRUE(Labelled(first, u"Foo") && Labelled(second, u"BAR"));
    const CompletionItem stale = *Labelled(first, u"Foo");
    // The older item stands where "BAR" stands in the newer list.
    ASSERT_EQ(Labelled(first, u"Foo") - first.Items->data(), Labelled(second, u"BAR") - second.Items->data());
    std::optional<CompletionItem> resolved = Resolve(stale);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(Writing::Serialize(*resolved), Writing::Serialize(stale));

    CompletionItem unknown = *Labelled(second, u"BAR");
    unknown.data = *unknown.data + 7;
    resolved = Resolve(unknown);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(Writing::Serialize(*resolved), Writing::Serialize(unknown));
    // The newer item itself resolves.
    resolved = Resolve(*Labelled(second, u"BAR"));
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->AdditionalTextEdits);

    // Without data: no item for VS Code, the item for another editor.
    CompletionItem plain;
    plain.Label = u"x";
    EXPECT_TRUE(Resolve(plain));
    s_.server.Options().Ide = ClientIDE::VSCode;
    EXPECT_FALSE(Resolve(plain));
    EXPECT_TRUE(Resolve(stale));
}

// A template completes PHP inside its pieces only; its markup asks the Blade
// feature, which has nothing for a plain tag. An unopened document completes nothing.
// A list goes to the wire as JSON written into a buffer the context reuses:
// an answer still held keeps its own items while the next list is written.
TEST_F(CompletionContextTest, AnAnswerKeepsItsItemsWhileTheNextListIsWritten) {
    Open(std::string("<?php\nnamespace App {\nnew Fo$0;\n}") + Library);
    lsp::protocol::CompletionParams params;
    params.TextDocument.Uri = text::Utf8ToUtf16(Uri);
    params.Position = caret_;
    const CompletionList held = CompletionHandlers::HandleCompletion(s_.server, params);
    ASSERT_TRUE(held.WrittenItems);
    const std::string written = Writing::Serialize(held);
    ASSERT_NE(written.find(R"("label":"Foo")"), std::string::npos) << written;
    Open(std::string("<?php\nnamespace App {\nfunction f($alpha) { $$0 }\n}") + Library);
    ASSERT_TRUE(Labelled(CompleteAll(), u"$alpha"));
    EXPECT_EQ(Writing::Serialize(held), written);
}

// Items of library declarations are written once per kind of list and
// written again from what was kept: a list of another kind (here other
// flags) writes its own, and a repeated list differs only in its data.
TEST_F(CompletionContextTest, AListWrittenAgainFollowsTheKindOfItsRequest) {
    Open("<?php\nfunction f() { str_con$0 }\n");
    const struct {
        int32_t flags;
        const char* detail;
    } rows[] = {{0x1F1, "(string $haystack, string $needle): bool"},
                {0x1D1, "-"},
                {0x1F1, "(string $haystack, string $needle): bool"}};
    std::vector<std::string> lists;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        s_.server.Options().CompletionFlags = row.flags;
        CompletionList list = CompleteAll();
        const CompletionItem* item = Labelled(list, u"str_contains");
        ASSERT_TRUE(item);
        EXPECT_EQ(Detail(*item), row.detail);
        for (CompletionItem& each : *list.Items)
            each.data.reset();
        lists.push_back(Writing::Serialize(list));
    }
    EXPECT_NE(lists[0], lists[1]);
    EXPECT_EQ(lists[0], lists[2]);
}

// A list of the same kind as the last is written from the last one's items
// in turn; a candidate more, fewer or moved, and a declaration written anew,
// still give each item as its own declaration has it.
TEST_F(CompletionContextTest, AListLikeTheLastGivesEachItemOfItsOwnDeclaration) {
    const struct {
        const char* library; // the functions of Lib, when the other file changes
        std::vector<const char16_t*> names;
        const char* expected; // label and detail of each item, in order
    } rows[] = {
        {"function a($x) {}\nfunction b($x) {}\nfunction c($x) {}", {u"a", u"b", u"c"}, "a($x) b($x) c($x)"},
        {nullptr, {u"a", u"b", u"c"}, "a($x) b($x) c($x)"},
        {nullptr, {u"b", u"a", u"c"}, "b($x) a($x) c($x)"},
        {nullptr, {u"a", u"c"}, "a($x) c($x)"},
        {nullptr, {u"a", u"b", u"c"}, "a($x) b($x) c($x)"},
        {"function a($x, $y) {}\nfunction b() {}\nfunction c($x) {}", {u"a", u"b", u"c"}, "a($x, $y) b() c($x)"},
        {"function a($x) {}\nfunction b($x) {}\nfunction c() {}", {u"a", u"b", u"c"}, "a($x) b($x) c()"},
        {"function d() {}\nfunction b($x) {}\nfunction c() {}", {u"d", u"b", u"c"}, "d() b($x) c()"},
    };
    Open("<?php\nnamespace App {\nx$0;\n}\n");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        if (row.library)
            OpenOther("file:///work/app/lib.php", std::string("<?php\nnamespace Lib;\n") + row.library + "\n");
        std::vector<NodePtr> candidates;
        for (const char16_t* name : row.names)
            candidates.push_back(Declared(std::u16string(u"Lib\\") + name, true));
        const CompletionList list = Complete(candidates);
        std::string items;
        for (const CompletionItem& item : *list.Items)
            items += (items.empty() ? "" : " ") + text::Utf16ToUtf8(item.Label.value_or(u"")) + Detail(item);
        EXPECT_EQ(items, row.expected);
    }
}

TEST_F(CompletionContextTest, TemplatesCompletePhpInTheirPiecesAndUnopenedDocumentsNothing) {
    s_.Open("file:///work/app/view.blade.php", "<div>{{ $x-> }}</div>");
    lsp::protocol::CompletionParams params;
    params.TextDocument.Uri = u"file:///work/app/view.blade.php";
    params.Position = lsp::protocol::Position(0, 13);
    ASSERT_TRUE(Received(CompletionHandlers::HandleCompletion(s_.server, params)).Items);
    EXPECT_TRUE(Context().HasContext());
    params.Position = lsp::protocol::Position(0, 2);
    const CompletionList markup = Received(CompletionHandlers::HandleCompletion(s_.server, params));
    ASSERT_TRUE(markup.Items);
    EXPECT_TRUE(markup.Items->empty());
    EXPECT_FALSE(Context().HasContext());
    params.TextDocument.Uri = u"file:///work/app/none.php";
    EXPECT_TRUE(Received(CompletionHandlers::HandleCompletion(s_.server, params)).Items->empty());
}

// Directives in markup: a snippet stays a snippet over the list's range, a
// plain item gets its own edit over that range.
TEST_F(CompletionContextTest, TemplateMarkupOffersTheDirectivesOverTheTypedLetters) {
    s_.Open("file:///work/app/list.blade.php", "<p>@for</p>");
    lsp::protocol::CompletionParams params;
    params.TextDocument.Uri = u"file:///work/app/list.blade.php";
    params.Position = lsp::protocol::Position(0, 7);
    const CompletionList list = CompletionHandlers::HandleCompletion(s_.server, params);
    ASSERT_TRUE(list.Items);
    const lsp::protocol::Range typed(lsp::protocol::Position(0, 4), lsp::protocol::Position(0, 7));
    EXPECT_EQ(list.ItemDefaults->EditRange, typed);
    const auto* foreach = Labelled(list, u"@foreach");
    ASSERT_TRUE(foreach);
    EXPECT_FALSE(foreach->TextEdit);
    EXPECT_EQ(foreach->TextEditText, u"foreach ($1 as $2)\n$0\n@endforeach");
    const auto* end = Labelled(list, u"@endforeach");
    ASSERT_TRUE(end);
    ASSERT_TRUE(end->TextEdit);
    EXPECT_EQ(end->TextEdit->Range, typed);
    EXPECT_EQ(end->TextEdit->NewText, u"endforeach");
    EXPECT_FALSE(end->TextEditText);
}

TEST_F(CompletionContextTest, ParenthesesAreLeftOutWhenTheyAlreadyFollow) {
    Open(std::string("<?php\nnamespace App {\nfo$0();\n}") + Library);
    const CompletionList list = Complete({Declared(u"Lib\\foo")});
    ASSERT_TRUE(Labelled(list, u"foo"));
    // No format of its own: the list's default, plain text.
    EXPECT_NE(Labelled(list, u"foo")->InsertTextFormat, lsp::protocol::InsertTextFormat::Snippet);
    Open(std::string("<?php\nnamespace App {\nfo$0;\n}") + Library);
    const CompletionList again = Complete({Declared(u"Lib\\foo")});
    ASSERT_TRUE(Labelled(again, u"foo"));
    EXPECT_EQ(Labelled(again, u"foo")->InsertTextFormat, lsp::protocol::InsertTextFormat::Snippet);
}

TEST_F(CompletionContextTest, TriggerCharactersAskOnlyWhereCompletionMayFollow) {
    const struct {
        const char* snippet;
        const char16_t* character;
        bool answered;
    } rows[] = {
        {"<?php\n$a->$0", u">", true},      {"<?php\n$a = 1 >$0", u">", false},
        {"<?php\nA::$0", u":", true},       {"<?php\n$x ? 1 :$0", u":", false},
        {"<?php\nnew $0", u" ", true},      {"<?php\necho $0", u" ", false},
        {"<?php\n\\A\\$0", u"\\", true},    {"<?php\n$a[$0", u"[", true},
        {"<?php\nreturn [$0", u"[", false}, {"<?php\n/** @$0 */", u"@", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.snippet);
        Open(row.snippet, "<?php\n");
        Complete({}, 2, row.character);
        EXPECT_EQ(Context().HasContext(), row.answered);
    }
}

TEST_F(CompletionContextTest, ACaretTypedIntoAParsedTextCompletesInTheParsedScope) {
    // The text with "$this->" does not parse: the caret is followed into the
    // text before the typing, whose tree knows the method and its class.
    Open("<?php\nclass Cart {\n    public function add() {}\n    function f() { $this->$0 }\n}\n",
         "<?php\nclass Cart {\n    public function add() {}\n    function f() { }\n}\n");
    const CompletionList list = CompleteAll(2, u">");
    std::vector<std::u16string> labels;
    for (const CompletionItem& item : *list.Items)
        labels.push_back(item.Label.value_or(u""));
    EXPECT_EQ(labels, (std::vector<std::u16string>{u"add", u"f"}));
    EXPECT_EQ(list.ItemDefaults->EditRange, lsp::protocol::Range({3, 26}, {3, 26}));
    ASSERT_FALSE(list.Items->empty());
    EXPECT_EQ(list.Items->front().InsertTextFormat, lsp::protocol::InsertTextFormat::Snippet);
    std::optional<CompletionItem> resolved = Resolve(list.Items->front());
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->_TextEditSuffix, u"()$0");
}

TEST_F(CompletionContextTest, ADeclarationMarkedIgnoredIsNeverOffered) {
    const struct {
        const char* typed; // written where "$0" stands, after the last parse
        const char16_t* character;
        const char16_t* shown;
    } rows[] = {
        {"$this->$0", u">", u"add"},
        {"new Ca$0", u"", u"Cart"},
    };
    const std::string file = "<?php\nclass Cart {\n    public function add() {}\n    /** @ignore */\n"
                             "    public function hidden() {}\n    function f() { $0 }\n}\n"
                             "/** @ignore */\nclass Cache {}\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        std::string parsed = file;
        parsed.erase(parsed.find("$0"), 2);
        Open(std::string(file).replace(file.find("$0"), 2, row.typed), parsed);
        const CompletionList list = CompleteAll(*row.character ? 2 : 1, row.character);
        EXPECT_TRUE(Labelled(list, row.shown)) << Writing::Serialize(list);
        EXPECT_FALSE(Labelled(list, u"hidden"));
        EXPECT_FALSE(Labelled(list, u"Cache"));
    }
}

TEST_F(CompletionContextTest, AVariableTypedWithItsDollarKeepsItInTheFilter) {
    // The typed "$al" spans its "$": the editor filters with it, so the
    // filter text is the label; the sort text is the bare name either way.
    Open("<?php\nfunction f($alpha) { $al$0; }\n");
    CompletionList list = CompleteAll();
    const CompletionItem* item = Labelled(list, u"$alpha");
    ASSERT_TRUE(item) << Writing::Serialize(list);
    EXPECT_FALSE(item->FilterText);
    EXPECT_EQ(item->SortText, u"alpha");
    // After a lone "$" trigger the same holds.
    Open("<?php\nfunction f($alpha) { $$0; }\n", "<?php\nfunction f($alpha) { }\n");
    list = CompleteAll(2, u"$");
    item = Labelled(list, u"$alpha");
    ASSERT_TRUE(item) << Writing::Serialize(list);
    EXPECT_EQ(item->SortText, u"alpha");
}

// The list's edit range is the identifier being typed at the caret and no
// more: accepting an item never swallows the line break or the text after
// the name, whatever the kind of caret. "«" and "»" mark the range.
TEST_F(CompletionContextTest, TheEditRangeCoversOnlyTheTypedIdentifier) {
    const struct {
        const char* snippet;
        int32_t trigger;
        const char16_t* character;
    } rows[] = {
        {"<?php\nclass A {}\nnew «»$0\nfoo();\n", 2, u" "},
        {"<?php\nclass A {}\nnew «»$0\n", 2, u" "},
        {"<?php\nclass A {}\nnew «A»$0\nfoo();\n", 1, u""},
        {"<?php\nclass A {}\nnew «A$0»\n", 1, u""},
        {"<?php\nclass A {}\nnew «»$0 ;\n", 2, u" "},
        {"<?php\nclass A {}\nnew «A»$0(1);\n", 1, u""},
        {"<?php\nclass A {}\nclass B extends «»$0\n{}\n", 2, u" "},
        {"<?php\nclass A {}\nclass B implements «»$0\n{}\n", 2, u" "},
        {"<?php\nuse «»$0\nclass B {}\n", 2, u" "},
        {"<?php\n$a = 1;\n$a->«»$0\nfoo();\n", 2, u">"},
        {"<?php\nclass A { const X = 1; }\nA::«»$0\nfoo();\n", 2, u":"},
        {"<?php\nfunction f($alpha) {\n«$»$0\n}\n", 2, u"$"},
        {"<?php\nfunction f($alpha) {\n«$al»$0\n}\n", 1, u""},
        {"<?php\nfunction f() {\n«st»$0\n}\n", 1, u""},
        {"<?php\n«\\A\\»$0\nfoo();\n", 2, u"\\"},
        {"<?php\nfunction f(): «»$0\n{}\n", 1, u""},
        {"<?php\n/**\n * «@»$0\n */\nfunction f() {}\n", 2, u"@"},
        {"<?php\nclass A {}\nf(new «»$0);\n", 2, u" "},
        {"<?php\nclass A {}\nf(new «A»$0);\n", 1, u""},
        {"<?php\nclass A {}\n$x = [new «»$0];\n", 2, u" "},
        {"<?php\n$a = 1;\n$a->«fo»$0();\n", 1, u""},
        {"<?php\n$a = 1;\n$a->«»$0;\n", 2, u">"},
        {"<?php\n$a = 1;\n$a->«»$0 \n", 2, u">"},
        {"<?php\nclass A { const X = 1; }\nf(A::«»$0);\n", 2, u":"},
        {"<?php\nclass A { const X = 1; }\nA::«X$0»;\n", 1, u""},
        {"<?php\nclass A {}\nnew «\\»$0\n", 2, u"\\"},
        {"<?php\nclass A {}\ninstanceof_test($a instanceof «»$0\n);\n", 2, u" "},
        {"<?php\nclass A {}\ntry {} catch («»$0\n", 1, u""},
        {"<?php\nfunction f() {\n    «»$0\n}\n", 1, u""},
        {"<?php\nfunction f() {\n    «»$0    \n}\n", 1, u""},
        {"<?php\nnamespace A;\nuse «A\\»$0\n", 2, u"\\"},
        {"<?php\n$_SERVER[«»$0\n];\n", 2, u"["},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.snippet);
        std::string snippet = row.snippet;
        const std::size_t open = snippet.find("«");
        snippet.erase(open, 2);
        const std::size_t close = snippet.find("»");
        snippet.erase(close, 2);
        std::size_t caret = snippet.find("$0");
        const std::size_t from = open > caret ? open - 2 : open;
        const std::size_t to = close > caret ? close - 2 : close;
        Open(snippet);
        const CompletionList list = CompleteAll(row.trigger, row.character);
        if (!list.ItemDefaults || !list.ItemDefaults->EditRange) {
            ADD_FAILURE() << "no edit range";
            continue;
        }
        auto offset = [&](const lsp::protocol::Position& position) {
            std::size_t at = 0;
            for (int32_t line = 0; line < position.Line; ++line)
                at = text_.find('\n', at) + 1;
            return at + position.Character;
        };
        const lsp::protocol::Range range = *list.ItemDefaults->EditRange;
        EXPECT_EQ(range.Start.Line, range.End.Line);
        EXPECT_EQ(text_.substr(offset(range.Start), offset(range.End) - offset(range.Start)),
                  text_.substr(from, to - from));
        EXPECT_EQ(offset(range.Start), from);
    }
}

/// A stand-in for the AI engine: a listening Unix socket in a fresh folder.
class FakeEngine {
public:
    FakeEngine() {
        char pattern[] = "/tmp/qv-engine-XXXXXX";
        dir_ = mkdtemp(pattern);
        path_ = dir_ + "/engine.sock";
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
    }
    ~FakeEngine() {
        if (accepted_ >= 0)
            ::close(accepted_);
        ::close(listener_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Path() const { return path_; }
    /// Waits for the server's connection.
    void Accept() { accepted_ = ::accept(listener_, nullptr, nullptr); }
    /// The method name and the JSON arguments of the next call the server
    /// sent (left unanswered); empty when none comes.
    std::vector<std::string> ReadCall() {
        auto byte = [&]() -> int {
            // The limit only ends a wait that would otherwise hang the run.
            pollfd ready{accepted_, POLLIN, 0};
            unsigned char c;
            if (::poll(&ready, 1, 60000) != 1 || ::recv(accepted_, &c, 1, 0) != 1)
                return -1;
            return c;
        };
        auto varint = [&]() {
            int32_t value = 0;
            for (int shift = 0, c; (c = byte()) >= 0; shift += 7) {
                value |= (c & 0x7f) << shift;
                if (!(c & 0x80))
                    return value;
            }
            return -1;
        };
        std::string body(static_cast<std::size_t>(std::max(varint(), 0)), '\0');
        for (char& c : body)
            c = static_cast<char>(byte());
        // Type 0 (a call), the call's number, the method's name ending in a
        // 0 byte, then the count of arguments, each its length and its JSON.
        std::size_t at = 1;
        auto read = [&]() {
            int32_t value = 0;
            for (int shift = 0; at < body.size(); shift += 7) {
                const auto c = static_cast<unsigned char>(body[at++]);
                value |= (c & 0x7f) << shift;
                if (!(c & 0x80))
                    break;
            }
            return value;
        };
        if (body.empty() || body[0] != 0)
            return {};
        read();
        const std::size_t end = body.find('\0', at);
        if (end == std::string::npos)
            return {};
        std::vector<std::string> call{body.substr(at, end - at)};
        at = end + 1;
        for (int32_t count = read(); count > 0 && at < body.size(); --count) {
            const auto length = static_cast<std::size_t>(read());
            call.push_back(body.substr(at, length));
            at += length;
        }
        return call;
    }
    /// True once the server has closed its end.
    bool PeerClosed() const {
        char byte;
        return ::recv(accepted_, &byte, 1, 0) == 0;
    }

private:
    std::string dir_;
    std::string path_;
    int listener_ = -1;
    int accepted_ = -1;
};

/// Names the engine's pipe to the server and waits until the server holds
/// the connection.
void Connect(testing::ServerFixture& s, FakeEngine& engine) {
    s.Send(R"({"method":"quorvale/quillmindNamedPipe","params":{"name":")" + engine.Path() + R"("}})");
    engine.Accept();
    // The pool finishes the connection after the engine accepted it; the
    // limit only ends a wait that would otherwise hang the run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!s.server.Completion().Engine() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
}

TEST(CompletionEngineTest, ANamedPipeConnectsTheEngineOnThePoolAndTheServerKeepsItUntilItEnds) {
    FakeEngine engine;
    {
        testing::ServerFixture s;
        s.Initialize();
        // No name, or an empty one: nothing to connect.
        s.Send(R"({"method":"quorvale/quillmindNamedPipe","params":{}})");
        s.Send(R"({"method":"quorvale/quillmindNamedPipe","params":{"name":""}})");
        EXPECT_EQ(s.server.Completion().Engine(), nullptr);
        // A bare name that would leave the temporary folder is refused.
        s.Send(R"({"method":"quorvale/quillmindNamedPipe","params":{"name":"../etc/engine"}})");
        EXPECT_EQ(s.server.Completion().Engine(), nullptr);

        Connect(s, engine);
        ASSERT_NE(s.server.Completion().Engine(), nullptr);
    }
    // The server's end goes with the server.
    EXPECT_TRUE(engine.PeerClosed());
}

// The engine reads the editor's text: it is asked where the name being
// completed starts there, also when the text was typed after the last parse
// and the tree's offsets lag behind ("«" marks the start).
TEST_F(CompletionContextTest, ThePreSelectionAsksTheEngineWhereTheTypedNameStartsInTheEditorsText) {
    FakeEngine engine;
    Connect(s_, engine);
    ASSERT_NE(s_.server.Completion().Engine(), nullptr);
    constexpr const char* Cart = "<?php\nclass Cart {\n    public function add() {}\n    function f() { }\n}\n";
    const struct {
        const char* snippet;
        const char* parsed; // the text of the tree, null: the snippet's
        int32_t trigger;
        const char16_t* character;
    } rows[] = {
        {"<?php\nclass Cart {\n    public function add() {}\n    function f() { $this->«$0 }\n}\n", Cart, 2, u">"},
        {"<?php\nclass Cart {\n    public function add() {}\n    function f() { $this->«ad$0 }\n}\n", Cart, 1, u""},
        {"<?php\nfunction f($alpha) { «$al$0 }\n", "<?php\nfunction f($alpha) { }\n", 1, u""},
        {"<?php\nfunction f($alpha) { «$al$0; }\n", nullptr, 1, u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.snippet);
        std::string snippet = row.snippet;
        const std::size_t start = snippet.find("«");
        snippet.erase(start, 2);
        Open(snippet, row.parsed ? std::optional<std::string>(row.parsed) : std::nullopt);
        CompleteAll(row.trigger, row.character);
        ASSERT_TRUE(Context().HasContext());
        const std::vector<std::string> call = engine.ReadCall();
        ASSERT_EQ(call.size(), 3u);
        EXPECT_EQ(call[0], "Predict");
        EXPECT_EQ(call[1], "\"" + std::string(Uri) + "\"");
        EXPECT_EQ(call[2], std::to_string(start));
    }
}

} // namespace
} // namespace quorvale::php::languageserver
