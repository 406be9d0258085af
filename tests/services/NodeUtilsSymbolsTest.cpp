// The document outline, workspace-symbol matching and symbol records, and
// the token under a position.
#include "services/NodeUtils.h"
#include "services/WorkspaceSymbolIndex.h"

#include "../flow/FlowTestSupport.h"
#include "nodes/FieldNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/MethodNode.h"
#include "nodes/TypeNode.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using quorvale::languageserver::protocol::DocumentSymbol;
using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::SymbolKind;
using quorvale::languageserver::utils::NodeUtils;
using quorvale::php::controlflow::analysis::testing::FlowProject;
using quorvale::php::syntax::TokenCategory;
using quorvale::php::syntax::Tokens;

// "Kind name [detail] line:character-line" per symbol, children in braces.
std::string Outline(const std::vector<DocumentSymbol>& symbols) {
    // Calls itself for the children, so nesting of any depth ends up in one line that can be
    // compared with a literal.
    std::string text;
    for (const DocumentSymbol& symbol : symbols) {
        // The separator goes in front of every symbol but the first, so the text has no trailing
        // space.
        if (!text.empty())
            text += " ";
        // The kind is printed as its enum value, for example 5 for a class and 11 for an
        // interface. The name is dereferenced unchecked, so each symbol must have one.
        text += std::to_string(static_cast<int>(symbol.kind)) + " " + quorvale::text::Utf16ToUtf8(*symbol.name);
        if (symbol.detail)
            text += " [" + quorvale::text::Utf16ToUtf8(*symbol.detail) + "]";
        text += " " + std::to_string(symbol.selectionRange.Start.Line) + ":" +
                std::to_string(symbol.selectionRange.Start.Character) + "-" + std::to_string(symbol.range.End.Line);
        // An empty child list prints the same as none, so `interface I {}` has no braces in the
        // expected text.
        if (symbol.children && !symbol.children->empty())
            text += " { " + Outline(*symbol.children) + " }";
    }
    return text;
}

TEST(NodeUtilsSymbolsTest, OutlinesNestDeclarations) {
    struct Case {
        const char* name;
        std::u16string code;
        std::string outline;
    } cases[] = {
        {"a namespaced class lists its methods, then fields, then constants",
         u"<?php\nnamespace N;\nclass A {\n  const C = 1;\n  protected $p;\n  private function f() {}\n}\n",
         "5 N\\A 2:6-6 { 6 f [private] 5:19-5 8 p [protected] 4:12-4 14 C [public] 3:8-3 }"},
        {"the kinds and details of type declarations",
         u"<?php\ninterface I {}\ntrait T {}\nenum E { case X; }\nabstract class B {}\nfinal class F {}\n",
         "11 I [interface] 1:10-1 23 T [trait] 2:6-2 10 E [enum] 3:5-3 { 14 X [public] 3:9-3 } "
         "5 B [abstract] 4:15-4 5 F [final] 5:12-5"},
        {"functions come sorted by their start; a function inside a method goes into the symbols holding it",
         u"<?php\nfunction z() {}\nclass K {\n  function m() {\n    function inner() {}\n  }\n}\nfunction a() {}\n",
         "5 K 2:6-6 { 6 m [public] 3:11-5 { 12 inner() 4:13-4 } } 12 z() 1:9-1 12 a() 7:9-7"},
        {"anonymous classes are left out; constants and define() calls are listed",
         u"<?php\n$o = new class {};\nconst D = 2;\ndefine('E', 3);\n", "14 D 2:6-2 14 E 3:0-3"},
    };
    // A new project per case lets all of them use the same path without seeing each other's
    // declarations.
    for (const Case& c : cases) {
        auto project = FlowProject::Create();
        auto file = project->Add(u"/w/outline.php", c.code);
        EXPECT_EQ(Outline(NodeUtils::GetDocumentSymbols(*file)), c.outline) << c.name;
    }
}

TEST(NodeUtilsSymbolsTest, QueriesMatchAsSubsequences) {
    // The query's characters must appear in the name in the same order, with gaps allowed. A
    // lower-case letter matches either case, so "bld" finds B, l and d in "Builder", while "BLD"
    // fails at the L. "uu" fails because "Builder" has a single u, and "nw" because no w follows
    // the n of "whereIn". An empty query matches.
    struct Case {
        const char16_t* name;
        const char16_t* query;
        bool match;
    } cases[] = {
        {u"Builder", u"", true},          {u"Builder", u"bld", true}, {u"Builder", u"Bld", true},
        {u"Builder", u"BLD", false}, // an upper-case letter asks for itself
        {u"builder", u"B", false},        {u"whereIn", u"wI", true},  {u"whereIn", u"nw", false}, // order counts
        {u"Builder", u"uu", false}, // one character serves one query character
        {u"Builder", u"builderx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeUtils::IsQueryMatch(c.name, c.query), c.match)
            << quorvale::text::Utf16ToUtf8(c.name) << " / " << quorvale::text::Utf16ToUtf8(c.query);
}

TEST(NodeUtilsSymbolsTest, SymbolRecordsNameMembersByTheirType) {
    auto project = FlowProject::Create();
    auto file = project->Add(
        u"/w/sym.php", u"<?php\nnamespace N;\nclass A {\n  public $prop;\n  function run() {}\n}\nfunction g() {}\n");
    // The table below keeps raw pointers to this type, its members and the function; `file` holds
    // the tree and has to live until the loop ends.
    const auto& type = *file->Types()[0];
    // Types and their members are named with the namespace, but the function is plain "g" although
    // it is declared in N too. Only members have a container, and a field keeps its "$" after the
    // "::".
    struct Case {
        const quorvale::php::nodes::INode* node;
        const char16_t* name;
        const char16_t* container;
        SymbolKind kind;
        int line;
    } cases[] = {
        {&type, u"N\\A", nullptr, SymbolKind::Class, 2},
        {type.FieldsFromDecls()[0].get(), u"N\\A::$prop", u"N\\A", SymbolKind::Field, 3},
        {type.MethodsFromDecls()[0].get(), u"N\\A::run", u"N\\A", SymbolKind::Method, 4},
        {file->Functions()[0].get(), u"g", nullptr, SymbolKind::Function, 6},
    };
    for (const Case& c : cases) {
        // The platform may be null, in which case the record is built without one.
        auto symbol = NodeUtils::ToSymbolInformation(*c.node, nullptr);
        EXPECT_EQ(symbol.Name, std::u16string(c.name));
        // A null container in the table stands for an absent optional, which is not the same as an
        // empty string.
        EXPECT_EQ(symbol.ContainerName, c.container ? std::optional<std::u16string>(c.container) : std::nullopt);
        EXPECT_EQ(symbol.Kind, c.kind);
        EXPECT_EQ(symbol.Location.Uri, std::optional<std::u16string>(u"file:///w/sym.php"));
        EXPECT_EQ(symbol.Location.Range.Start.Line, c.line) << quorvale::text::Utf16ToUtf8(c.name);
        EXPECT_FALSE(symbol.Tags.has_value());
    }
}

TEST(NodeUtilsSymbolsTest, DeprecatedDeclarationsCarryTheTag) {
    auto project = FlowProject::Create();
    // The first word after @deprecated is the version and is returned apart from the text that
    // follows it, so "2.0" is expected below.
    auto file = project->Add(u"/w/old.php", u"<?php\n/** @deprecated 2.0 use fresh() */\nfunction stale() {}\n"
                                            u"function fresh() {}\n");
    const quorvale::php::nodes::environments::PhpEnvironmentOfId platform({u"PHP 8.2", u"", std::nullopt});
    const auto stale = NodeUtils::ToSymbolInformation(*file->Functions()[0], &platform);
    // ASSERT rather than EXPECT, because the next statement dereferences the optional.
    ASSERT_TRUE(stale.Tags.has_value());
    EXPECT_EQ(*stale.Tags, std::vector<quorvale::languageserver::protocol::SymbolTag>{
                               quorvale::languageserver::protocol::SymbolTag::Deprecated});
    std::u16string version, message;
    EXPECT_TRUE(NodeUtils::IsDeprecated(*file->Functions()[0], platform, version, message));
    EXPECT_EQ(version, u"2.0");
    // The same platform gives no tag for fresh(), so the tag above comes from the doc comment and
    // not from passing a platform.
    EXPECT_FALSE(NodeUtils::ToSymbolInformation(*file->Functions()[1], &platform).Tags.has_value());
}

TEST(NodeUtilsSymbolsTest, TheInnermostElementAtAnOffset) {
    auto project = FlowProject::Create();
    const std::u16string code = u"<?php\nfunction f($a) { return $a + 1; }\n";
    auto file = project->Add(u"/w/at.php", code);
    // Root() is cast because GetNodeAtPosition is given a mutable tree here, while `file` is held
    // as const.
    auto& root = const_cast<quorvale::php::syntax::ast::GlobalCode&>(file->Root());
    // Looks up the element at the first occurrence of `marker` and returns the source text it
    // spans, or an empty string for no element. The marker has to occur in the code.
    const auto at = [&](std::u16string_view marker) {
        auto* element = NodeUtils::GetNodeAtPosition(root, static_cast<int32_t>(code.find(marker)));
        return element ? code.substr(static_cast<std::size_t>(element->Span().Start()),
                                     static_cast<std::size_t>(element->Span().Length()))
                       : std::u16string();
    };
    // The "+" lies in neither operand, so the smallest element around it is the whole binary
    // expression.
    EXPECT_EQ(at(u"+ 1"), u"$a + 1");
    // This offset is inside the binary expression as well, but the literal is the deeper element
    // and wins.
    EXPECT_EQ(at(u"1;"), u"1");
    // A negative offset throws here, whereas ResolveToken answers one with an empty optional.
    EXPECT_THROW(NodeUtils::GetNodeAtPosition(root, -1), quorvale::ArgumentOutOfRangeException);
    // An element of a file no editor has open has no location of its own.
    quorvale::languageserver::protocol::Location location;
    // Filled in beforehand so that the comparison below can tell a location reset by the failed
    // call from one left untouched.
    location.Uri = u"file:///stale";
    EXPECT_FALSE(NodeUtils::TryGetLocation(*NodeUtils::GetNodeAtPosition(root, 20), location));
    EXPECT_EQ(location, quorvale::languageserver::protocol::Location());
}

TEST(NodeUtilsSymbolsTest, TokensOfAGivenSource) {
    struct Case {
        const char16_t* source;
        // When true, the source is read as PHP from its first character, with no opening tag. When
        // false, text before the tag is one HTML token, as in the third case, where "<p>x</p>"
        // gives start 0 and length 8.
        bool isEval;
        Position position;
        Tokens token;
        TokenCategory category;
        int start;
        int length;
        int line;
    } cases[] = {
        {u"<?php $a = 1;", false, Position(0, 7), Tokens::T_VARIABLE, TokenCategory::Variable, 6, 2, 0},
        // A token that ends at the position is the answer.
        {u"<?php $a = 1;", false, Position(0, 8), Tokens::T_VARIABLE, TokenCategory::Variable, 6, 2, 0},
        {u"<p>x</p><?php", false, Position(0, 1), Tokens::T_INLINE_HTML, TokenCategory::Html, 0, 8, 0},
        {u"$a = 1;\nfoo();", true, Position(1, 1), Tokens::T_STRING, TokenCategory::Identifier, 8, 3, 1},
    };
    for (const Case& c : cases) {
        auto token = NodeUtils::ResolveToken(c.source, c.isEval, c.position);
        // ASSERT ends the whole test, not just this case, since the lines below need a token.
        ASSERT_TRUE(token.has_value()) << quorvale::text::Utf16ToUtf8(c.source);
        EXPECT_EQ(token->Token, c.token);
        EXPECT_EQ(token->Category, c.category);
        EXPECT_EQ(token->Span.Start, c.start);
        EXPECT_EQ(token->Span.Length, c.length);
        EXPECT_EQ(token->Line, c.line);
    }
    // A position past the text is its end, where the last token ends; an
    // empty text has none.
    EXPECT_EQ(NodeUtils::ResolveToken(u"$a", true, Position(3, 0))->Token, Tokens::T_VARIABLE);
    EXPECT_FALSE(NodeUtils::ResolveToken(u"", false, Position(0, 0)).has_value());
}

TEST(NodeUtilsSymbolsTest, TokensOfADocumentBuffer) {
    auto snapshot = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, u"<?php\necho $x;\n", 0);
    quorvale::php::codesense::parser::TokensBuffer tokens(snapshot,
                                                          quorvale::php::syntax::LanguageFeatures::PhpLevel82);
    // Offset 12 is the "x" of `$x`, which covers 11 and 12, so the token found starts one
    // character before the offset asked for.
    auto token = NodeUtils::ResolveToken(tokens, 12);
    ASSERT_TRUE(token.has_value());
    EXPECT_EQ(token->Token, Tokens::T_VARIABLE);
    EXPECT_EQ(token->Span.Start, 11);
    EXPECT_EQ(token->Line, 1);
    // An offset past the end gives nothing here, unlike the overload taking a position, which
    // falls back to the end of the text.
    EXPECT_FALSE(NodeUtils::ResolveToken(tokens, 40).has_value());
    EXPECT_FALSE(NodeUtils::ResolveToken(tokens, -1).has_value());
}

// The index answers what a walk over the tables would, by kind mask, query
// and declaring type, and gathers the names again only after a change.
TEST(NodeUtilsSymbolsTest, TheSymbolIndexFiltersByKindNameAndType) {
    using quorvale::languageserver::utils::WorkspaceSymbolIndex;
    auto project = FlowProject::Create();
    // The anonymous class has a where() of its own that matches the queries below but is in none
    // of the expected lists, so its members must stay out of the index.
    project->Add(u"/w/q.php", u"<?php\nclass QueryBuilder {\n  public $connection;\n  const WHERE = 1;\n"
                              u"  function where() {}\n  function orWhere() {}\n}\n"
                              u"class Other { function where() {} }\nfunction whereAll() {}\nconst WHEREVER = 2;\n"
                              u"$o = new class { function where() {} };\n");
    // The array holds a raw pointer to the project. The file added later changes the project
    // behind that same pointer, so the index has to notice a change of content, not of address.
    const quorvale::php::nodes::project::IReference* tables[] = {project.get()};
    // One index serves every query in this test; the build counts checked below depend on that.
    WorkspaceSymbolIndex index;
    // The names found, sorted: members come in the order their type lists them.
    const auto names = [&](int32_t mask, std::u16string_view query, std::u16string_view memberOf) {
        std::vector<std::string> found;
        for (const auto& node : index.Find(tables, mask, query, memberOf))
            found.push_back(
                quorvale::text::Utf16ToUtf8(NodeUtils::ToSymbolInformation(*node, nullptr).Name.value_or(u"")));
        // The sort compares bytes, so upper case precedes lower case and the expected lists must
        // follow suit: WHERE, then orWhere, then where.
        std::sort(found.begin(), found.end());
        std::string text;
        for (const std::string& name : found)
            text += (text.empty() ? "" : " ") + name;
        return text;
    };
    // The mask selects kinds bit by bit; 570 & 0x207 is 514, which leaves two of its five bits. In
    // the second case "builder" matches QueryBuilder and drops Other::where, yet WHEREVER and
    // whereAll remain, because the type filter does not apply to names outside a type.
    struct Case {
        int32_t mask;
        const char16_t* query;
        const char16_t* memberOf;
        std::string found;
    } cases[] = {
        {570, u"where", u"",
         "Other::where QueryBuilder::WHERE QueryBuilder::orWhere QueryBuilder::where WHEREVER whereAll"},
        {554, u"where", u"builder", "QueryBuilder::WHERE QueryBuilder::orWhere QueryBuilder::where WHEREVER whereAll"},
        {56, u"", u"", "Other QueryBuilder WHEREVER whereAll"}, // no members without a query
        {570 & 0x207, u"conn", u"", "QueryBuilder::$connection"},
        {570, u"W", u"", "QueryBuilder::WHERE QueryBuilder::orWhere WHEREVER"}, // upper case asks for itself
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(c.mask, c.query, c.memberOf), c.found) << quorvale::text::Utf16ToUtf8(c.query);
    // All the queries of the table, with their differing masks and filters, were answered from a
    // single gathering of names.
    EXPECT_EQ(index.Builds(), 1);
    project->Add(u"/w/r.php", u"<?php function whereNew() {}");
    // The capital N must match exactly, so whereAll is not found and the new function is the sole
    // answer. Finding it shows that the index picked up the added file.
    EXPECT_EQ(names(8, u"whereN", u""), "whereNew");
    // One change to the project costs one more build.
    EXPECT_EQ(index.Builds(), 2);
}

// A built-in declaration has no file: its location is its manual page.
TEST(NodeUtilsSymbolsTest, BuiltInDeclarationsLiveInTheManual) {
    // The strlen looked up below is declared by the library, so the project is created with it
    // instead of with the plain Create() used elsewhere.
    auto project = FlowProject::CreateWithLibrary();
    auto found = project->Tables()->GetFunction(quorvale::php::syntax::QualifiedName::Parse(u"strlen", true));
    // The table returns its own interface type, and the cast crosses over to the node interface
    // that TryGetUri takes. It gives null if nothing was found or the object is no node, hence the
    // ASSERT that follows.
    const auto* node = dynamic_cast<const quorvale::php::nodes::INode*>(found.get());
    ASSERT_NE(node, nullptr);
    const auto uri = NodeUtils::TryGetUri(*node);
    ASSERT_TRUE(uri.has_value());
    EXPECT_TRUE(uri->starts_with(u"phpmanual://")) << quorvale::text::Utf16ToUtf8(*uri);
    EXPECT_TRUE(uri->ends_with(u".php")) << quorvale::text::Utf16ToUtf8(*uri);
    // The manual page is named by its own scheme alone; no web address may be embedded anywhere in
    // the URI.
    EXPECT_EQ(uri->find(u"http"), std::u16string::npos);
}

} // namespace
