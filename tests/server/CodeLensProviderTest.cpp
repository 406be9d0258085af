/*
 * Checks which code lenses a PHP file gets, what text they carry once resolved, and when the
 * server offers them at all. The first three tests drive a provider built from four peek commands
 * that share one fake search object, so a test sets that object's results and then reads lenses
 * whose counts follow from them. Collecting yields lenses that mostly lack a command, and
 * resolving a lens later fills in its title and arguments. The last test goes through a whole
 * server and its request handler instead, switching the lens setting off and on again.
 */
#include "server/CodeLensProvider.h"
#include "ServerFixture.h"
#include "TypeMembersSupport.h"
#include "server/CommandHandlers.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::testing {
namespace {

using ::quorvale::languageserver::protocol::CodeLens;
using refactoring::NodeReference;
using Kind = CodeLens::CodeLensCommand;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

const char* const kUri = "file:///w/lenses.php";
const char* const kCode = R"(<?php
namespace N;
function helper() {}
final class Sealed { public function a() {} }
trait T { public function t() {} }
interface I { public function i(); }
enum E {
    case One;
}
class Base { public function over() {} }
class Child extends Base {
    use T;
    private function hidden() {}
    public static function over2() {}
    public function over() {}
    public function fresh() {}
    public $a, $b;
    public $single;
    const A = 1, B = 2;
    const C = 3;
}
)";

/// Fixed references for every search; the prototypes of methods named "over".
class LensSearches final : public IPeekSearches {
public:
    // One list answers both References and Implementations, whatever element is asked about.
    // Differences between the resulting titles therefore come from how each command counts the
    // list, not from the search.
    std::vector<NodeReference> Found;
    std::vector<NodeReference> Prototype;
    std::vector<std::u16string> PrototypesAsked;
    std::vector<NodeReference> References(PhpLanguageServer&, WorkspaceProject&, const INodeInfo&) override {
        return Found;
    }
    std::vector<NodeReference> Implementations(PhpLanguageServer&, WorkspaceProject&, const INodeInfo&) override {
        return Found;
    }
    std::vector<NodeReference> Prototypes(const nodes::project::IProject*, const syntax::QualifiedName& type,
                                          const syntax::Name& method) override {
        // Recorded before the name is looked at, so a method without a prototype leaves a trace
        // too: N\Child::fresh is listed although it gets an empty answer and no prototype lens.
        PrototypesAsked.push_back(type.ToString() + u"::" + std::u16string(method.Value().View()));
        return method.Value().View() == u"over" ? Prototype : std::vector<NodeReference>{};
    }
};

// Members are built in declaration order, and Searches has to stand before Provider because the
// four commands take the shared pointer while Provider is being constructed. They all point to the
// same object, so results assigned afterwards, in the constructor or in a test, still reach them.
struct LensFixture {
    OpenFiles Files{{kUri, kCode}};
    std::shared_ptr<LensSearches> Searches = std::make_shared<LensSearches>();
    CodeLensProvider Provider{
        {std::make_shared<PeekReferencesCommand>(Searches), std::make_shared<PeekBaseImplementationCommand>(Searches),
         std::make_shared<PeekImplementationsCommand>(Searches), std::make_shared<PeekTraitUsesCommand>(Searches)}};

    LensFixture() {
        auto node = Files.Node(kUri);
        const syntax::ast::LangElement* root = &node->Root();
        // The file's own root stands in for a prototype. The tests depend on there being one
        // result, not on where it points.
        Searches->Prototype = {NodeReference(node, root, nullptr, NodeReference::IsDefiniteFlag, root->Span())};
    }
    PhpLanguageServer& Server() { return Files.Server.server; }
    std::vector<CodeLens> Collect(std::stop_token cancel = {}) {
        // The temporary returned by Node lives until the end of this full expression, so the raw
        // pointer taken from it stays usable for the whole call.
        return Provider.CollectCodeLens(Server(), Files.Node(kUri).get(), std::move(cancel));
    }
};

std::string Describe(const CodeLens& lens) {
    std::string text = std::to_string(lens.range.Start.Line) + ":" + std::to_string(lens.range.Start.Character) + " " +
                       std::to_string(static_cast<int>(lens.data->codeLensCmd)) + " " +
                       std::to_string(static_cast<int>(lens.data->nodeKind)) + " " +
                       text::Utf16ToUtf8(lens.data->elementName.value_or(u"")) + " " +
                       (lens.data->containingType ? text::Utf16ToUtf8(*lens.data->containingType) : "-");
    if (lens.command)
        text += " [" + text::Utf16ToUtf8(lens.command->title.value_or(u"")) + "]";
    return text;
}

TEST(CodeLensProviderTest, LensesOfEachDeclaration) {
    LensFixture f;
    std::vector<CodeLens> lenses = f.Collect();
    std::vector<std::string> described;
    for (const CodeLens& lens : lenses) {
        // An assertion that ends the test, because the next lines and Describe dereference data.
        ASSERT_TRUE(lens.data);
        EXPECT_EQ(lens.data->uri, text::Utf8ToUtf16(kUri));
        described.push_back(Describe(lens));
    }
    // line:character kind nodeKind name containingType [title of a lens made complete]
    const std::vector<std::string> expected{
        "2:0 1 8 N\\helper -",
        // A final class: references only, for the class and its method.
        "3:0 1 16 N\\Sealed -",
        "3:21 1 520 a N\\Sealed",
        // A trait: references and uses; its methods can be overridden.
        "4:0 1 16 N\\T -",
        "4:0 4 16 N\\T -",
        "4:10 1 520 t N\\T",
        "4:10 3 520 t N\\T",
        // An interface: references and implementations.
        "5:0 1 16 N\\I -",
        "5:0 3 16 N\\I -",
        "5:14 1 520 i N\\I",
        "5:14 3 520 i N\\I",
        // An enum: references only, its case as a class constant.
        "6:0 1 16 N\\E -",
        "7:4 1 544 One N\\E",
        "9:0 1 16 N\\Base -",
        "9:0 3 16 N\\Base -",
        "9:13 1 520 over N\\Base",
        "9:13 3 520 over N\\Base",
        "10:0 1 16 N\\Child -",
        "10:0 3 16 N\\Child -",
        // A private method: its own kind, nothing more.
        "12:4 1 33288 hidden N\\Child",
        // A static method has no base-implementation lens.
        "13:4 1 520 over2 N\\Child",
        "13:4 3 520 over2 N\\Child",
        // An override: its prototype lens comes complete.
        "14:4 1 520 over N\\Child",
        "14:4 3 520 over N\\Child",
        "14:4 2 520 over N\\Child [prototype]",
        // Overriding nothing: no prototype lens.
        "15:4 1 520 fresh N\\Child",
        "15:4 3 520 fresh N\\Child",
        // Two properties in one list: none; one: a lens.
        "17:4 1 514 single N\\Child",
        "19:4 1 544 C N\\Child",
    };
    // Comparing whole vectors also fixes the order: declarations follow the source, and the
    // references lens comes first among those of one declaration.
    EXPECT_EQ(described, expected);
    // Only methods of a type with a base class, neither private, static nor
    // abstract, are asked for their prototypes.
    EXPECT_EQ(f.Searches->PrototypesAsked, (std::vector<std::u16string>{u"N\\Child::over", u"N\\Child::fresh"}));

    // Index 24, counted from zero, is the only row above with a bracketed title. A lens added
    // earlier in the list moves it.
    const CodeLens& prototype = lenses[24];
    EXPECT_EQ(prototype.command->command, u"quorvale:peekBaseImplementation");
    // The arguments are, in order, the file, the start as "line:character", the element name, the
    // containing type and the node kind as decimal text.
    EXPECT_EQ(prototype.command->arguments, (std::vector<std::optional<std::u16string>>{
                                                text::Utf8ToUtf16(kUri), u"14:4", u"over", u"N\\Child", u"520"}));
    // A lens runs to the end of its line.
    EXPECT_EQ(lenses[0].range.End.Line, 3);
    EXPECT_EQ(lenses[0].range.End.Character, 0);
}

TEST(CodeLensProviderTest, CollectionFailsAndStopsAsAsked) {
    LensFixture f;
    EXPECT_THROW(f.Provider.CollectCodeLens(f.Server(), nullptr, {}), ArgumentNullException);
    std::stop_source stopped;
    stopped.request_stop();
    // A token stopped before the call makes collection throw; it does not return an empty or
    // partial list.
    EXPECT_THROW(f.Collect(stopped.get_token()), ::quorvale::languageserver::jsonrpc::OperationCanceledException);
}

TEST(CodeLensProviderTest, ResolvedLensesShowTheirCounts) {
    LensFixture f;
    auto node = f.Files.Node(kUri);
    const syntax::ast::TypeDecl* child = f.Files.Type(kUri, u"N\\Child");
    ASSERT_TRUE(child);
    // The first member of Child is its "use T;" statement, which the trait row below needs as a
    // genuine use.
    const syntax::ast::LangElement* use = child->Members()[0];
    auto reference = [&](const syntax::ast::LangElement* at, uint8_t flags) {
        return NodeReference(node, at, nullptr, flags, at->Span());
    };
    const uint8_t definite = NodeReference::IsDefiniteFlag, declaration = NodeReference::IsDeclarationFlag;
    auto lens = [](Kind kind, NodeKind nodeKind, std::u16string name, std::optional<std::u16string> type) {
        CodeLens made;
        // The same start serves every row, even those naming elements declared elsewhere.
        // Resolving passes it through, which is why the loop expects "9:13" as the second argument
        // each time.
        made.range.Start = {9, 13};
        made.data = CodeLens::Data{text::Utf8ToUtf16(kUri), kind, nodeKind, std::move(name), std::move(type)};
        return made;
    };
    struct Row {
        CodeLens Lens;
        std::vector<NodeReference> Found;
        const char* Title; // null: no command
    };
    // The rows show what each command counts. References leave out declarations: three results,
    // one flagged as a declaration, give "2 references". Implementations count declarations, with
    // or without the definite flag, and say "override" for a method. Trait uses count the use
    // statement but not the class, so two results give "1 use". The base implementation rows
    // ignore Found and depend on the fixture's prototype, which exists for over but not for fresh,
    // hence "-".
    const Row rows[] = {
        {lens(Kind::References, NodeKind::Function, u"N\\helper", std::nullopt), {}, "0 references"},
        {lens(Kind::References, NodeKind::Function, u"N\\helper", std::nullopt),
         {reference(child, definite)},
         "1 reference"},
        {lens(Kind::References, NodeKind::Type, u"N\\Base", std::nullopt),
         {reference(child, definite), reference(child, definite), reference(child, definite | declaration)},
         "2 references"},
        {lens(Kind::Implementations, NodeKind::Type, u"N\\Base", std::nullopt),
         {reference(child, definite | declaration), reference(child, declaration)},
         "2 implementations"},
        {lens(Kind::Implementations, NodeKind::Method, u"over", u"N\\Base"),
         {reference(child, definite | declaration)},
         "1 override"},
        {lens(Kind::Implementations, NodeKind::Method, u"over", u"N\\Base"), {}, "0 overrides"},
        {lens(Kind::TraitUses, NodeKind::Type, u"N\\T", std::nullopt),
         {reference(use, definite), reference(child, definite)},
         "1 use"},
        {lens(Kind::BaseImplementation, NodeKind::Method, u"fresh", u"N\\Child"), {}, "-"},
        {lens(Kind::BaseImplementation, NodeKind::Method, u"over", u"N\\Child"), {}, "prototype"},
        // Kinds without a command, and elements that no longer exist.
        {lens(Kind::None, NodeKind::Type, u"N\\Base", std::nullopt), {}, nullptr},
        {lens(static_cast<Kind>(9), NodeKind::Type, u"N\\Base", std::nullopt), {}, nullptr},
        {lens(Kind::References, NodeKind::Keyword, u"N\\Base", std::nullopt), {}, nullptr},
    };
    for (const Row& row : rows) {
        // Has to precede the resolve call, which reads this shared list through the commands.
        f.Searches->Found = row.Found;
        std::optional<CodeLens> resolved = f.Provider.ResolveCodeLensAsync(row.Lens, f.Server(), {});
        // A lens that cannot get a command is still returned, just without one, so this holds for
        // the null-title rows as well.
        ASSERT_TRUE(resolved);
        const std::string what = Describe(row.Lens);
        if (!row.Title) {
            EXPECT_FALSE(resolved->command) << what;
            continue;
        }
        ASSERT_TRUE(resolved->command) << what;
        EXPECT_EQ(resolved->command->title, text::Utf8ToUtf16(row.Title)) << what;
        ASSERT_TRUE(resolved->command->arguments);
        EXPECT_EQ((*resolved->command->arguments)[1], u"9:13") << what;
    }

    // A lens of a file the project does not have gets no command.
    CodeLens elsewhere = lens(Kind::References, NodeKind::Function, u"f", std::nullopt);
    elsewhere.data->uri = u"file:///w/none.php";
    EXPECT_FALSE(f.Provider.ResolveCodeLensAsync(elsewhere, f.Server(), {})->command);
    // One with a command, or without data, comes back as it was.
    CodeLens complete = lens(Kind::References, NodeKind::Function, u"N\\helper", std::nullopt);
    // Found is empty after the last row, so resolving this lens anew would replace the title with
    // "0 references"; "kept" proves it was left alone.
    complete.command = ::quorvale::languageserver::protocol::Command(u"kept", u"x", std::nullopt);
    EXPECT_EQ(f.Provider.ResolveCodeLensAsync(complete, f.Server(), {})->command->title, u"kept");
    CodeLens bare;
    EXPECT_FALSE(f.Provider.ResolveCodeLensAsync(bare, f.Server(), {})->command);
    EmptyCodeLensProvider empty;
    // Unlike the real provider, the empty one returns nothing even for a lens that is already
    // complete.
    EXPECT_FALSE(empty.ResolveCodeLensAsync(complete, f.Server(), {}));
    EXPECT_TRUE(empty.CollectCodeLens(f.Server(), f.Files.Node(kUri).get(), {}).empty());
}

TEST(CodeLensProviderTest, LensRequestsFollowTheSetting) {
    ServerFixture s;
    s.Initialize(
        R"({"capabilities":{},"rootUri":"file:///w","initializationOptions":{"clientFeatures":["quorvale/peekLocations"]}})");
    s.Send(R"({"method":"initialized","params":{}})");
    s.Open(kUri, kCode);
    s.DrainQueues();
    // Takes the messages sent so far, so that they do not mix with the ones counted below.
    s.Take();
    ::quorvale::languageserver::protocol::CodeLensParams params;
    params.TextDocument.Uri = text::Utf8ToUtf16(kUri);
    auto lenses = CommandHandlers::ProcessCodeLens(s.server, params, {});
    ASSERT_TRUE(lenses);
    // The same number as the rows expected in the first test. No fake search is installed here, so
    // the server's own search has to find the prototype of Child::over for the total to be
    // reached.
    EXPECT_EQ(lenses->size(), 29u);
    params.TextDocument.Uri = u"file:///w/closed.php";
    // A file that is not open gives an empty list, which differs from the null answer given when
    // lenses are off.
    EXPECT_TRUE(CommandHandlers::ProcessCodeLens(s.server, params, {})->empty());
    std::stop_source stopped;
    stopped.request_stop();
    // The request still names the closed file, so cancellation wins over the empty list that file
    // would otherwise produce.
    EXPECT_THROW(CommandHandlers::ProcessCodeLens(s.server, params, stopped.get_token()),
                 ::quorvale::languageserver::jsonrpc::OperationCanceledException);

    // Turned off: no answer, the empty provider, and a refresh.
    s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.codeLens.enabled":false}}})");
    EXPECT_EQ(s.Take("workspace/codeLens/refresh").size(), 1u);
    // Back to the open file, so the null answer can only come from the setting.
    params.TextDocument.Uri = text::Utf8ToUtf16(kUri);
    EXPECT_FALSE(CommandHandlers::ProcessCodeLens(s.server, params, {}));
    EXPECT_EQ(dynamic_cast<const EmptyCodeLensProvider*>(&s.server.CodeLenses()) != nullptr, true);
    s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"php.codeLens.enabled":true}}})");
    // One again and not two, because the earlier Take removed the first refresh. Switching in
    // either direction sends its own.
    EXPECT_EQ(s.Take("workspace/codeLens/refresh").size(), 1u);
    EXPECT_TRUE(dynamic_cast<const CodeLensProvider*>(&s.server.CodeLenses()));

    // Without the peek view in the editor lenses stay off.
    ServerFixture plain;
    // Initialized without the peekLocations client feature that the first server was given. The
    // file was never opened here either, yet the answer is null and not an empty list, so the
    // disabled state decides first.
    plain.Initialize();
    EXPECT_FALSE(plain.server.CodeLensEnabled());
    EXPECT_FALSE(CommandHandlers::ProcessCodeLens(plain.server, params, {}));
}

} // namespace
} // namespace quorvale::php::languageserver::testing
