// "quorvale:implementgettersetter" through the server and its generator: the
// accessors of the offered properties, leaving out those the type declares,
// inserted before the type's closing brace.
#include "CommandTestSupport.h"
#include "ServerFixture.h"

#include "server/commands/ImplementGetterSetter.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/PHPDocSnippet.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::languageserver::testing {
namespace {

namespace ast = syntax::ast;
using FieldDesc = ImplementGetterSetter::FieldDesc;
using Naming = ImplementGetterSetter::NamingConvention;

// Checks accessor generation at three levels: the generated text alone, the titles of the offered
// commands, and a full run through `workspace/executeCommand`. All three start from `Open`, which
// parses the text and collects the properties of its first type. Generation takes these properties
// directly, while the offer passes them to the handler's `Create`, which keeps them until a
// matching request arrives. A successful run uses the offer up and a changed text invalidates it,
// so the last test creates a new offer before it goes on.
constexpr const char* Uri = "file:///test/accessors.php";
// The warning as written in JSON (the quotes around the name are escaped).
const std::string Unexpected =
    "quorvale:implementgettersetter\\u0027 failed. It has been called in an unexpected order.";

std::shared_ptr<ImplementGetterSetter> Handler(ServerFixture& s) {
    auto handler =
        std::dynamic_pointer_cast<ImplementGetterSetter>(s.server.Commands().Shared(u"quorvale:implementgettersetter"));
    EXPECT_NE(handler, nullptr);
    return handler;
}

/// The properties of the file's first type, promoted constructor
/// parameters included.
std::vector<FieldDesc> Fields(const PhpSourceUnit& unit) {
    std::vector<FieldDesc> fields;
    for (const ast::Statement* statement : unit.Ast()->Statements()) {
        const auto* type = ast::NodeCast<ast::TypeDecl>(statement);
        if (!type)
            continue;
        // A field list can hold several properties, so `public $a, $b;` adds two entries.
        // Parameters of every method are tried, but `From` yields nothing for an ordinary one:
        // `setCount($c)` in a test below adds no property.
        for (const ast::TypeMemberDecl* member : type->Members()) {
            if (const auto* list = ast::NodeCast<ast::FieldDeclList>(member))
                for (const ast::FieldDecl* field : list->Fields())
                    if (auto desc = FieldDesc::From(field))
                        fields.push_back(*desc);
            if (const auto* method = ast::NodeCast<ast::MethodDecl>(member))
                for (const ast::FormalParam* parameter : method->Signature().Parameters)
                    if (auto desc = FieldDesc::From(parameter))
                        fields.push_back(*desc);
        }
        // Stops after the first type, so the properties of later ones never mix into the result.
        break;
    }
    return fields;
}

// One parse of the document: the properties are read from `Unit`, and `Source` receives that
// unit's text for the generator.
struct Opened {
    std::shared_ptr<PhpSourceUnit> Unit;
    std::vector<FieldDesc> Fields;
    std::u16string Source;
};

Opened Open(ServerFixture& s, const std::string& code) {
    s.Open(Uri, code);
    auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(Uri));
    Opened opened;
    // Must come before `CurrentUnit`, so that the unit read next reflects the text just opened.
    document->ParseDirty(u"test");
    opened.Unit = document->CurrentUnit();
    opened.Fields = Fields(*opened.Unit);
    opened.Unit->TryGetSnapshot(opened.Source);
    return opened;
}

void Execute(ServerFixture& s, int id, const std::string& arguments) {
    s.Send(R"({"id":)" + std::to_string(id) +
           R"(,"method":"workspace/executeCommand","params":{"command":"quorvale:implementgettersetter","arguments":)" +
           arguments + "}}");
}

// Takes the templates by value, so setting the source leaves the caller's copy alone. The line
// break is a bare `\n` here, whereas an edit sent by the server uses `\r\n`.
std::string Generate(const Opened& opened, int32_t what, ImplementGetterSetter::Templates templates = {}) {
    templates.Source = opened.Source;
    return text::Utf16ToUtf8(ImplementGetterSetter::GenerateCode(opened.Fields, what, templates, u"\n"));
}

TEST(ImplementGetterSetterTest, GeneratesAccessors) {
    ServerFixture s;
    s.Initialize();
    struct Row {
        const char* Code;
        // A bit set: 1 asks for getters, 2 for setters, and 3 for both.
        int32_t What;
        Naming Convention;
        bool DocBlocks;
        const char* Expected;
    };
    // The naming rows show the conventions: `count` gives `getCount`, `item_count` gives
    // `get_item_count`, and `names` gives `GetNames`. A type known just from `@var string[]`
    // reaches the `@return` tag but not the signature. A `@param` line without a description ends
    // in a space, which the expected text must keep. `GETCOUNT` blocks `getCount` because PHP
    // ignores case in method names.
    const Row rows[] = {
        {"<?php\nclass A {\n    private int $count;\n}\n", 3, Naming::camelCase, true,
         "\t/**\n\t * @return int\n\t */\n\tpublic function getCount(): int {\n\t\treturn $this->count;\n\t}\n\t\n"
         "\t/**\n\t * @param int $count \n\t * @return self\n\t */\n\tpublic function setCount(int $count): self {\n"
         "\t\t$this->count = $count;\n\t\treturn $this;\n\t}\n"},
        // A static property: read through self::, no `: self` and no return tag.
        {"<?php\nclass A {\n    /** How many. */\n    private static $count;\n}\n", 3, Naming::camelCase, true,
         "\t/**\n\t * How many.\n\t * @return mixed\n\t */\n\tpublic static function getCount() {\n"
         "\t\treturn self::$count;\n\t}\n\t\n\t/**\n\t * How many.\n\t * @param mixed $count How many.\n\t */\n"
         "\tpublic static function setCount($count) {\n\t\tself::$count = $count;\n\t\treturn;\n\t}\n"},
        {"<?php\nclass A {\n    private int $item_count;\n}\n", 1, Naming::snake_case, false,
         "\tpublic function get_item_count(): int {\n\t\treturn $this->item_count;\n\t}\n"},
        {"<?php\nclass A {\n    /** @var string[] */\n    private $names;\n}\n", 1, Naming::PascalCase, true,
         "\t/**\n\t * @return string[]\n\t */\n\tpublic function GetNames() {\n\t\treturn $this->names;\n\t}\n"},
        // Two properties: each block parted by one empty line.
        {"<?php\nclass A {\n    public $a, $b;\n}\n", 2, Naming::camelCase, false,
         "\tpublic function setA($a): self {\n\t\t$this->a = $a;\n\t\treturn $this;\n\t}\n\t\n"
         "\tpublic function setB($b): self {\n\t\t$this->b = $b;\n\t\treturn $this;\n\t}\n"},
        // PHP: "Cannot redeclare A::getCount()": the declared getter stays alone.
        {"<?php\nclass A {\n    private int $count;\n    public function GETCOUNT() { return 1; }\n}\n", 3,
         Naming::camelCase, false,
         "\tpublic function setCount(int $count): self {\n\t\t$this->count = $count;\n\t\treturn $this;\n\t}\n"},
        {"<?php\nclass A {\n    public function __construct(private ?string $name) {}\n}\n", 1, Naming::camelCase,
         false, "\tpublic function getName(): ?string {\n\t\treturn $this->name;\n\t}\n"},
    };
    ::quorvale::languageserver::utils::PHPDocSnippetSetting off;
    off.Enabled = false;
    for (const Row& row : rows) {
        ServerFixture one;
        one.Initialize();
        Opened opened = Open(one, row.Code);
        ImplementGetterSetter::Templates templates;
        templates.Naming = row.Convention;
        // Null selects the default doc block, so leaving it out takes an explicit setting that is
        // disabled.
        templates.DocBlock = row.DocBlocks ? nullptr : &off;
        EXPECT_EQ(Generate(opened, row.What, templates), row.Expected) << row.Code;
    }
}

TEST(ImplementGetterSetterTest, OffersWhatIsMissing) {
    struct Row {
        const char* Code;
        std::vector<std::u16string> Titles;
    };
    // For one property the titles name the methods, and a declared accessor leaves just the other
    // on offer. For several properties the titles name the type, and the combined command stays
    // even though both getters exist; just the getters-only command is dropped.
    const Row rows[] = {
        {"<?php\nclass A {\n    private int $count;\n}\n",
         {u"Add getCount and setCount", u"Add getCount", u"Add setCount"}},
        {"<?php\nclass A {\n    private int $count;\n    function getcount() {}\n}\n", {u"Add setCount"}},
        {"<?php\nclass A {\n    private int $count;\n    function getCount() {}\n    function setCount($c) {}\n}\n",
         {}},
        {"<?php\nclass A {\n    public $a, $b;\n    function getA() {}\n    function getB() {}\n}\n",
         {u"Add getters and setters within A", u"Add setters within A"}},
    };
    for (const Row& row : rows) {
        ServerFixture s;
        s.Initialize();
        Opened opened = Open(s, row.Code);
        auto commands = Handler(s)->Create(opened.Unit, text::Utf8ToUtf16(Uri), opened.Fields, Naming::camelCase);
        std::vector<std::u16string> titles;
        // A missing title is kept as an empty string, so it shows up as a mismatch instead of
        // vanishing from the list.
        for (const auto& command : commands)
            titles.push_back(command.title.value_or(u""));
        EXPECT_EQ(titles, row.Titles) << row.Code;
    }
}

TEST(ImplementGetterSetterTest, RunsTheOffer) {
    ServerFixture s;
    s.Initialize();
    Opened opened = Open(s, "<?php\nclass A {\n    private int $count;\n    public $b;\n}\n");
    // Offers `count` alone, which gives three commands: both accessors, the getter at index 1, and
    // the setter.
    auto commands = Handler(s)->Create(opened.Unit, text::Utf8ToUtf16(Uri), {opened.Fields[0]}, Naming::camelCase);
    ASSERT_EQ(commands.size(), 3u);
    // The arguments are the kind, the type's id and the property names. In `A$6` the number is the
    // offset of `class A`, right after the six characters of `<?php\n`.
    const std::vector<std::optional<std::u16string>> arguments{u"Get", u"A$6", u"count"};
    EXPECT_EQ(*commands[1].arguments, arguments);
    s.Take();
    Execute(s, 5, CommandArguments(commands[1]));
    auto sent = s.Take("workspace/applyEdit");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find(R"("label":"Implement getter/setter")"), std::string::npos) << sent[0];
    EXPECT_NE(
        sent[0].find(R"("range":{"start":{"line":4,"character":0},"end":{"line":4,"character":0}},)"
                     R"("newText":"\r\n\t/**\r\n\t * @return int\r\n\t */\r\n\tpublic function getCount(): int {)"),
        std::string::npos)
        << sent[0];
    // Spent: the second run only warns.
    Execute(s, 6, CommandArguments(commands[1]));
    auto bodies = s.Take();
    EXPECT_TRUE(std::any_of(bodies.begin(), bodies.end(), [&](const std::string& body) {
        return body.find(Unexpected) != std::string::npos && body.find(R"("type":2)") != std::string::npos;
    }));
    EXPECT_TRUE(std::none_of(bodies.begin(), bodies.end(), [](const std::string& body) {
        return body.find("workspace/applyEdit") != std::string::npos;
    }));

    // Names with empty parts select the non-empty ones; another type's id
    // is a run out of order; bad arguments and names the offer lacks fail.
    commands = Handler(s)->Create(opened.Unit, text::Utf8ToUtf16(Uri), opened.Fields, Naming::camelCase);
    s.Take();
    Execute(s, 9, R"(["Get","B$6","count"])");
    bodies = s.Take();
    EXPECT_TRUE(std::any_of(bodies.begin(), bodies.end(),
                            [&](const std::string& body) { return body.find(Unexpected) != std::string::npos; }));
    // A well-formed id of another type must be told apart from bad arguments: it brings the
    // warning, but neither an edit nor an error.
    EXPECT_TRUE(std::none_of(bodies.begin(), bodies.end(), [](const std::string& body) {
        return body.find("workspace/applyEdit") != std::string::npos || body.find(R"("error":)") != std::string::npos;
    }));
    // In turn: a kind in the wrong case, an empty type name, no property names, and a property
    // that is not in the offer.
    const std::string failing[] = {R"(["get","A$6","count"])", R"(["Get","$6","count"])", R"(["Get","A$6"])",
                                   R"(["Get","A$6","nothing"])"};
    int id = 10;
    for (const std::string& arguments : failing) {
        Execute(s, ++id, arguments);
        EXPECT_FALSE(s.Take(R"("error":)").empty()) << arguments;
    }
    Execute(s, ++id, R"(["Set","A$6",",,b,"])");
    // The offer outlived the refused and failed requests. Of `,,b,` just `b` remains, so `setB` is
    // generated and `setCount` is not, although both properties were offered.
    sent = s.Take("workspace/applyEdit");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("setB"), std::string::npos) << sent[0];
    EXPECT_EQ(sent[0].find("setCount"), std::string::npos) << sent[0];

    // An edit after the offer: refused with the warning.
    Handler(s)->Create(opened.Unit, text::Utf8ToUtf16(Uri), opened.Fields, Naming::camelCase);
    // The new text still has `class A` at offset 6 and still declares `count`, so the id and the
    // name both match. The refusal must therefore come from noticing that the text has changed
    // since the offer.
    s.ReplaceText(Uri, 2, "<?php\nclass A {\n    private int $count;\n}\n");
    s.Take();
    Execute(s, ++id, R"(["Get","A$6","count"])");
    EXPECT_FALSE(s.Take(Unexpected).empty());
}

} // namespace
} // namespace quorvale::php::languageserver::testing
