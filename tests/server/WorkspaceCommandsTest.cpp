/*
 * Exercises the server's workspace commands both as workspace/executeCommand requests and through
 * direct calls on the command objects. Request tests send with Execute, collect the output with
 * Take and search the JSON bodies with Contains, so output of an earlier step has to be taken
 * before a later step can claim that nothing was sent. The peek tests that use FixedSearches get
 * canned lists and a call counter, which show what references a command drops and whether it
 * searched at all.
 */
#include "ServerFixture.h"
#include "TypeMembersSupport.h"
#include "server/commands/CommandHandler.h"
#include "server/commands/FormatCodeCommand.h"
#include "server/commands/PeekCodeLensNodesCommand.h"
#include "server/commands/ShowMessageCommand.h"
#include "server/commands/SwitchBladeViewClass.h"
#include "services/EditorNodeInfo.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::testing {
namespace {

using refactoring::NodeReference;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

// Builds the request from text pieces, so arguments must already be a JSON array. An empty string
// leaves the arguments member out, which is a different request from "[]". The returned prefix
// ends in a comma so that id 1 does not match a body with id 11.
std::string Execute(ServerFixture& s, int id, const std::string& command, const std::string& arguments) {
    s.Send(R"({"id":)" + std::to_string(id) + R"(,"method":"workspace/executeCommand","params":{"command":")" +
           command + "\"" + (arguments.empty() ? "" : R"(,"arguments":)" + arguments) + "}}");
    return R"("id":)" + std::to_string(id) + ",";
}

// Each body is tested on its own, so text cannot match across two messages. With no bodies the
// result is false, and a negative check then passes.
bool Contains(const std::vector<std::string>& bodies, const std::string& text) {
    for (const std::string& body : bodies)
        if (body.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(WorkspaceCommandsTest, TableKeepsItsOrderAndIgnoresCase) {
    CommandTable table(CommandHandler::CollectCommands());
    const std::vector<std::u16string> names{u"quorvale:implementabstracts",
                                            u"quorvale:implementgettersetter",
                                            u"quorvale:implementctor",
                                            u"quorvale:organizeUses",
                                            u"quorvale:peekReferences",
                                            u"quorvale:peekImplementations",
                                            u"quorvale:peekTraitUses",
                                            u"quorvale:peekBaseImplementation",
                                            u"quorvale:adddocblock",
                                            u"quorvale:formatCode",
                                            u"quorvale:executeBladeSwitchViewClass",
                                            u"quorvale:extractfn",
                                            u"quorvale:showMessage"};
    EXPECT_EQ(table.Names(), names);
    for (const std::u16string& name : names) {
        CommandHandler* handler = table.Find(name);
        ASSERT_NE(handler, nullptr) << text::Utf16ToUtf8(name);
        EXPECT_EQ(handler->Command(), name);
        EXPECT_TRUE(table.HasCommand(name));
    }
    ASSERT_NE(table.Find(u"QUORVALE:FORMATCODE"), nullptr);
    EXPECT_EQ(table.Find(u"QUORVALE:FORMATCODE")->Command(), FormatCodeCommand::Name);
    EXPECT_EQ(table.Find(u"quorvale:peekreferences")->Command(), PeekReferencesCommand::Name);
    // Only case is forgiven: a trailing blank makes another name, and a missing name finds nothing
    // instead of failing.
    EXPECT_EQ(table.Find(u"quorvale:formatCode "), nullptr);
    EXPECT_EQ(table.Find(std::nullopt), nullptr);
    EXPECT_FALSE(table.HasCommand(std::nullopt));

    ServerFixture s;
    s.Initialize();
    std::string commands;
    for (std::size_t i = 0; i < names.size(); ++i)
        commands += (i ? "," : "") + ("\"" + text::Utf16ToUtf8(names[i]) + "\"");
    // The closing bracket right after the last name proves that the announced list is exactly this
    // one, in this order and casing.
    EXPECT_TRUE(Contains(s.Take(), R"("executeCommandProvider":{"commands":[)" + commands + "]}"));
}

TEST(WorkspaceCommandsTest, DispatchThroughTheServer) {
    ServerFixture s;
    s.Initialize();
    // Drops the output of the start, which would otherwise land in others and break the rows that
    // expect no further message.
    s.Take();
    struct Row {
        const char* Command;
        const char* Arguments;
        const char* Answer;  // in the response to the request
        const char* Message; // in a body other than the response, or null for none
    };
    const Row rows[] = {
        {"QUORVALE:SHOWMESSAGE", R"(["Hello there"])", R"("result":null)",
         R"("method":"window/showMessage","params":{"type":3,"message":"Hello there"})"},
        {"quorvale:showMessage", "[]", R"("error":)", nullptr},
        {"quorvale:unknown", R"(["x"])", R"("result":null)", nullptr},
        {"quorvale:organizeUses", R"(["SortUses","0"])", R"("result":null)", nullptr},
        {"quorvale:executeBladeSwitchViewClass", "", R"("result":[])", nullptr},
        {"quorvale:executeBladeSwitchViewClass", R"(["/w/view.blade.php"])", R"("result":[])", nullptr},
    };
    int id = 10;
    for (const Row& row : rows) {
        const std::string prefix = Execute(s, ++id, row.Command, row.Arguments);
        std::vector<std::string> bodies = s.Take();
        std::vector<std::string> others;
        bool answered = false;
        for (const std::string& body : bodies) {
            if (body.find(prefix) != std::string::npos) {
                answered = true;
                EXPECT_NE(body.find(row.Answer), std::string::npos) << row.Command << ": " << body;
            } else if (body.find("window/logMessage") == std::string::npos &&
                       body.find("telemetry/event") == std::string::npos) {
                others.push_back(body);
            }
        }
        // Without this flag a request that got no answer would pass, since the answer's text is
        // only checked inside the loop.
        EXPECT_TRUE(answered) << row.Command;
        if (row.Message) {
            EXPECT_TRUE(Contains(others, row.Message)) << row.Command;
        } else {
            EXPECT_TRUE(others.empty()) << row.Command << ": " << (others.empty() ? "" : others[0]);
        }
    }
}

TEST(WorkspaceCommandsTest, FormatCodeSendsTheEditsOfItsSpan) {
    ServerFixture s;
    s.Initialize();
    const std::string uri = "file:///w/format.php";
    s.Open(uri, "<?php\nif(1){\n$a=1;}\n$b  =  2;\n");
    s.Take();
    // Returns the single applyEdit body. No edit or more than one gives "none", which holds none
    // of the expected texts, so the checks for them fail.
    auto applied = [&](int id, const std::string& arguments) {
        Execute(s, id, "quorvale:formatCode", arguments);
        std::vector<std::string> edits = s.Take("workspace/applyEdit");
        return edits.size() == 1 ? edits[0] : std::string("none");
    };
    const std::string whole = applied(1, "[\"" + uri + "\"]");
    EXPECT_NE(whole.find(R"("label":"Format Code","edit":{"changes":{")" + uri + "\":["), std::string::npos) << whole;
    EXPECT_NE(whole.find(R"("newText")"), std::string::npos) << whole;
    // An end before the start is the invalid span: the whole text, too.
    std::string reversed = applied(2, "[\"" + uri + R"(","10","5"])");
    // Compared from "params" on, so a difference in the envelope before it does not count.
    EXPECT_EQ(reversed.substr(reversed.find("\"params\"")), whole.substr(whole.find("\"params\"")));
    // Only the last line: its blanks, and nothing of the if statement.
    const std::string last = applied(3, "[\"" + uri + R"(","22","31"])");
    EXPECT_NE(last.find(R"("range":{"start":{"line":3)"), std::string::npos) << last;
    EXPECT_EQ(last.find(R"("line":1)"), std::string::npos) << last;

    // No arguments: logged, nothing sent.
    Execute(s, 4, "quorvale:formatCode", "[]");
    std::vector<std::string> bodies = s.Take();
    EXPECT_TRUE(Contains(bodies, R"(Invalid command \u0027quorvale:formatCode\u0027 arguments {  }.)"));
    EXPECT_FALSE(Contains(bodies, "workspace/applyEdit"));
    Execute(s, 5, "quorvale:formatCode", "");
    EXPECT_TRUE(Contains(s.Take(), R"(Invalid command \u0027quorvale:formatCode\u0027 arguments {  }.)"));

    // A document that is not open fails the request.
    const std::string prefix = Execute(s, 6, "quorvale:formatCode", R"(["file:///w/closed.php"])");
    bodies = s.Take();
    EXPECT_TRUE(Contains(bodies, R"(Cannot resolve document \u0027file:///w/closed.php\u0027, not opened.)"));
    EXPECT_FALSE(Contains(bodies, "workspace/applyEdit"));
}

TEST(WorkspaceCommandsTest, CreatedCommandsCarryTheirArguments) {
    // A span is start and length, but the arguments carry start and end: Span(10, 5) becomes "10"
    // and "15". That is why "10" and "5" in a request make a reversed span.
    auto format = FormatCodeCommand::CreateCommand(u"file:///a.php", syntax::Span(10, 5));
    EXPECT_EQ(format.title, u"Format Code");
    EXPECT_EQ(format.command, u"quorvale:formatCode");
    EXPECT_EQ(format.arguments, (std::vector<std::optional<std::u16string>>{u"file:///a.php", u"10", u"15"}));
    auto message = ShowMessageCommand::CreateCommand(u"hi");
    EXPECT_EQ(message.title, u"Show Message");
    EXPECT_EQ(message.arguments, (std::vector<std::optional<std::u16string>>{u"hi"}));
    PeekTraitUsesCommand peek(IPeekSearches::Default());
    // Position {3, 4} becomes "3:4" and NodeKind::Type its number as text, "16". The empty fourth
    // value stays as an argument of its own, so the kind keeps the fifth place.
    auto lens = peek.CreateCommand(u"2 uses", u"file:///t.php", {3, 4}, u"T", u"", NodeKind::Type);
    EXPECT_EQ(lens.command, u"quorvale:peekTraitUses");
    EXPECT_EQ(lens.arguments, (std::vector<std::optional<std::u16string>>{u"file:///t.php", u"3:4", u"T", u"", u"16"}));
}

/// Answers fixed references for every search.
class FixedSearches final : public IPeekSearches {
public:
    // Returned by References and Implementations alike, unfiltered, so whatever is missing from a
    // peek's result was dropped by the command.
    std::vector<NodeReference> Found;
    std::vector<NodeReference> Prototype;
    // Counts the calls of the three searches together and is never reset by the class, so a test
    // resets it or reckons with the running total.
    int Searched = 0;
    std::vector<NodeReference> References(PhpLanguageServer&, WorkspaceProject&, const INodeInfo&) override {
        ++Searched;
        return Found;
    }
    std::vector<NodeReference> Implementations(PhpLanguageServer&, WorkspaceProject&, const INodeInfo&) override {
        ++Searched;
        return Found;
    }
    std::vector<NodeReference> Prototypes(const nodes::project::IProject*, const syntax::QualifiedName&,
                                          const syntax::Name&) override {
        ++Searched;
        return Prototype;
    }
};

TEST(WorkspaceCommandsTest, PeeksKeepTheirKindOfReference) {
    OpenFiles files{{"file:///w/t.php", "<?php\ntrait T {}\nclass C { use T; }\nfunction f() {}\n"}};
    ServerFixture& s = files.Server;
    auto node = files.Node("file:///w/t.php");
    const syntax::ast::TypeDecl* c = files.Type("file:///w/t.php", u"C");
    ASSERT_TRUE(c);
    // The first member of C is its use clause, the one element here that counts as a trait use.
    const syntax::ast::LangElement* use = c->Members()[0];
    const syntax::ast::LangElement* plain = c;
    const uint8_t definite = NodeReference::IsDefiniteFlag, declaration = NodeReference::IsDeclarationFlag;
    auto searches = std::make_shared<FixedSearches>();
    // Indexes 0 to 3: a definite reference, one without flags, a definite declaration, and a
    // definite reference at the use clause. The rows below name these indexes, so the order must
    // not change alone.
    searches->Found = {NodeReference(node, plain, nullptr, definite, plain->Span()),
                       NodeReference(node, plain, nullptr, 0, plain->Span()),
                       NodeReference(node, plain, nullptr, definite | declaration, plain->Span()),
                       NodeReference(node, use, nullptr, definite, use->Span())};
    auto element = utils::NodeInfo::Create(&files.Project(), u"file:///w/t.php", u"T", u"", NodeKind::Type);
    ASSERT_TRUE(element);
    struct Row {
        std::shared_ptr<PeekCodeLensNodesCommand> Handler;
        std::vector<std::size_t> Kept; // indexes into Found
    };
    // References keeps the definite entries that are no declaration, implementations the definite
    // declaration, and trait uses the entry on the use clause. Index 1, which is not definite, is
    // kept by none.
    const Row rows[] = {
        {std::make_shared<PeekReferencesCommand>(searches), {0, 3}},
        {std::make_shared<PeekImplementationsCommand>(searches), {2}},
        {std::make_shared<PeekTraitUsesCommand>(searches), {3}},
    };
    for (const Row& row : rows) {
        std::vector<NodeReference> kept = row.Handler->Resolve(s.server, files.Project(), *element);
        ASSERT_EQ(kept.size(), row.Kept.size()) << text::Utf16ToUtf8(row.Handler->Command());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // Both checks are needed: entries 0, 1 and 2 share one element and differ in flags,
            // while 0 and 3 share flags and differ in element.
            EXPECT_EQ(kept[i].Element(), searches->Found[row.Kept[i]].Element());
            EXPECT_EQ(kept[i].FlagBits(), searches->Found[row.Kept[i]].FlagBits());
        }
        EXPECT_EQ(row.Handler->ResolveCountAsync(s.server, files.Project(), *element, {}),
                  static_cast<int32_t>(row.Kept.size()));
    }
    // The stop is requested before the call, so the exception has to come from a token that is
    // already stopped, not from a race.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(rows[2].Handler->ResolveCountAsync(s.server, files.Project(), *element, stopped.get_token()),
                 ::quorvale::languageserver::jsonrpc::OperationCanceledException);

    // The base implementation is searched for a method with one type name only.
    PeekBaseImplementationCommand base(searches);
    searches->Prototype = {NodeReference(node, plain, nullptr, definite, plain->Span())};
    searches->Searched = 0;
    auto method = utils::NodeInfo::Create(&files.Project(), u"file:///w/t.php", u"m", u"C", NodeKind::Method);
    auto function = utils::NodeInfo::Create(&files.Project(), u"file:///w/t.php", u"f", u"", NodeKind::Function);
    auto typeless = utils::NodeInfo::Create(&files.Project(), u"file:///w/t.php", u"m", u"", NodeKind::Method);
    EXPECT_EQ(base.Resolve(s.server, files.Project(), *method).size(), 1u);
    EXPECT_TRUE(base.Resolve(s.server, files.Project(), *function).empty());
    EXPECT_TRUE(base.Resolve(s.server, files.Project(), *typeless).empty());
    // The counter was set back to 0 after the rows above, so the 1 belongs to the method alone.
    // The function and the method without a type name were turned away before the search.
    EXPECT_EQ(searches->Searched, 1);
}

TEST(WorkspaceCommandsTest, MemberReferencesOfAnOpenDocumentAreCountedByItsCounters) {
    // Counters run where they are started; the server's own loops must not.
    auto workers = std::make_shared<InlineWorkerFactory>();
    // Off only while the constructor starts the server's loops, then on again so that counting
    // runs inline on this thread.
    workers->Run = false;
    ServerFixture s(workers);
    workers->Run = true;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///w"})");
    const std::string uri = "file:///w/count.php";
    s.Open(uri, "<?php\nclass Base { function run() {} }\nfunction go(Base $b) { $b->run(); $b->run(); }\n");
    s.DrainQueues();
    auto searches = std::make_shared<FixedSearches>(); // finds nothing
    PeekReferencesCommand peek(searches);
    WorkspaceProject& project = s.server.RootProject();
    auto method = utils::NodeInfo::Create(&project, text::Utf8ToUtf16(uri), u"run", u"Base", NodeKind::Method);
    auto function = utils::NodeInfo::Create(&project, text::Utf8ToUtf16(uri), u"go", u"", NodeKind::Function);
    ASSERT_TRUE(method && function);
    // The two calls of run in go are counted, its declaration is not. FixedSearches has nothing to
    // give, so a 2 can only come from the document's counters, and Searched stays at 0.
    EXPECT_EQ(peek.ResolveCountAsync(s.server, project, *method, {}), 2);
    EXPECT_EQ(searches->Searched, 0);
    // For a function the command goes to the search even though the document is open.
    EXPECT_EQ(peek.ResolveCountAsync(s.server, project, *function, {}), 0);
    EXPECT_EQ(searches->Searched, 1);
    // Closed, the document has no counters: the search counts.
    s.Close(uri);
    // The same method that gave 2 now gives 0, the size of the empty list from the search.
    EXPECT_EQ(peek.ResolveCountAsync(s.server, project, *method, {}), 0);
    EXPECT_EQ(searches->Searched, 2);
}

TEST(WorkspaceCommandsTest, TheServersSearchesTakeTheEditorsElement) {
    // The element a command names is the editor's record of a project file;
    // the finders must reach that file's tree through it.
    OpenFiles files{{"file:///w/s.php", "<?php\ntrait T {}\nclass C { use T; }\n"}};
    std::shared_ptr<IPeekSearches> searches = IPeekSearches::Default();
    auto trait = utils::NodeInfo::Create(&files.Project(), u"file:///w/s.php", u"T", u"", NodeKind::Type);
    ASSERT_TRUE(trait);
    std::vector<NodeReference> uses = searches->References(files.Server.server, files.Project(), *trait);
    ASSERT_EQ(uses.size(), 2u); // the declaration and the use clause
    // The declaration is expected first, so the use clause is at index 1.
    EXPECT_TRUE(uses[0].IsDeclaration());
    EXPECT_EQ(uses[1].File(), files.Node("file:///w/s.php"));
}

TEST(WorkspaceCommandsTest, PeekSendsTheLocationsOfItsElement) {
    OpenFiles files{{"file:///w/p.php", "<?php\nfunction f() {}\nclass B { function m() {} }\n"}};
    ServerFixture& s = files.Server;
    s.Take();
    // A function has no base implementation: an empty list at the position asked.
    Execute(s, 1, "quorvale:peekBaseImplementation", R"(["file:///w/p.php","1:9","f","","8"])");
    std::vector<std::string> peeks = s.Take("quorvale/peekLocations");
    ASSERT_EQ(peeks.size(), 1u);
    EXPECT_NE(peeks[0].find(R"("params":{"uri":"file:///w/p.php","position":{"line":1,"character":9},"locations":[]})"),
              std::string::npos)
        << peeks[0];

    // A file outside every project: nothing is sent, the answer is null.
    std::string prefix = Execute(s, 2, "quorvale:peekReferences", R"(["file:///elsewhere/none.php","0:0","f","","8"])");
    std::vector<std::string> bodies = s.Take();
    EXPECT_FALSE(Contains(bodies, "quorvale/peekLocations"));
    EXPECT_TRUE(Contains(bodies, prefix + R"("result":null)")) << (bodies.empty() ? "" : bodies[0]);

    // Arguments that do not parse fail the command.
    const char* const broken[] = {
        R"(["file:///w/p.php","1:9","f",""])",
        R"(["file:///w/p.php","1:9","f","","function"])",
        R"(["file:///w/p.php","19","f","","8"])",
        R"(["file:///w/p.php","1:x","f","","8"])",
    };
    int id = 10;
    // In turn: the kind is missing, the kind is a word instead of a number, the position has no
    // colon, and its character is no number.
    for (const char* arguments : broken) {
        prefix = Execute(s, ++id, "quorvale:peekBaseImplementation", arguments);
        bodies = s.Take();
        EXPECT_TRUE(Contains(bodies, prefix + R"("error":)")) << arguments;
        EXPECT_FALSE(Contains(bodies, "quorvale/peekLocations")) << arguments;
    }
}

TEST(WorkspaceCommandsTest, BladeSwitchListsTheOtherComponentsWithAFile) {
    ServerFixture s;
    s.Initialize();
    std::u16string asked;
    // Notes the path it is asked for and returns a URI, a gap and a plain path, one for each case
    // checked below.
    SwitchBladeViewClass command([&](WorkspaceProject&, std::u16string_view path) {
        asked = path;
        return std::vector<std::optional<std::u16string>>{u"file:///w/app/View/Alert.php", std::nullopt,
                                                          u"/w/resources/views/alert.blade.php"};
    });
    EXPECT_TRUE(command.Invoke(s.server, std::nullopt).empty());
    EXPECT_TRUE(command.Invoke(s.server, std::vector<std::optional<std::u16string>>{}).empty());
    // Still empty, so neither call without a path reached the lookup.
    EXPECT_TRUE(asked.empty());
    auto locations = command.Invoke(
        s.server, std::vector<std::optional<std::u16string>>{u"/w/resources/views/components/alert.blade.php"});
    EXPECT_EQ(asked, u"/w/resources/views/components/alert.blade.php");
    // Three entries came from the lookup; the one without a file is dropped.
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_EQ(locations[0].Uri, u"file:///w/app/View/Alert.php");
    // A plain path is turned into a file URI, while the entry above, already a URI, passes
    // unchanged.
    EXPECT_EQ(locations[1].Uri, u"file:///w/resources/views/alert.blade.php");
    EXPECT_TRUE(locations[0].Range.IsDefault());
}

} // namespace
} // namespace quorvale::php::languageserver::testing
