// References, implementations, highlights and linked editing through the
// server's handlers over a workspace on disk: closed files, the constructor's
// `new` keywords, the "Strict" scope, "search.exclude", and the linked-editing
// session kept through edits and forgotten by other elements.
#include "server/ReferencesHandlers.h"

#include "ServerFixture.h"
#include "WorkspaceTempTree.h"
#include "nodes/TreeCache.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::protocol::Position;
using testing::ServerFixture;
using testing::TakeCaret;
using testing::WorkspaceTempTree;
using Files = std::vector<std::pair<std::string, std::string>>;

/// A workspace loaded from disk, closed files all, with "main.php" opened
/// holding the caret.
struct Workspace {
    // The files are written before Initialize so that the server finds them when it loads the
    // folder. The settings follow as a client notification, which needs a server that is already
    // initialized. Draining the queues last lets a test start with the loading work done.
    explicit Workspace(const Files& files, const std::string& settings = "") {
        refactoring::visitors::RegisterMemberSearches();
        refactoring::visitors::RegisterKeywordAndLabelSearches();
        for (const auto& [name, content] : files)
            tree.File(name, content);
        s.Initialize(tree.InitializeParams());
        if (!settings.empty())
            s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{)" + settings + "}}}");
        s.DrainQueues();
    }
    // The tree cache is one instance shared by the process, so trees left in it would outlive this
    // workspace and could be met by the next one. This body runs before the members are destroyed,
    // while the server still exists.
    ~Workspace() { nodes::TreeCache::Instance().Clear(); }

    /// Opens `name` with `text` ("|" at the caret) and gives the caret.
    Position Open(const std::string& name, std::string text) {
        // TakeCaret has to come first, because it takes the mark out of `text` and the server must
        // be given PHP without it. For "class Bo|x {}" the caret is at character 8 and the
        // document opened reads "class Box {}".
        const Position caret = TakeCaret(text);
        s.Open(tree.Uri(name), text);
        s.DrainQueues();
        return caret;
    }

    /// "name:line:character+length" of each location, the file's name
    /// relative to the workspace.
    std::vector<std::string> Describe(const std::vector<lsp::protocol::Location>& locations) const {
        std::vector<std::string> found;
        const std::string root = tree.Uri() + "/";
        for (const auto& location : locations) {
            std::string uri = text::Utf16ToUtf8(location.Uri.value_or(u""));
            // A URI outside the workspace, or the empty one of a location without a URI, is left
            // as it is, so a stray result shows up in the failed comparison.
            if (uri.starts_with(root))
                uri.erase(0, root.size());
            found.push_back(uri + ":" + std::to_string(location.Range.Start.Line) + ":" +
                            std::to_string(location.Range.Start.Character) + "+" +
                            std::to_string(location.Range.End.Character - location.Range.Start.Character));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // Only the document and the position are set; the other fields keep their defaults. The
    // highlight request further down is given the same parameters.
    lsp::protocol::ReferenceParams At(const std::string& name, Position caret) const {
        lsp::protocol::ReferenceParams params;
        params.TextDocument.Uri = tree.Uri16(name);
        params.Position = caret;
        return params;
    }

    WorkspaceTempTree tree;
    // Declared after `tree`, so it is destroyed first: the server goes before the workspace it was
    // initialized from.
    ServerFixture s;
};

// From a constructor the search reports the `new` keyword and not the class name after it: in `$b
// = new Box(1);` the keyword starts at character 5, hence "use.php:1:5+3". `new Crate()` creates
// another class and is left out.
TEST(ReferencesHandlersTest, ReferencesCoverClosedFilesAndConstructorKeywords) {
    // The `Closed` files are written to disk and never opened, and `Settings` is a fragment in the
    // form the Workspace constructor takes. In the two scope cases the possible reference is the
    // string in `[$this, 'run']`, reported with its quotes: it starts at character 32 and is five
    // characters long.
    struct Case {
        const char* Name;
        Files Closed;
        std::string Main;
        std::string Settings;
        std::vector<std::string> Expected;
    } cases[] = {
        {"a class used in closed files",
         {{"use.php", "<?php\nfunction f(Box $b) { return new Box(); }\n"}},
         "<?php\nclass Bo|x {}\n",
         "",
         {"main.php:1:6+3", "use.php:1:11+3", "use.php:1:32+3"}},
        {"a constructor: its declaration and each new of its class at the keyword",
         {{"use.php", "<?php\n$b = new Box(1);\n$c = new \\Box;\n$d = new Crate();\n"}},
         "<?php\nclass Box {\n  function __constr|uct($n = 0) {}\n}\nclass Crate {}\n",
         "",
         {"main.php:2:11+11", "use.php:1:5+3", "use.php:2:5+3"}},
        {"a constructor spelled in another letter case",
         {{"use.php", "<?php\n$b = new Box(1);\n"}},
         "<?php\nclass Box {\n  function __Constr|uct($n = 0) {}\n}\n",
         "",
         {"main.php:2:11+11", "use.php:1:5+3"}},
        {"possible references are kept under the default scope",
         {{"use.php", "<?php\nclass U extends Box {\n  function g() { return [$this, 'run']; }\n}\n"}},
         "<?php\nclass Box {\n  function r|un() {}\n}\n",
         "",
         {"main.php:2:11+3", "use.php:2:32+5"}},
        {"the strict scope keeps the exact ones alone",
         {{"use.php", "<?php\nclass U extends Box {\n  function g() { return [$this, 'run']; }\n}\n"}},
         "<?php\nclass Box {\n  function r|un() {}\n}\n",
         R"("php.navigation.referencesScope":"Strict")",
         {"main.php:2:11+3"}},
        {"search.exclude drops a folder's files",
         {{"excluded/use.php", "<?php\nnew Box();\n"}, {"kept.php", "<?php\nnew Box();\n"}},
         "<?php\nclass Bo|x {}\n",
         R"("search.exclude":{"excluded/**":true})",
         {"kept.php:1:4+3", "main.php:1:6+3"}},
    };
    for (const auto& c : cases) {
        // A new workspace for each case keeps files and settings apart; the "Strict" scope of one
        // case would otherwise still hold in the next.
        Workspace w(c.Closed, c.Settings);
        const Position caret = w.Open("main.php", c.Main);
        EXPECT_EQ(w.Describe(ReferencesHandlers::HandleFindReferences(w.s.server, w.At("main.php", caret), {})),
                  c.Expected)
            << c.Name;
    }
}

// Both files match the excluded pattern. The `new Box()` of other.php is dropped, while the file
// that declares the class still gives its declaration and its own use.
TEST(ReferencesHandlersTest, SearchExcludeKeepsTheElementsOwnFile) {
    Workspace w(Files{{"excluded/other.php", "<?php\nnew Box();\n"}}, R"("search.exclude":{"excluded/**":true})");
    const Position caret = w.Open("excluded/main.php", "<?php\nclass Bo|x {}\nnew Box();\n");
    EXPECT_EQ(w.Describe(ReferencesHandlers::HandleFindReferences(w.s.server, w.At("excluded/main.php", caret), {})),
              (std::vector<std::string>{"excluded/main.php:1:6+3", "excluded/main.php:2:4+3"}));
}

// B reaches Shape only through A, so the search has to follow inheritance and not just read
// `implements` lists. C is unrelated, and the interface is not listed among its own
// implementations.
TEST(ReferencesHandlersTest, ImplementationsOfAnInterface) {
    Workspace w(Files{{"impl.php", "<?php\nclass A implements Shape {}\nclass B extends A {}\nclass C {}\n"}});
    const Position caret = w.Open("main.php", "<?php\ninterface Sha|pe {}\n");
    lsp::protocol::ImplementationParams params;
    params.TextDocument.Uri = w.tree.Uri16("main.php");
    params.Position = caret;
    const auto found = ReferencesHandlers::HandleFindImplementation(w.s.server, params, {});
    // An assertion and not an expectation, since the next check dereferences the optional.
    ASSERT_TRUE(found);
    EXPECT_EQ(w.Describe(*found), (std::vector<std::string>{"impl.php:1:6+1", "impl.php:2:6+1"}));
    // A document that is not open has no answer.
    params.TextDocument.Uri = w.tree.Uri16("impl.php");
    EXPECT_FALSE(ReferencesHandlers::HandleFindImplementation(w.s.server, params, {}));
}

TEST(ReferencesHandlersTest, HighlightsAndTheLinkedEditingSession) {
    Workspace w(Files{}, R"("php.linkedEditing.variables":true)");
    std::string text = "<?php\nfunction f() {\n  $count = 1;\n  return $co|unt + strlen('x');\n}\n";
    const Position onVariable = TakeCaret(text);
    w.s.Open(w.tree.Uri("main.php"), text);
    lsp::protocol::LinkedEditingRangeParams params;
    params.TextDocument.Uri = w.tree.Uri16("main.php");
    params.Position = onVariable;
    // The handlers share this object: the linked-editing request fills it, and a highlight request
    // may empty it. The calls below depend on the state left by the ones before them.
    LinkedEditingSession session;
    auto ranges = ReferencesHandlers::ProcessLinkedEditingRange(w.s.server, params, session);
    ASSERT_TRUE(ranges && ranges->ranges);
    ASSERT_EQ(ranges->ranges->size(), 2u);
    EXPECT_EQ((*ranges->ranges)[0].Start.Line, 2);
    EXPECT_EQ((*ranges->ranges)[1].Start.Line, 3);
    ASSERT_FALSE(session.IsEmpty());

    // The variable's highlights keep the session; the function's end it.
    auto highlights = ReferencesHandlers::ProcessHighlight(w.s.server, params, session);
    EXPECT_EQ(highlights.size(), 2u);
    EXPECT_FALSE(session.IsEmpty());
    // In "  return $count + strlen('x');" the variable covers characters 9 to 15 and `strlen` 18
    // to 24, so character 20 lies inside the function's name.
    params.Position = {3, 20}; // on "strlen"
    highlights = ReferencesHandlers::ProcessHighlight(w.s.server, params, session);
    EXPECT_TRUE(session.IsEmpty());

    // Off by the setting: null, and the session is forgotten.
    params.Position = onVariable;
    // The session was emptied just above, so it is filled again here. Without this step the last
    // check would hold even if switching the setting off forgot nothing.
    ASSERT_TRUE(ReferencesHandlers::ProcessLinkedEditingRange(w.s.server, params, session));
    w.s.Send(
        R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.linkedEditing.variables":false}}})");
    EXPECT_FALSE(ReferencesHandlers::ProcessLinkedEditingRange(w.s.server, params, session));
    EXPECT_TRUE(session.IsEmpty());
}

TEST(ReferencesHandlersTest, HighlightsLeaveOutPlacesOutsideTheTemplate) {
    // The loop variable is declared in generated PHP (a "@var" comment the
    // template does not show): only its place in the template is shown.
    Workspace w(Files{});
    std::string text = "@foreach($items as $item)\n{{ $lo|op->index }}\n@endforeach\n";
    const Position caret = TakeCaret(text);
    w.s.Open(w.tree.Uri("view.blade.php"), text);
    lsp::protocol::TextDocumentPositionParams params;
    params.TextDocument.Uri = w.tree.Uri16("view.blade.php");
    params.Position = caret;
    LinkedEditingSession session;
    std::vector<std::string> found;
    for (const auto& highlight : ReferencesHandlers::ProcessHighlight(w.s.server, params, session))
        found.push_back(std::to_string(highlight.Range.Start.Line) + ":" +
                        std::to_string(highlight.Range.Start.Character) + "-" +
                        std::to_string(highlight.Range.End.Character));
    EXPECT_EQ(found, (std::vector<std::string>{"1:3-8"}));
}

TEST(ReferencesHandlersTest, SearchesSeeAnEditOfAnotherDocumentAtOnce) {
    // "other.php" is edited and, before anything parses it, a search starts
    // in "main.php": it must find what the edit wrote, not what was there.
    enum Request { References, Implementations, Highlights };
    // `Before` is the text the server has already processed and `After` the text of the pending
    // edit. A search over stale text fails visibly: `helper();` at other.php:2:0 would be missing,
    // and with C still extending P the second `run` would be highlighted too.
    const struct {
        const char* Name;
        Request Asked;
        std::string Before;
        std::string After;
        std::string Main;
        std::vector<std::string> Expected;
    } cases[] = {
        {"references find a call the edit added",
         References,
         "<?php\nfunction helper() {}\n",
         "<?php\nfunction helper() {}\nhelper();\n",
         "<?php\nhelp|er();\n",
         {"main.php:1:0+6", "other.php:1:9+6", "other.php:2:0+6"}},
        {"implementations find a class the edit added",
         Implementations,
         "<?php\n",
         "<?php\nclass Square implements Shape {}\n",
         "<?php\ninterface Sha|pe {}\n",
         {"other.php:1:6+6"}},
        // Without the base class the edit removed, the call through P is
        // another method.
        {"highlights follow a base class the edit removed",
         Highlights,
         "<?php\nclass P { function run() {} }\nclass C extends P {}\n",
         "<?php\nclass P { function run() {} }\nclass C {}\n",
         "<?php\n(new C)->ru|n();\n(new P)->run();\n",
         {"main.php:1:9+3"}},
    };
    for (const auto& c : cases) {
        Workspace w(Files{});
        // Workspace::Open takes a caret from its text, so a mark is added at the end; the position
        // it returns is not needed here.
        w.Open("other.php", c.Before + "|");
        const Position caret = w.Open("main.php", c.Main);
        // No DrainQueues follows this edit, unlike in Workspace::Open. Draining here would let the
        // edit be processed before the search and take away the situation being tested.
        w.s.ReplaceText(w.tree.Uri("other.php"), 2, c.After);
        std::vector<lsp::protocol::Location> found;
        if (c.Asked == References) {
            found = ReferencesHandlers::HandleFindReferences(w.s.server, w.At("main.php", caret), {});
        } else if (c.Asked == Implementations) {
            lsp::protocol::ImplementationParams params;
            params.TextDocument.Uri = w.tree.Uri16("main.php");
            params.Position = caret;
            // No answer becomes an empty list, which then fails the comparison under the case's
            // name instead of dereferencing an empty optional.
            found = ReferencesHandlers::HandleFindImplementation(w.s.server, params, {}).value_or(found);
        } else {
            // Highlights carry a range but no URI, as they belong to the document asked about.
            // Wrapping them as locations in main.php lets Describe serve the three kinds of
            // request.
            LinkedEditingSession session;
            for (const auto& highlight :
                 ReferencesHandlers::ProcessHighlight(w.s.server, w.At("main.php", caret), session))
                found.push_back(lsp::protocol::Location{w.tree.Uri16("main.php"), highlight.Range});
        }
        EXPECT_EQ(w.Describe(found), c.Expected) << c.Name;
    }
}

TEST(ReferencesHandlersTest, AFileClosedWithUnparsedEditsIsSearchedInItsLastText) {
    // The editor saves and closes a document it has just edited; a search
    // that comes before the disk's text is read meets the document's text.
    Workspace w(Files{{"other.php", "<?php\nhelper();\n"}});
    // The document is opened with the same text as on disk and drained, so the server first knows
    // `helper()` at character 0. A result of "other.php:1:0+6" at the end would therefore come
    // from the old text.
    w.Open("other.php", "<?php\nhelper();\n|");
    const Position caret = w.Open("main.php", "<?php\nfunction help|er() {}\n");
    const std::string edited = "<?php\n$x = 1; helper();\n";
    // The edit, the save and the close follow one another with no drain between them, so the
    // search meets work still queued. In `$x = 1; helper();` the call has moved to character 8.
    w.s.ReplaceText(w.tree.Uri("other.php"), 2, edited);
    w.tree.File("other.php", edited);
    w.s.Close(w.tree.Uri("other.php"));
    EXPECT_EQ(w.Describe(ReferencesHandlers::HandleFindReferences(w.s.server, w.At("main.php", caret), {})),
              (std::vector<std::string>{"main.php:1:9+6", "other.php:1:8+6"}));
}

TEST(ReferencesHandlersTest, TrackedVariableNames) {
    // The dollar is optional and may stand only at the front, so "$$a" and "a$" are refused. The
    // empty text and a lone "$" are accepted, and letters reach beyond ASCII: the two escapes are
    // a titlecase letter and a modifier letter.
    const std::pair<std::u16string, bool> cases[] = {
        {u"", true},        {u"$count", true}, {u"count_2", true}, {u"$", true},   {u"$été", true}, {u"\u01C5x", true},
        {u"\u02B0x", true}, {u"$a b", false},  {u"$$a", false},    {u"a$", false}, {u"a-b", false}, {u"$a;", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(LinkedEditingSession::IsTrackedVariableName(text), expected) << text::Utf16ToUtf8(text);
}

TEST(ReferencesHandlersTest, SessionSpansFollowTheEdits) {
    using text::snapshot::TextSnapChange;
    // "$a = 1; echo $a;" with the variable at 6 and 19.
    const std::u16string code = u"<?php\n$a = 1; echo $a;\n";
    auto first = std::make_shared<text::snapshot::TextSnap>(nullptr, code, 1);
    const std::u16string uri = u"file:///w/main.php";
    const LinkedEditingSession session(first, syntax::Span(6, 2), {syntax::Span(6, 2), syntax::Span(19, 2)}, uri);
    // Typing "bc" after the first "$a" (the editor's linked edit does the
    // same at the second place).
    const TextSnapChange typed[] = {TextSnapChange(syntax::Span(8, 0), u"bc"),
                                    TextSnapChange(syntax::Span(21, 0), u"bc")};
    // Both changes are given in offsets of the first snapshot. The second insertion is at 21,
    // which is 19 + 2, and is not moved by the two characters inserted before it.
    std::shared_ptr<text::snapshot::ITextSnap> second = first->CreateNext(typed, 2);
    // Both ends of the variable count as inside: in the first text the span runs from character 0
    // to 2, so 2 applies and 3 does not. After the edit the name is `$abc`, and its end has moved
    // to 4.
    const struct {
        const char* Name;
        std::u16string Uri;
        std::shared_ptr<text::snapshot::ITextSnap> Snapshot;
        Position At;
        bool Applies;
    } cases[] = {
        {"the variable's start", uri, first, {1, 0}, true},
        {"just after its end", uri, first, {1, 2}, true},
        {"past it", uri, first, {1, 3}, false},
        {"another document", u"file:///w/other.php", first, {1, 1}, false},
        {"the grown name, at its new end", uri, second, {1, 4}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session.IsAppliableTo(c.Uri, c.Snapshot, c.At), c.Applies) << c.Name;
    // A session made by the default constructor holds no variable, so it applies nowhere and has
    // no ranges to give.
    EXPECT_FALSE(LinkedEditingSession().IsAppliableTo(uri, first, {1, 0}));
    EXPECT_FALSE(LinkedEditingSession().GetEditingRanges(first));

    // The first span grows from two characters to four. The second one grows as well and is pushed
    // on by the two characters inserted earlier on the line, so 13 to 15 becomes 15 to 19.
    const auto ranges = session.GetEditingRanges(second);
    ASSERT_TRUE(ranges && ranges->ranges);
    ASSERT_EQ(ranges->ranges->size(), 2u);
    EXPECT_EQ((*ranges->ranges)[0].Start.Character, 0);
    EXPECT_EQ((*ranges->ranges)[0].End.Character, 4);
    EXPECT_EQ((*ranges->ranges)[1].Start.Character, 15);
    EXPECT_EQ((*ranges->ranges)[1].End.Character, 19);

    // A blank typed into the name makes it no variable: the session no
    // longer applies there.
    const TextSnapChange blank[] = {TextSnapChange(syntax::Span(7, 0), u" ")};
    // This starts from `first` again, not from the grown text. The blank goes between "$" and "a",
    // and the position asked about is still within the tracked span, so it is the name check that
    // refuses it.
    std::shared_ptr<text::snapshot::ITextSnap> broken = first->CreateNext(blank, 2);
    EXPECT_FALSE(session.IsAppliableTo(uri, broken, {1, 1}));
}

} // namespace
} // namespace quorvale::php::languageserver
