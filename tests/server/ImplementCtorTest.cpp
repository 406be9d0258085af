// "quorvale:implementctor" through the server: offered for the types PHP lets
// declare a constructor, it inserts one before the type's closing brace, and
// a command from an older offer, or for a text parsed anew since, edits
// nothing.
#include "CommandTestSupport.h"
#include "ServerFixture.h"

#include "server/commands/ImplementCtor.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::languageserver::testing {
namespace {

// Drives the command the way a client would: a PHP text is opened, its first type declaration is
// handed to the handler's `Create`, and the returned arguments go back as a
// `workspace/executeCommand` request. The messages sent in reply are then searched as raw JSON.
// The handler remembers the latest offer between these two steps, so the order matters: creating
// another offer, running the offered command or changing the text makes the earlier arguments
// useless. `Take` empties the collected messages, which is why it runs just before a request whose
// replies are checked.
constexpr const char* Uri = "file:///test/ctor.php";
constexpr const char* OtherUri = "file:///test/other.php";
// The warning as written in JSON (the quotes around the name are escaped).
const std::string Unexpected = "quorvale:implementctor\\u0027 failed. It has been called in an unexpected order.";

// Reports a missing handler with EXPECT, since gtest's ASSERT macros cannot be used in a function
// that returns a value.
std::shared_ptr<ImplementCtor> Handler(ServerFixture& s) {
    auto handler = std::dynamic_pointer_cast<ImplementCtor>(s.server.Commands().Shared(u"quorvale:implementctor"));
    EXPECT_NE(handler, nullptr);
    return handler;
}

/// The commands for the file's first type declaration.
std::vector<::quorvale::languageserver::protocol::Command> Offer(ServerFixture& s, const std::string& uri) {
    auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(uri));
    EXPECT_NE(document, nullptr);
    if (!document)
        return {};
    document->ParseDirty(u"test");
    auto unit = document->CurrentUnit();
    const syntax::ast::TypeDecl* type = nullptr;
    // Looks through top-level statements and stops at the first that casts to a type, so a leading
    // `use Other\Thing;` is passed over. Without a type the pointer ends as null and the check
    // below fails.
    for (const syntax::ast::Statement* statement : unit->Ast()->Statements())
        if ((type = syntax::ast::NodeCast<syntax::ast::TypeDecl>(statement)))
            break;
    EXPECT_NE(type, nullptr) << uri;
    return Handler(s)->Create(unit, text::Utf8ToUtf16(uri), type);
}

// `arguments` is spliced in as raw JSON, so it must be a whole array, such as
// `["Construct","B$6"]`.
void Execute(ServerFixture& s, int id, const std::string& arguments) {
    s.Send(R"({"id":)" + std::to_string(id) +
           R"(,"method":"workspace/executeCommand","params":{"command":"quorvale:implementctor","arguments":)" +
           arguments + "}}");
}

TEST(ImplementCtorTest, OfferedWherePhpAllowsAConstructor) {
    struct Row {
        const char* Code;
        // 0 means no offer, 1 the empty constructor alone, and 2 also the one built from the
        // properties, in that order.
        std::size_t Commands;
    };
    // The last row has a property and still expects nothing: PHP compares method names without
    // case, so `__CONSTRUCT` already is the constructor.
    const Row rows[] = {
        {"<?php\nclass A {\n    public int $a;\n}\n", 2},
        {"<?php\ntrait T {\n    private $t;\n}\n", 2},
        {"<?php\nclass Plain {\n}\n", 1},
        // A static property is no constructor parameter.
        {"<?php\nclass S {\n    public static $count = 0;\n}\n", 1},
        // PHP: "Interface function I::__construct() cannot contain body".
        {"<?php\ninterface I {\n    public function f();\n}\n", 0},
        // PHP: "Enum E cannot include magic method __construct".
        {"<?php\nenum E {\n    case One;\n}\n", 0},
        {"<?php\nenum E: string {\n    case One = 'one';\n}\n", 0},
        {"<?php\nclass Built {\n    public $a;\n    function __CONSTRUCT() {}\n}\n", 0},
    };
    for (const Row& row : rows) {
        // A new server for each row, as the rows share one URI and the handler keeps its last
        // offer.
        ServerFixture s;
        s.Initialize();
        s.Open(Uri, row.Code);
        auto commands = Offer(s, Uri);
        ASSERT_EQ(commands.size(), row.Commands) << row.Code;
        if (commands.empty())
            continue;
        EXPECT_EQ(commands[0].title, u"Add __construct ...");
        ASSERT_TRUE(commands[0].arguments);
        ASSERT_EQ(commands[0].arguments->size(), 2u);
        EXPECT_EQ((*commands[0].arguments)[0], u"Construct");
        if (commands.size() > 1) {
            EXPECT_EQ(commands[1].title, u"Add __construct from properties ...");
            EXPECT_EQ((*commands[1].arguments)[0], u"ConstructProperties");
        }
    }
}

TEST(ImplementCtorTest, GeneratesTheConstructor) {
    struct Row {
        const char* Code;
        // Index into the offered list: 0 for the empty constructor, 1 for the one from the
        // properties.
        std::size_t Command;
        const char* Edit;
    };
    const Row rows[] = {
        {"<?php\nclass A {\n    public int $a;\n    /** The b. */\n    public $b;\n}\n", 1,
         R"("range":{"start":{"line":5,"character":0},"end":{"line":5,"character":0}},)"
         R"("newText":"\r\n    /**\r\n     * @param int $a\r\n     * @param mixed $b The b.\r\n     */\r\n)"
         R"(    public function __construct(int $a, $b) {\r\n    \t$this-\u003Ea = $a;\r\n    \t$this-\u003Eb = $b;\r\n    }\r\n")"},
        {"<?php\nclass A {\n    public int $a;\n}\n", 0,
         R"("newText":"\r\n    /**\r\n     */\r\n    public function __construct() {\r\n    }\r\n")"},
        // Only the instance property is assigned: `$this->count = $count`
        // would leave the static one unset.
        {"<?php\nuse Other\\Thing;\nclass S {\n    public static $count = 0;\n    protected ?Thing "
         "$thing;\n}\n",
         1,
         R"("newText":"\r\n    /**\r\n     * @param Thing|null $thing\r\n     */\r\n)"
         R"(    public function __construct(?Thing $thing) {\r\n    \t$this-\u003Ething = $thing;\r\n    }\r\n")"},
    };
    for (const Row& row : rows) {
        ServerFixture s;
        s.Initialize();
        s.Open(Uri, row.Code);
        auto commands = Offer(s, Uri);
        ASSERT_GT(commands.size(), row.Command) << row.Code;
        s.Take();
        Execute(s, 5, CommandArguments(commands[row.Command]));
        const auto sent = s.Take("workspace/applyEdit");
        ASSERT_EQ(sent.size(), 1u) << row.Code;
        EXPECT_NE(sent[0].find(R"("label":"Implement constructor")"), std::string::npos) << sent[0];
        EXPECT_NE(sent[0].find(row.Edit), std::string::npos) << sent[0];
        // The offer is spent: a second run only warns.
        Execute(s, 6, CommandArguments(commands[row.Command]));
        // Takes all messages, not just edits, because the loop must prove both that no edit came
        // and that the warning did.
        auto again = s.Take();
        bool warned = false;
        for (const std::string& body : again) {
            EXPECT_EQ(body.find("workspace/applyEdit"), std::string::npos) << body;
            // In the protocol, message type 2 is a warning; text and type must be found in the
            // same message.
            if (body.find(Unexpected) != std::string::npos)
                warned = body.find(R"("type":2)") != std::string::npos;
        }
        EXPECT_TRUE(warned) << row.Code;
    }
}

TEST(ImplementCtorTest, RefusesAForeignOrStaleOffer) {
    ServerFixture s;
    s.Initialize();
    s.Open(Uri, "<?php\nclass A {\n    public $a;\n}\n");
    s.Open(OtherUri, "<?php\n\nclass B {\n}\n");
    auto first = Offer(s, Uri);
    // This second `Create` on the same handler replaces the offer made for class A.
    auto second = Offer(s, OtherUri);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    s.Take();
    // A command from the first list names a type that is no longer the offer.
    Execute(s, 7, CommandArguments(first[0]));
    auto bodies = s.Take();
    bool warned = false;
    for (const std::string& body : bodies) {
        EXPECT_EQ(body.find("workspace/applyEdit"), std::string::npos) << body;
        warned = warned || body.find(Unexpected) != std::string::npos;
    }
    EXPECT_TRUE(warned);

    // An edit after the offer: the declaration belongs to the old text.
    s.ReplaceText(OtherUri, 2, "<?php\nclass B {\n}\n");
    s.Take();
    Execute(s, 8, CommandArguments(second[0]));
    bodies = s.Take();
    EXPECT_TRUE(std::none_of(bodies.begin(), bodies.end(), [](const std::string& body) {
        return body.find("workspace/applyEdit") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(bodies.begin(), bodies.end(),
                            [&](const std::string& body) { return body.find(Unexpected) != std::string::npos; }));

    // Arguments that do not parse fail the request.
    Offer(s, OtherUri);
    s.Take();
    // With a fresh offer in place, these fail by their form alone: no id, a kind in the wrong
    // case, an id without `$`, and a start that is no number.
    const std::string bad[] = {R"(["Construct"])", R"(["construct","B$6"])", R"(["Construct","B6"])",
                               R"(["Construct","B$x"])"};
    int id = 20;
    for (const std::string& arguments : bad) {
        Execute(s, ++id, arguments);
        EXPECT_FALSE(s.Take(R"("error":)").empty()) << arguments;
    }
    // The failed requests did not use up the offer, so the well-formed arguments still produce the
    // edit.
    Execute(s, ++id, R"(["Construct","B$6"])");
    EXPECT_EQ(s.Take("workspace/applyEdit").size(), 1u);
}

TEST(ImplementCtorTest, IdsRoundTrip) {
    std::u16string name;
    int32_t start = -1;
    EXPECT_TRUE(ImplementCtor::ParseId(u"A$12", name, start));
    EXPECT_EQ(name, u"A");
    EXPECT_EQ(start, 12);
    // Refused are an id without the separator, one with no digits after it, and one with anything
    // behind the digits.
    EXPECT_FALSE(ImplementCtor::ParseId(u"A12", name, start));
    EXPECT_FALSE(ImplementCtor::ParseId(u"A$", name, start));
    EXPECT_FALSE(ImplementCtor::ParseId(u"A$1x", name, start));
}

} // namespace
} // namespace quorvale::php::languageserver::testing
