// The hover of a declaration: its header and the Markdown sections of its
// doc comment, over the declarations of an open file.
#include "CompletionFixture.h"

#include "library/nodes/KeywordNode.h"
#include "nodes/AstHelpers.h"
#include "services/PHPDocUtils.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/TypeRefs.h"
#include "types/NameUtils.h"

namespace quorvale::php::languageserver {
namespace {

using namespace testing;
using lsp::protocol::MarkedString;

// Asks for the hover of single nodes in an opened source. Open must run before Of, which reads the
// document's current unit, and before Method, which looks the type up among the declarations.
class HoverTextsTest : public CompletionFixture {
protected:
    // The answer in UTF-8, so that it compares with plain literals and prints in failure messages.
    struct Hover {
        bool Shown = false;
        std::string Header;
        std::string Body;
    };

    // Runs GetNodeHover and gathers its results. Header and Body are filled even when nothing is
    // shown, with a missing header value read as empty text. A deprecation can be told only with
    // onPlatform set, as the context otherwise carries a null platform.
    Hover Of(const NodePtr& node, const NodeUtils::HoverOptions& options = NodeUtils::HoverOptions(),
             bool onPlatform = false) {
        // The unit and the platform stay in locals until the hover is made, because only raw
        // pointers taken from them are passed on.
        std::shared_ptr<PhpSourceUnit> unit = document_->CurrentUnit();
        const auto platform = s_.server.Environment();
        const NodeUtils::HoverContext context{nodes::AstHelpers::GetProject(unit.get()), nullptr,
                                              onPlatform ? platform.get() : nullptr};
        MarkedString header;
        std::u16string body;
        Hover hover;
        hover.Shown = NodeUtils::GetNodeHover(&context, node.get(), nullptr, header, body, options);
        if (hover.Shown) {
            EXPECT_EQ(header.Language.value_or(u""), u"phpx");
        }
        hover.Header = text::Utf16ToUtf8(header.Value.value_or(u""));
        hover.Body = text::Utf16ToUtf8(body);
        return hover;
    }

    // Finds a method by its exact name among those of the type.
    NodePtr Method(std::u16string_view type, std::u16string_view name) {
        const NodePtr declared = Declared(type);
        // The returned pointer points at the method but shares ownership with the declaring type,
        // so the method stays valid as long as the caller holds it.
        for (const auto& method : declared->AsType()->Methods())
            if (method->Name().View() == name)
                return NodePtr(declared, method.get());
        // A failure is recorded without ending the test, since the fatal gtest macros work only in
        // functions that return void.
        ADD_FAILURE() << "no method " << text::Utf16ToUtf8(name);
        return nullptr;
    }
};

// Line positions matter here: the link to Foo is expected to end in #4, the line of its class
// heading, so a line added above it breaks that check. $b has no description and __construct no
// doc comment on purpose, as tests rely on both gaps.
constexpr const char* Source = R"(<?php
namespace App;
/** The foo class. */
class Foo {
    /**
     * Runs it.
     * @param int $a the count
     * @param string $b
     * @return int the result
     * @throws \RuntimeException when bad
     * @see Foo::bar() the other one
     * @internal only here
     */
    function run(int $a, string $b) {}
    function bar() {}
    function __construct() {}
}
/**
 * A <b>bold</b> word.<hr>next
 * @see https://example.com/docs the docs
 */
function f() {}
/**
 * Runs a command.
 * @see command:workbench.action.run
 */
function g() {}
/**
 * Relative to __DIR__, not __FILE__.
 * @deprecated use f
 */
function h() {}
/**
 * Calls g.
 * @see g() first
 */
function k() {}
$0)";

TEST_F(HoverTextsTest, AMethodShowsItsContainerParametersReturnThrowsAndSeeAlso) {
    Open(Source);
    const Hover run = Of(Method(u"App\\Foo", u"run"));
    ASSERT_TRUE(run.Shown);
    // The first header line names the member through its class.
    EXPECT_EQ(run.Header.substr(0, run.Header.find('\n')), "# App\\Foo::run") << run.Header;
    // The signature shares the header with the container line; the body holds only doc comment
    // text.
    EXPECT_NE(run.Header.find("function run("), std::string::npos) << run.Header;
    EXPECT_EQ(run.Body.substr(0, 8), "Runs it.") << run.Body;
    // Sections are set apart by a blank line, so each search includes the two line breaks before
    // its tag.
    EXPECT_NE(run.Body.find("\n\n_@param_ `$a`: the count"), std::string::npos) << run.Body;
    // A parameter without a summary has no line.
    EXPECT_EQ(run.Body.find("`$b`"), std::string::npos) << run.Body;
    EXPECT_NE(run.Body.find("\n\n_@return_ the result"), std::string::npos) << run.Body;
    EXPECT_NE(run.Body.find("\n\n_@internal_ only here"), std::string::npos) << run.Body;
    // The type is checked in two parts, which leaves open what stands between the backtick and the
    // class name, such as a leading backslash.
    EXPECT_NE(run.Body.find("\n\n_@throws_ `"), std::string::npos) << run.Body;
    EXPECT_NE(run.Body.find("RuntimeException` when bad"), std::string::npos) << run.Body;
    // The class links to its file and line; the member follows the link.
    EXPECT_NE(run.Body.find("\n\n_@see_ [Foo](file:///work/app/main.php#4)::bar the other one"), std::string::npos)
        << run.Body;

    // ShowParameters governs the return section too: with it off, both _@param_ and _@return_ must
    // be gone, while ShowContainer removes just the "# " line.
    NodeUtils::HoverOptions bare;
    bare.ShowContainer = false;
    bare.ShowParameters = false;
    const Hover plain = Of(Method(u"App\\Foo", u"run"), bare);
    EXPECT_EQ(plain.Header.find("# "), std::string::npos) << plain.Header;
    EXPECT_EQ(plain.Body.find("_@param_"), std::string::npos) << plain.Body;
    EXPECT_EQ(plain.Body.find("_@return_"), std::string::npos) << plain.Body;

    // A constructor without a summary speaks for its class.
    EXPECT_EQ(Of(Method(u"App\\Foo", u"__construct")).Body, "The foo class.");
}

TEST_F(HoverTextsTest, DocTextBecomesMarkdownAndOnlySafeLinksStayLinks) {
    Open(Source);
    const Hover f = Of(Declared(u"App\\f"));
    ASSERT_TRUE(f.Shown);
    EXPECT_NE(f.Body.find("A **bold** word."), std::string::npos) << f.Body;
    // The <hr> becomes a Markdown rule on a line of its own, here with "\r\n" breaks, unlike the
    // "\n\n" before the sections.
    EXPECT_NE(f.Body.find("\r\n---\r\n"), std::string::npos) << f.Body;
    // A bare URL serves as both the text and the target of its link, and the description follows
    // outside it.
    EXPECT_NE(f.Body.find("\n\n_@see_ [https://example.com/docs](https://example.com/docs) the docs"),
              std::string::npos)
        << f.Body;
    // A command is shown, never offered as a link to run.
    EXPECT_EQ(f.Body.find("](command:"), std::string::npos) << f.Body;
    // A function of the project links to its line (1-based) in its file.
    const std::string source = Source;
    const std::size_t gLine = std::count(source.begin(), source.begin() + source.find("function g()"), '\n') + 1;
    EXPECT_EQ(Of(Declared(u"App\\k")).Body,
              "Calls g.\n\n_@see_ function [g](file:///work/app/main.php#" + std::to_string(gLine) + ")() first");
    const Hover g = Of(Declared(u"App\\g"));
    // The whole body is compared, so the command target must come out as plain text with nothing
    // around it.
    EXPECT_EQ(g.Body, "Runs a command.\n\n_@see_ command:workbench.action.run");
}

TEST_F(HoverTextsTest, MagicConstantsReadAsCodeAndADeprecationIsToldOnTheTargetPlatform) {
    Open(Source);
    NodeUtils::HoverOptions options;
    // The deprecation needs both the platform and ShowDeprecated, which is on by default, as these
    // untouched options show. The backticks around the constants depend on neither.
    EXPECT_EQ(Of(Declared(u"App\\h"), options, true).Body,
              "Relative to `__DIR__`, not `__FILE__`.\n\n_@deprecated_ use f");
    // Without a platform, or without the option, nothing is told.
    EXPECT_EQ(Of(Declared(u"App\\h"), options, false).Body, "Relative to `__DIR__`, not `__FILE__`.");
    options.ShowDeprecated = false;
    EXPECT_EQ(Of(Declared(u"App\\h"), options, true).Body, "Relative to `__DIR__`, not `__FILE__`.");
}

TEST_F(HoverTextsTest, RelativeSeeAlsoTargetsResolveAgainstTheDeclarationsFile) {
    Open(Source);
    const NodePtr f = Declared(u"App\\f");
    // The open file lies in /work/app, so "../docs/a.md" climbs to /work/docs, while a path
    // starting with a slash keeps just the file scheme. A fragment such as #part is carried over.
    const struct {
        const char16_t* url;
        const char* absolute;
    } rows[] = {
        {u"../docs/a.md", "file:///work/docs/a.md"},
        {u"./b.md", "file:///work/app/b.md"},
        {u"b.md#part", "file:///work/app/b.md#part"},
        {u"/etc/c.md", "file:///etc/c.md"},
        {u"https://php.net/x", "https://php.net/x"},
        // A URL with a scheme of its own is no path.
        {u"mailto:a@b.c", "mailto:a@b.c"},
        {u"  ", "(fails)"},
    };
    for (const auto& row : rows) {
        std::u16string absolute;
        const bool made = NodeUtils::TryMakeAbsoluteUri(*f, row.url, absolute);
        // "(fails)" stands for a false return, so that success and failure can share one table of
        // expected texts.
        EXPECT_EQ(made ? text::Utf16ToUtf8(absolute) : "(fails)", row.absolute) << text::Utf16ToUtf8(row.url);
    }
}

TEST_F(HoverTextsTest, TheDefaultDetailNamesTheKindWithoutMemberFlags) {
    Open(Source);
    EXPECT_EQ(text::Utf16ToUtf8(NodeUtils::GetDefaultNodeDetail(*Method(u"App\\Foo", u"bar"))), "(function) bar");
    // Flags other than the member's stay, each in words.
    EXPECT_EQ(text::Utf16ToUtf8(NodeUtils::GetDefaultNodeDetail(*Method(u"App\\Foo", u"run"))),
              "(function, is internal) run");
    // A type is named with its namespace, but a function by its short name alone, as the next
    // check shows.
    EXPECT_EQ(text::Utf16ToUtf8(NodeUtils::GetDefaultNodeDetail(*Declared(u"App\\Foo"))), "(type) App\\Foo");
    EXPECT_EQ(text::Utf16ToUtf8(NodeUtils::GetDefaultNodeDetail(*Declared(u"App\\f"))), "(function) f");
}

TEST_F(HoverTextsTest, AKeywordWithoutSummaryHasNoHover) {
    // A minimal keyword whose summary the test chooses. It is not part of the opened source.
    struct Keyword final : library::KeywordNode {
        explicit Keyword(std::u16string summary) : summary_(std::move(summary)) {}
        text::SharedString Name() const override { return text::SharedString::Make(u"yield"); }
        bool TryGetSummary(text::SharedString& summary) const override {
            summary = text::SharedString::Make(summary_);
            // An empty summary is still written to the out parameter; the return value is what
            // says there is none.
            return !summary_.empty();
        }
        std::u16string summary_;
    };
    // Needed although the keyword comes from no file, since Of reads the current unit for its
    // context.
    Open(Source);
    EXPECT_FALSE(Of(std::make_shared<Keyword>(u"")).Shown);
    const Hover described = Of(std::make_shared<Keyword>(u"Gives a value."));
    EXPECT_TRUE(described.Shown);
    EXPECT_EQ(described.Body, "Gives a value.");
}

TEST(DocCommentMarkdownTest, LinksKeepOnlyTargetsAnEditorMayOpen) {
    struct Row {
        const char* Text;
        const char* Markdown;
    };
    // A link with a refused target keeps its label and loses the target, so the reader still sees
    // "Open" or "Click". Web, file and phpmanual targets and relative paths stay links, and blank
    // text gives an empty result.
    for (const Row& row : std::vector<Row>{
             {"{@link https://php.net PHP}", "[PHP](https://php.net)"},
             {"{@link http://php.net PHP}", "[PHP](http://php.net)"},
             {"{@link file:///tmp/a.php A}", "[A](file:///tmp/a.php)"},
             {"{@link phpmanual://function.strlen strlen}", "[strlen](phpmanual://function.strlen)"},
             {"{@link ../docs/a.md A}", "[A](../docs/a.md)"},
             {"{@link command:workbench.action.terminal.new Open}", "Open"},
             {"{@link javascript:alert(1) Click}", "Click"},
             {"{@link vscode://extension/x X}", "X"},
             {"x <code>y</code> z", "x `y` z"},
             {"  ", ""},
         }) {
        EXPECT_EQ(text::Utf16ToUtf8(lsp::utils::PHPDocUtils::DocCommentTextToMarkdown(text::Utf8ToUtf16(row.Text))),
                  row.Markdown)
            << row.Text;
    }
}

// PreSelect returns the index of the item it marks, or -1 when it marks none.
TEST(PreSelectTest, TheLongestCommonPrefixWinsTheFirstOnTies) {
    auto items = [](std::vector<std::u16string> labels) {
        std::vector<CompletionItem> list;
        for (auto& label : labels) {
            CompletionItem item;
            item.Label = std::move(label);
            list.push_back(std::move(item));
        }
        return list;
    };
    std::vector<CompletionItem> list = items({u"ar", u"array_map", u"array"});
    // "ar" shares two characters, both others three: the first of those.
    EXPECT_EQ(NodeUtils::PreSelect(list, u"arr"), 1);
    EXPECT_TRUE(list[1].PreSelect);
    // Exactly one item may carry the mark, so the tied "array" at index 2 must stay unmarked.
    EXPECT_FALSE(list[0].PreSelect || list[2].PreSelect);
    // The chosen item also gets a star in its label details. Both levels are optional, so they are
    // asserted before being read.
    ASSERT_TRUE(list[1].LabelDetails && list[1].LabelDetails->Detail);
    EXPECT_EQ(*list[1].LabelDetails->Detail, u"  \u2605  ");

    std::vector<CompletionItem> none = items({u"foo", u"bar"});
    // Sharing no first character with the typed text means no choice at all, rather than falling
    // back to the first item. Empty typed text and an empty list end the same way.
    EXPECT_EQ(NodeUtils::PreSelect(none, u"zed"), -1);
    EXPECT_EQ(NodeUtils::PreSelect(none, u""), -1);
    EXPECT_FALSE(none[0].PreSelect || none[1].PreSelect);
    std::vector<CompletionItem> empty;
    EXPECT_EQ(NodeUtils::PreSelect(empty, u"x"), -1);
}

} // namespace
} // namespace quorvale::php::languageserver

namespace quorvale::php::languageserver {
namespace {

using namespace testing;

using PHPDocTypeNameTest = CompletionFixture;

TEST_F(PHPDocTypeNameTest, DeclaredTypesBecomePHPDocTextsWithNullOnce) {
    Open(R"(<?php
namespace App\Models;
use Lib\Other;
function f(?User $a, int|null $b = null, Other $c, int $d = null, \Lib\Box&\Countable $e, string $f, self $g) {}
$0)");
    const NodePtr f = Declared(u"App\\Models\\f");
    const auto* element = f->AsNodeWithElement() ? f->AsNodeWithElement()->Element() : nullptr;
    const auto* function = dynamic_cast<const syntax::ast::FunctionDecl*>(element);
    ASSERT_TRUE(function);
    // The naming context carries the namespace and the use lines, through which User becomes
    // \App\Models\User and Other becomes \Lib\Other when full names are asked for.
    const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(function);
    const auto parameters = function->Signature().Parameters;
    // The nullable flag is passed in by the caller, here for the parameters with a null default,
    // while ?User yields its null from the type itself. Names written with a leading backslash
    // keep it even when short names are wanted, and self gives an empty text.
    const struct {
        int index;
        bool nullable;
        bool fullyQualified;
        const char* text;
    } rows[] = {
        {0, false, true, "\\App\\Models\\User|null"},
        {0, false, false, "User|null"},
        // A default of null makes the parameter nullable; null is named once.
        {1, true, false, "int|null"},
        {2, false, false, "Other"},
        {2, false, true, "\\Lib\\Other"},
        {3, true, false, "int|null"},
        {4, false, false, "\\Lib\\Box&\\Countable"},
        {5, false, false, "string"},
        {6, false, false, ""},
    };
    for (const auto& row : rows) {
        const syntax::ast::TypeRef* type = parameters[static_cast<std::size_t>(row.index)]->TypeHint();
        EXPECT_EQ(text::Utf16ToUtf8(
                      lsp::utils::PHPDocUtils::ToPHPDocTypeName(type, row.nullable, &naming, row.fullyQualified)),
                  row.text)
            << "parameter " << row.index;
    }
    // Without a type the result is empty even when nullable is set; it does not become a lone
    // "null".
    EXPECT_EQ(lsp::utils::PHPDocUtils::ToPHPDocTypeName(nullptr, true, &naming, false), u"");
}

TEST_F(PHPDocTypeNameTest, AnOffsetIsInATypeNameOnlyInsideATypedTagsType) {
    // The text is plain ASCII, so byte offsets found here match offsets in UTF-16 units. The $0
    // comes last and so cannot shift an offset before it.
    const std::string source = "<?php\n/**\n * Text.\n * @param Foo|Bar $x the x\n * @phpstan-import-type Shape from "
                               "Other\n */\nfunction f($x) {}\n$0";
    Open(source);
    const NodePtr f = Declared(u"f");
    const auto* block = f->AsNodeWithDocBlock() ? f->AsNodeWithDocBlock()->DocBlock() : nullptr;
    ASSERT_TRUE(block);
    // Gives the offset of the first occurrence, which is why "$x the" is searched for: it can
    // match only in the tag.
    auto at = [&](const std::string& text, int delta = 0) { return static_cast<int32_t>(source.find(text)) + delta; };
    // The end of a type still counts as inside: Foo|Bar is seven characters long, and offset 7
    // from its start is accepted. For an imported type, the name Shape counts but the class it
    // comes from does not. Offsets before the text or at its end are answered with false.
    const struct {
        int32_t offset;
        bool inType;
    } rows[] = {
        {at("Foo|Bar"), true},
        {at("Foo|Bar", 7), true},
        {at("$x the"), false},
        {at("@param"), false},
        {at("Text."), false},
        {at("Shape"), true},
        {at("Other\n"), false},
        {-1, false},
        {static_cast<int32_t>(source.size()), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(lsp::utils::PHPDocUtils::IsInTypeName(block, row.offset), row.inType) << row.offset;
}

} // namespace
} // namespace quorvale::php::languageserver
