// "Implement abstracts" through the server: offered by the code-action
// request for a class that misses abstract methods, its command writes one
// stub per missing name before the class's closing brace, and a command from
// an older offer, or for a text parsed anew since, edits nothing. Then the
// override stubs a client asks for by class name and range.
#include "CommandTestSupport.h"
#include "ServerFixture.h"

#include "server/CodeActionHandlers.h"
#include "server/commands/ImplementAbstractMembers.h"
#include "server/documents/PhpTextDocument.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale::php::languageserver::testing {
namespace {

namespace lsp = ::quorvale::languageserver;

constexpr const char* Uri = "file:///w/shapes.php";
constexpr const char* OtherUri = "file:///w/other.php";
const std::string Unexpected = "quorvale:implementabstracts\\u0027 failed. It has been called in an unexpected order.";

/// The server's line breaks made "\n", so texts compare whatever they are.
std::string BreakNeutral(std::string text) {
    for (std::size_t at; (at = text.find("\\r\\n")) != std::string::npos;)
        text.replace(at, 4, "\\n");
    return text;
}

/// The "Implement abstracts" commands of a code-action request over `line`.
std::vector<lsp::protocol::Command> Offered(ServerFixture& s, const std::string& uri, int32_t line) {
    s.DrainQueues();
    s.server.PollAsync();
    lsp::protocol::CodeActionParams params;
    params.textDocument.Uri = text::Utf8ToUtf16(uri);
    params.range = lsp::protocol::Range(lsp::protocol::Position(line, 0), lsp::protocol::Position(line, 0));
    std::vector<lsp::protocol::Command> commands;
    const auto actions = CodeActionHandlers::ProcessCodeAction(s.server, params, {});
    if (actions)
        for (const lsp::protocol::CodeAction& action : *actions)
            if (action.command && action.command->command == ImplementAbstractMembers::Name) {
                EXPECT_EQ(action.kind, u"quickfix");
                EXPECT_TRUE(action.diagnostics && action.diagnostics->size() == 1u);
                commands.push_back(*action.command);
            }
    return commands;
}

void Execute(ServerFixture& s, int id, const std::string& arguments) {
    s.Send(R"({"id":)" + std::to_string(id) +
           R"(,"method":"workspace/executeCommand","params":{"command":"quorvale:implementabstracts","arguments":)" +
           arguments + "}}");
}

bool AnyContains(const std::vector<std::string>& bodies, const std::string& text) {
    return std::any_of(bodies.begin(), bodies.end(),
                       [&](const std::string& body) { return body.find(text) != std::string::npos; });
}

TEST(ImplementAbstractMembersTest, StubsForTheMissingMethodsOfAClass) {
    struct Row {
        const char* Name;
        const char* Code;
        int32_t Line; // of the class heading
        const char* Argument;
        const char* Edits; // the edits' texts, break-neutral, in the diagnostic's order
    };
    const Row rows[] = {
        {"an interface's two methods",
         "<?php\nnamespace App;\ninterface Shape {\n    function area(): float;\n    function name(int $x = "
         "1);\n}\nclass Square implements Shape {\n}\n",
         6, "App\\Square",
         R"("newText":"\n    /**\n     * @inheritDoc\n     */\n    public function area(): float {\n    }\n"},)"
         R"({"range":{"start":{"line":7,"character":0},"end":{"line":7,"character":0}},)"
         R"("newText":"\n    /**\n     * @inheritDoc\n     */\n    public function name(int $x = 1) {\n    }\n"}]})"},
        {"an abstract class's, protected and static",
         "<?php\nabstract class Base {\n    abstract protected function make(int $a): static;\n    abstract "
         "public static function count(): int;\n    public function done() {}\n}\nclass Leaf extends Base {\n}\n",
         6, "Leaf",
         R"("newText":"\n    /**\n     * @inheritDoc\n     */\n    public static function count(): int {\n    }\n"},)"
         R"({"range":{"start":{"line":7,"character":0},"end":{"line":7,"character":0}},)"
         R"("newText":"\n    /**\n     * @inheritDoc\n     */\n    protected function make(int $a): static {\n    }\n"}]})"},
        // The interface's method is declared again, abstract, by the base
        // class: PHP refuses two methods of one name, so one stub comes.
        {"a method listed twice",
         "<?php\ninterface Runs {\n    function run();\n}\nabstract class Runner implements Runs {\n    abstract "
         "function run();\n    abstract function stop();\n}\nclass Fast extends Runner implements Runs {\n}\n",
         8, "Fast",
         R"("newText":"\n    /**\n     * @inheritDoc\n     */\n    public function run() {\n    }\n"},)"
         R"({"range":{"start":{"line":9,"character":0},"end":{"line":9,"character":0}},)"
         R"("newText":"\n    /**\n     * @inheritDoc\n     */\n    public function stop() {\n    }\n"}]})"},
    };
    for (const Row& row : rows) {
        ServerFixture s;
        s.Initialize(R"({"rootUri":"file:///w"})");
        s.Open(Uri, row.Code);
        const auto commands = Offered(s, Uri, row.Line);
        ASSERT_EQ(commands.size(), 1u) << row.Name;
        EXPECT_EQ(commands[0].title, u"Implement abstracts");
        ASSERT_TRUE(commands[0].arguments && commands[0].arguments->size() == 1u) << row.Name;
        EXPECT_EQ(text::Utf16ToUtf8((*commands[0].arguments)[0].value_or(u"")), row.Argument) << row.Name;
        const std::string arguments = "[" + ServerFixture::Quote(row.Argument) + "]";
        s.Take();
        Execute(s, 5, arguments);
        const auto sent = s.Take("workspace/applyEdit");
        ASSERT_EQ(sent.size(), 1u) << row.Name;
        const std::string edit = BreakNeutral(sent[0]);
        EXPECT_NE(edit.find(R"("label":"Implement methods")"), std::string::npos) << edit;
        EXPECT_NE(edit.find(std::string(R"({"changes":{")") + Uri + R"(":[{"range":{"start":{"line":)" +
                            std::to_string(row.Line + 1) + R"(,"character":0},"end":{"line":)" +
                            std::to_string(row.Line + 1) + R"(,"character":0}},)" + row.Edits),
                  std::string::npos)
            << row.Name << ": " << edit;

        // The offer is spent: a second run fails.
        Execute(s, 6, arguments);
        const auto again = s.Take();
        EXPECT_FALSE(AnyContains(again, "workspace/applyEdit")) << row.Name;
        EXPECT_TRUE(AnyContains(again, "Unexpected; no error to fix.")) << row.Name;
    }
}

TEST(ImplementAbstractMembersTest, NoStubForAMethodTheClassCannotOverride) {
    // A class that misses nothing gets no command; with a method that has
    // no stub (a final one cannot be written again) the edit leaves it out.
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Open(Uri, "<?php\ninterface I {\n    function f();\n}\nclass Done implements I {\n    function f() {}\n}\n");
    EXPECT_TRUE(Offered(s, Uri, 4).empty());

    auto handler =
        std::dynamic_pointer_cast<ImplementAbstractMembers>(s.server.Commands().Shared(ImplementAbstractMembers::Name));
    ASSERT_NE(handler, nullptr);
    s.Open(OtherUri, "<?php\nabstract class P {\n    final public function locked() {}\n    abstract function "
                     "open();\n}\nclass Q extends P {\n}\n");
    ASSERT_EQ(Offered(s, OtherUri, 5).size(), 1u);
    auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(OtherUri));
    ASSERT_NE(document, nullptr);
    const auto tables = document->Project()->Tables();
    const auto type = tables->GetClass(syntax::QualifiedName::Parse(u"Q", true));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(type->AsTypeNode(), nullptr);
    const auto edits = ImplementAbstractMembers::ImplementMethodOverrides(
        tables, *type->AsTypeNode(), {syntax::Name(u"locked"), syntax::Name(u"OPEN"), syntax::Name(u"open")}, false,
        u"\t", u"\n", *document->CurrentUnit());
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(text::Utf16ToUtf8(edits[0].NewText.value_or(u"")), "\n\tpublic function open() {\n\t}\n");
}

TEST(ImplementAbstractMembersTest, RefusesAForeignOrStaleOffer) {
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Open(Uri, "<?php\ninterface I {\n    function f();\n}\nclass A implements I {\n}\n");
    s.Open(OtherUri, "<?php\nclass B implements I {\n}\n");
    const auto first = Offered(s, Uri, 4);
    const auto second = Offered(s, OtherUri, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    s.Take();
    // A command from the first list, after the offer for the other document.
    Execute(s, 7, CommandArguments(first[0]));
    auto bodies = s.Take();
    EXPECT_FALSE(AnyContains(bodies, "workspace/applyEdit"));
    EXPECT_TRUE(AnyContains(bodies, Unexpected));
    EXPECT_TRUE(AnyContains(bodies, R"("type":2)"));

    // An edit after the offer: the class's offsets belong to the old text.
    s.ReplaceText(OtherUri, 2, "<?php\n\nclass B implements I {\n}\n");
    s.Take();
    Execute(s, 8, CommandArguments(second[0]));
    bodies = s.Take();
    EXPECT_FALSE(AnyContains(bodies, "workspace/applyEdit"));
    EXPECT_TRUE(AnyContains(bodies, Unexpected));

    // A fresh offer runs; a run without the type's name fails.
    const auto third = Offered(s, OtherUri, 2);
    ASSERT_EQ(third.size(), 1u);
    s.Take();
    Execute(s, 9, "[]");
    EXPECT_FALSE(s.Take(R"("error":)").empty());
    Execute(s, 10, CommandArguments(third[0]));
    EXPECT_EQ(s.Take("workspace/applyEdit").size(), 1u);
}

void Resolve(ServerFixture& s, int id, const std::string& uri, int32_t fromLine, int32_t toLine,
             const std::string& fqn) {
    s.Send(R"({"id":)" + std::to_string(id) +
           R"(,"method":"quorvale/implementOverridesResolve","params":{"document":{"uri":")" + uri +
           R"("},"range":{"start":{"line":)" + std::to_string(fromLine) + R"(,"character":0},"end":{"line":)" +
           std::to_string(toLine) + R"(,"character":0}},"FQN":")" + fqn + "\"}}");
}

TEST(ImplementAbstractMembersTest, OverrideStubsOfTheClassNamedInTheRange) {
    ServerFixture s;
    s.Initialize(R"({"rootUri":"file:///w"})");
    s.Open(Uri, "<?php\nnamespace N;\nclass Base {\n    public function plain($x) { return $x; }\n}\n"
                "class Child extends Base {\n}\n"
                "if (PHP_VERSION_ID > 80000) {\n    class Twice {}\n} else {\n    class Twice {}\n}\n");
    s.DrainQueues();
    s.Take();
    Resolve(s, 30, Uri, 5, 5, "N\\\\Child");
    auto answer = s.Take(R"("id":30)");
    ASSERT_EQ(answer.size(), 1u);
    const std::string result = BreakNeutral(answer[0]);
    EXPECT_NE(result.find(R"("title":"Implement N\\Base::plain")"), std::string::npos) << result;
    EXPECT_NE(result.find(std::string(R"("edit":{"changes":{")") + Uri +
                          R"(":[{"range":{"start":{"line":6,"character":0},"end":{"line":6,"character":0}},)"
                          R"("newText":"\n    /**\n     * @inheritDoc\n     */\n    public function plain($x) {\n)"
                          R"(        return parent::plain($x);\n    }\n"}]}})"),
              std::string::npos)
        << result;

    // Not exactly once in the range: another class's lines, a name the file
    // does not declare, and a name declared twice there.
    const struct {
        int32_t From, To;
        const char* Fqn;
    } failing[] = {{2, 3, "N\\\\Child"}, {5, 5, "N\\\\Missing"}, {5, 5, "Child"}, {7, 11, "N\\\\Twice"}};
    int id = 40;
    for (const auto& row : failing) {
        Resolve(s, ++id, Uri, row.From, row.To, row.Fqn);
        auto failed = s.Take("\"id\":" + std::to_string(id));
        ASSERT_EQ(failed.size(), 1u) << row.Fqn;
        EXPECT_NE(failed[0].find(R"("error":)"), std::string::npos) << failed[0];
        EXPECT_NE(failed[0].find("not declared exactly once"), std::string::npos) << failed[0];
    }
    // The same class found over its own lines is found once.
    Resolve(s, 50, Uri, 8, 9, "N\\\\Twice");
    answer = s.Take(R"("id":50)");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find(R"("result":[])"), std::string::npos) << answer[0];
    // A document that is not open answers nothing.
    Resolve(s, 51, "file:///w/closed.php", 0, 0, "N\\\\Child");
    answer = s.Take(R"("id":51)");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0].find(R"("result":null)"), std::string::npos) << answer[0];
}

} // namespace
} // namespace quorvale::php::languageserver::testing
