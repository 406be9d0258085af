// Prepare rename and rename through the server: which elements may be
// renamed, and the error answers of renames that cannot be made.
#include "server/RenameHandlers.h"
#include "ServerFixture.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "support/OperationCanceledException.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

using quorvale::languageserver::protocol::NodeKind;
using quorvale::languageserver::protocol::Position;

// The helpers put PHP with a caret mark into a running server and return the outcome as a string,
// so the tests can be tables of rows. GoogleTest builds a new fixture for each test, but the rows
// of one test share a server, and their documents stay open beside each other.
class RenameHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the server's program does at its start.
        refactoring::visitors::RegisterMemberSearches();
        refactoring::visitors::RegisterKeywordAndLabelSearches();
        // The root is only a URI here: nothing is written to disk, and the documents come from the
        // calls to Open. Those under this root count as the workspace's own code.
        s.Initialize(R"({"capabilities":{},"rootUri":"file:///qv-rename"})");
    }

    // Opens the text (its "|" marks the caret) as a new document and gives
    // the caret's position.
    Position OpenAt(std::string text, std::string& uri) {
        // The mark is taken out before the text is opened, so the server sees plain PHP and the
        // position fits the text it holds.
        const Position position = testing::ServerFixture::TakeCaret(text);
        // `uri` is both input and output. An empty one is filled with a fresh name, main1.php and
        // then main2.php, so that a row does not reopen the document of an earlier row; a given
        // one is used unchanged.
        if (uri.empty())
            uri = "file:///qv-rename/main" + std::to_string(++documents_) + ".php";
        s.Open(uri, text);
        return position;
    }

    // The range prepared at the caret as "line:start-end", or "null".
    std::string Prepare(const std::string& text) {
        std::string uri;
        quorvale::languageserver::protocol::PrepareRenameParams params;
        // OpenAt must run before the URI is copied into the parameters, because it is what fills
        // in the empty `uri`.
        params.Position = OpenAt(text, uri);
        params.TextDocument.Uri = text::Utf8ToUtf16(uri);
        const auto range = RenameHandlers::ProcessPrepareRename(s.server, params);
        if (!range)
            return "null";
        return std::to_string(range->Start.Line) + ":" + std::to_string(range->Start.Character) + "-" +
               std::to_string(range->End.Character);
    }

    // The answer of "textDocument/rename" on the wire.
    std::string Rename(const std::string& text, const std::string& newName, std::string uri = {}) {
        // `uri` is a copy of the caller's string, and when it is empty OpenAt gives it the name
        // used in the request below.
        const Position position = OpenAt(text, uri);
        // Messages written so far are taken away first. The request id is the same on every call,
        // so an earlier answer left in the output could pass for this one.
        s.Take();
        // The new name goes through Quote because rows may hold characters that JSON must escape.
        // The URI is pasted in raw, so it has to be one that needs no escaping.
        s.Send(R"({"id":7,"method":"textDocument/rename","params":{"textDocument":{"uri":")" + uri +
               R"("},"position":{"line":)" + std::to_string(position.Line) + R"(,"character":)" +
               std::to_string(position.Character) + R"(},"newName":)" + testing::ServerFixture::Quote(newName) + "}}");
        const std::vector<std::string> answers = s.Take(R"("id":7)");
        // Calling back() on an empty vector would be undefined behaviour. The text "no answer"
        // makes the caller's check fail with a readable message instead.
        return answers.empty() ? "no answer" : answers.back();
    }

    testing::ServerFixture s;
    // Counts the names handed out by OpenAt; it starts again at zero for each test, together with
    // the server.
    int documents_ = 0;
};

// Prepare has to agree with the rename itself: what the rename would refuse as PHP's own gives
// "null" here, so the editor does not offer it. The last rows are the counterpart, where a name
// like `strlen` resolves to a declaration of the project.
TEST_F(RenameHandlersTest, OnlyNamedElementsOfTheWorkspacePrepare) {
    // `expected` has the form that Prepare builds. Variables and fields include their dollar: in
    // `class A { public $width; }` the range runs from 17, the "$", to 23.
    const struct {
        const char* name;
        const char* code;
        const char* expected;
    } rows[] = {
        {"local variable", "<?php\nfunction f() { $lo|cal = 1; return $local; }", "1:15-21"},
        {"global variable", "<?php\n$gl|obal = 1;", "1:0-7"},
        {"function", "<?php\nfunction ma|ke() {}", "1:9-13"},
        {"type", "<?php\nclass B|ox {}", "1:6-9"},
        {"constant", "<?php\nconst LI|MIT = 1;", "1:6-11"},
        {"label", "<?php\nfunction f() { goto e|nd; end: }", "1:20-23"},
        {"field", "<?php\nclass A { public $wi|dth; }", "1:17-23"},
        {"method", "<?php\nclass A { function o|pen() {} }", "1:19-23"},
        {"class constant", "<?php\nclass A { const M|AX = 1; }", "1:16-19"},
        // Keywords and $this have no name of their own.
        {"keyword", "<?php\nfore|ach ([] as $x) {}", "null"},
        {"$this", "<?php\nclass A { function f() { return $th|is; } }", "null"},
        {"nothing", "<?php\necho 1;|", "null"},
        // A doc type's self has no span of its own: its range would be the
        // file's first characters.
        {"self in a doc type", "<?php\nclass A {\n/** @return se|lf */\nfunction f() { return $this; } }", "null"},
        {"static in a doc type", "<?php\nclass A {\n/** @return stat|ic */\nfunction f() { return $this; } }", "null"},
        // PHP's magic constants are no names to rename.
        {"magic constant", "<?php\necho __LI|NE__;", "null"},
        {"magic constant in lower case", "<?php\necho __di|r__;", "null"},
        // What the rename refuses as PHP's own is not offered.
        {"built-in function", "<?php\necho strl|en('a');", "null"},
        {"built-in function from a namespace", "<?php\nnamespace App;\necho strl|en('a');", "null"},
        {"define", "<?php\ndef|ine('LIMIT', 1);", "null"},
        {"built-in class", "<?php\nnew ArrayOb|ject();", "null"},
        {"built-in constant", "<?php\necho PHP_E|OL;", "null"},
        {"built-in method", "<?php\n$a = new ArrayObject();\necho $a->cou|nt();", "null"},
        {"built-in class constant", "<?php\necho ArrayObject::STD_PROP_LI|ST;", "null"},
        {"a method implementing PHP's interface",
         "<?php\nclass Bag implements Countable { function cou|nt(): int { return 0; } }", "null"},
        {"magic method", "<?php\nclass A { function __constr|uct() {} }", "null"},
        {"magic method in another letter case", "<?php\nclass A { function __toStr|ING() { return ''; } }", "null"},
        // The project's own names beside PHP's.
        {"function of a namespace", "<?php\nnamespace App;\nfunction strlen() {}\nstrl|en();", "3:0-6"},
        {"a method implementing the project's interface",
         "<?php\ninterface Shape { function area(); }\nclass Sq implements Shape { function ar|ea() {} }", "2:37-41"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Prepare(row.code), row.expected) << row.name;
}

// The kind is a set of bits, so the check must look at the kind proper and ignore flags added to
// it. `Type | Namespace` can be renamed although `Namespace` alone cannot, and `IsTypeMember`
// alone is a flag with no kind behind it.
TEST_F(RenameHandlersTest, RenameableKinds) {
    const struct {
        NodeKind kind;
        bool renameable;
    } rows[] = {
        {NodeKind::GlobalVariable, true},
        {NodeKind::LocalVariable, true},
        {NodeKind::Function, true},
        {NodeKind::Type, true},
        {NodeKind::Constant, true},
        {NodeKind::Label, true},
        {NodeKind::Field, true},
        {NodeKind::Method, true},
        {NodeKind::ClassConstant, true},
        // The namespace bit and the flags from IsInternal up do not count.
        {NodeKind::Type | NodeKind::Namespace, true},
        {NodeKind::Method | NodeKind::IsPrivate | NodeKind::IsAlias, true},
        {NodeKind::ThisVariable, false},
        {NodeKind::Namespace, false},
        {NodeKind::Keyword, false},
        {NodeKind::MagicConstant, false},
        {NodeKind::IsTypeMember, false},
        {NodeKind::Unknown, false},
    };
    // The kind is printed as a number because the rows have no names of their own.
    for (const auto& row : rows)
        EXPECT_EQ(RenameHandlers::IsRenameableKind(row.kind), row.renameable) << static_cast<int>(row.kind);
}

// These rows go through the JSON-RPC message and not the handler, since what matters is the error
// object the client receives. The code -32803 is the protocol's RequestFailed.
TEST_F(RenameHandlersTest, RenamesThatFailAnswerWithTheRenameCode) {
    const struct {
        const char* name;
        const char* code;
        const char* newName;
        const char* uri;
        const char* expected;
    } rows[] = {
        // A document of the miscellaneous project is no user code.
        {"outside the workspace", "<?php\nfunction ma|ke() {}", "build", "untitled:Untitled-1",
         R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        {"empty name", "<?php\nfunction ma|ke() {}", "", "",
         R"("error":{"code":-32803,"message":"New name cannot be empty."})"},
        {"blank name", "<?php\nfunction ma|ke() {}", "  ", "",
         R"("error":{"code":-32803,"message":"New name cannot be empty."})"},
        {"no element", "<?php\necho 1|;", "x", "",
         R"("error":{"code":-32803,"message":"Refactoring does not support this location."})"},
        // PHP's own declarations: renaming only their uses would break them.
        {"built-in function", "<?php\necho strl|en('a');", "size", "",
         R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        {"built-in class", "<?php\nnew ArrayOb|ject();", "Items", "",
         R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        {"built-in constant", "<?php\necho PHP_E|OL;", "NL", "",
         R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        // A member of PHP's own class, also when reached through a class of the project.
        {"built-in method", "<?php\n$a = new ArrayObject();\necho $a->cou|nt();", "size", "",
         R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        {"inherited built-in method", "<?php\nclass Bag extends ArrayObject {}\n(new Bag())->getArrayCo|py();", "copy",
         "", R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        {"built-in class constant", "<?php\necho ArrayObject::STD_PROP_LI|ST;", "PROPS", "",
         R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        // Its name is PHP's: renaming the project's implementations would
        // leave them implementing nothing, and other classes' are no
        // references of this one.
        {"a method implementing PHP's interface",
         "<?php\nclass Bag implements Countable { function cou|nt(): int { return 0; } }\n"
         "class Box implements Countable { function count(): int { return 1; } }",
         "size", "", R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        {"a method implementing PHP's interface through the project's",
         "<?php\ninterface Sized extends Countable {}\n"
         "class Bag implements Sized { function cou|nt(): int { return 0; } }",
         "size", "", R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        {"a call of such a method",
         "<?php\nclass Bag implements IteratorAggregate {\n"
         "  function getIterator(): Iterator { return new ArrayIterator([]); } }\n(new Bag())->getIter|ator();",
         "items", "", R"("error":{"code":-32803,"message":"Cannot rename a built-in symbol."})"},
        // The engine's refusals are shown in their own words.
        {"magic constant", "<?php\necho __LI|NE__;", "X", "",
         R"("error":{"code":-32803,"message":"Magic constants cannot be renamed."})"},
        {"keyword", "<?php\nfore|ach ([] as $x) {}", "loop", "",
         R"("error":{"code":-32803,"message":"Keywords constants cannot be renamed."})"},
        {"magic method", "<?php\nclass A { function __to|String() { return ''; } }", "text", "",
         R"("error":{"code":-32803,"message":"Magic methods cannot be renamed."})"},
        {"a class constant with a dollar", "<?php\nclass A { const M|AX = 1; }", "$B", "",
         R"("error":{"code":-32803,"message":"Not allowed character: \u0027$\u0027."})"},
        {"a name with a hyphen", "<?php\nfunction ma|ke() {}", "a-b", "",
         R"("error":{"code":-32803,"message":"newname"})"},
        // The engine's refusal of the name passes on with the same code.
        {"refused name", "<?php\nfunction ma|ke() {}", "1x", "", R"("error":{"code":-32803,)"},
        // In a comment or a string, nothing to rename is no failure.
        {"comment", "<?php\n// ma|ke\n", "build", "", R"("result":null)"},
        {"string", "<?php\necho 'ma|ke';\n", "build", "", R"("result":null)"},
    };
    for (const auto& row : rows) {
        const std::string answer = Rename(row.code, row.newName, row.uri);
        // A substring is searched for, so the id and the rest of the envelope do not matter. The
        // full answer is printed on failure, because the row's name alone would not tell what came
        // back.
        EXPECT_NE(answer.find(row.expected), std::string::npos) << row.name << ": " << answer;
    }
}

// The positive side of the refusals above: a rename started at either the declaration or a use
// must change both.
TEST_F(RenameHandlersTest, NamesDeclaredInTheWorkspaceRename) {
    // `edits` is the number of places changed, as in `const LIMIT = 1; echo LIMIT;` with two.
    // Earlier rows' documents stay open in the same server, so a new row needs names no other row
    // uses, or its count would include their places.
    const struct {
        const char* name;
        const char* code;
        std::size_t edits;
    } rows[] = {
        {"function at a call", "<?php\nfunction make() {}\nma|ke();", 2},
        {"class at a use", "<?php\nclass Box {}\nnew B|ox();", 2},
        {"constant", "<?php\nconst LIMIT = 1;\necho LI|MIT;", 2},
        {"defined constant", "<?php\ndefine('MAXIMUM', 1);\necho MAX|IMUM;", 2},
        // Variables have no declaration of their own.
        {"variable", "<?php\n$a|b = 1;\necho $ab;", 2},
        {"a method implementing the project's interface",
         "<?php\ninterface Shape { function area(); }\nclass Sq implements Shape { function ar|ea() {} }", 2},
    };
    for (const auto& row : rows) {
        // The same new name serves for all rows, because the answer only describes the edits and
        // nothing here applies them to the open documents.
        const std::string answer = Rename(row.code, "renamed");
        std::size_t edits = 0;
        // Each text edit in the protocol carries one "newText" key, so counting the key counts the
        // edits. The quotes keep other text from matching, and starting again at `at + 1` moves
        // the search past the last hit.
        for (std::size_t at = answer.find("\"newText\""); at != std::string::npos;
             at = answer.find("\"newText\"", at + 1))
            ++edits;
        EXPECT_EQ(edits, row.edits) << row.name << ": " << answer;
    }
}

TEST_F(RenameHandlersTest, ADocumentTheProjectDoesNotKnowRenamesNothing) {
    quorvale::languageserver::protocol::RenameParams params;
    // The URI lies under the root, but no document was opened for it and the test writes no file.
    params.TextDocument.Uri = u"file:///qv-rename/never-opened.php";
    params.Position = Position(0, 7);
    params.NewName = u"x";
    // The handler is called directly, and the outcome is an empty optional, not an exception. This
    // differs from a known document with nothing to rename at the caret, which is answered with an
    // error.
    EXPECT_FALSE(RenameHandlers::ProcessRename(s.server, params, {}).has_value());
}

TEST_F(RenameHandlersTest, RenamingAClassRenamesItsFile) {
    // The file has to bear the class's name for it to follow the rename, so the URI is given here;
    // a generated main1.php would not match `Box`.
    std::string uri = "file:///qv-rename/src/Box.php";
    const std::string answer = Rename("<?php\nclass B|ox {}\nnew Box();\n", "Crate", uri);
    // The text edits address the file by its old URI, with a null version, although the same
    // answer also moves it.
    EXPECT_NE(answer.find(R"({"textDocument":{"version":null,"uri":"file:///qv-rename/src/Box.php"},"edits":[)"),
              std::string::npos)
        << answer;
    // Only the last part of the path changes, from Box.php to Crate.php in the same folder. With
    // overwrite false and ignoreIfExists true, a Crate.php that already exists is kept and the
    // move is skipped.
    EXPECT_NE(answer.find(R"({"kind":"rename","oldUri":"file:///qv-rename/src/Box.php",)"
                          R"("newUri":"file:///qv-rename/src/Crate.php",)"
                          R"("options":{"overwrite":false,"ignoreIfExists":true},)"
                          R"("annotationId":"s_PreviewChangeAnnotation"})"),
              std::string::npos)
        << answer;
    // A file operation refers to its annotation by id, so the answer must also carry the map of
    // annotations. Only the start of that map is checked.
    EXPECT_NE(answer.find(R"("changeAnnotations":{"s_NotSafeChangeAnnotation":)"), std::string::npos) << answer;
}

TEST_F(RenameHandlersTest, ACancelledRenameStaysACancellation) {
    std::string uri;
    quorvale::languageserver::protocol::RenameParams params;
    // `uri` is empty at this point and is filled by the call, so the next line must come after it.
    params.Position = OpenAt("<?php\nfunction ma|ke() {}\nmake();\n", uri);
    params.TextDocument.Uri = text::Utf8ToUtf16(uri);
    params.NewName = u"build";
    std::stop_source stop;
    // The same parameters first succeed with a token not yet stopped. That shows the exception
    // further down comes from the cancellation and not from the document or the name.
    EXPECT_TRUE(RenameHandlers::ProcessRename(s.server, params, stop.get_token()).has_value());
    // A stop request cannot be taken back, so the successful rename has to come before it.
    stop.request_stop();
    // Not turned into a failed rename: the client hears of the cancellation.
    EXPECT_THROW(RenameHandlers::ProcessRename(s.server, params, stop.get_token()),
                 quorvale::languageserver::jsonrpc::OperationCanceledException);
}

} // namespace
} // namespace quorvale::php::languageserver
