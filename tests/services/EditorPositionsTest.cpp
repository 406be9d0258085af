// The position helpers of declarations and elements, the string helpers and
// the editor's element record.
#include "services/EditorNodeInfo.h"
#include "services/ProtocolSpanUtils.h"
#include "services/StringUtils.h"

#include "../flow/FlowTestSupport.h"
#include "../nodes/SemanticParseSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "nodes/projection/TextMapping.h"
#include "syntax/ast/Expressions.h"
#include "syntax/lexer/TokenInfo.h"
#include "text/Exceptions.h"
#include "text/LineBreaks.h"

#include "PlainTextProjection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ast = quorvale::php::syntax::ast;
using quorvale::languageserver::protocol::NodeKind;
using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::utils::EnumeratorExtension;
using quorvale::languageserver::utils::ProtocolSpanUtils;
using quorvale::languageserver::utils::StringUtils;
using quorvale::php::languageserver::utils::NodeInfo;
using quorvale::php::nodes::testing::FindAll;
using quorvale::php::nodes::testing::ParseSemantic;
using quorvale::php::syntax::LineBreaks;
using quorvale::php::syntax::QualifiedName;
using quorvale::php::syntax::Span;

// Cuts the span's text out of the code, so that expectations can be written as source text and not
// as offsets. An invalid span becomes a visible marker, because its start and length cannot be
// used for substr.
std::u16string Text(std::u16string_view code, Span span) {
    if (!span.IsValid())
        return u"<invalid>";
    return std::u16string(code.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
}

// In "ab\ncd" the break is at offset 2 and the second line starts at 3. A span's end counts as a
// position too: Span(0, 2) ends at 2, still on the first line, while Span(0, 3) ends at 3 and so
// touches the second. An empty span passes without its offset being held against the text's
// length.
TEST(EditorPositionsTest, SingleLineSpans) {
    const auto lines = LineBreaks::Create(u"ab\ncd");
    struct Case {
        Span span;
        bool single;
    } cases[] = {
        {Span(0, 2), true},  {Span(1, 0), true},  {Span(40, 0), true}, // empty, even past the end
        {Span(0, 3), false},                                           // ends right after the break
        {Span(3, 2), true},  {Span(1, 3), false}, {Span::Invalid(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProtocolSpanUtils::IsSingleLine(c.span, *lines), c.single)
            << c.span.Start() << "+" << c.span.Length();
}

// An invalid span turns into a range that DefaultToNull reports as no value. The second check
// makes sure that starting at 0:0 is not enough for that: a range one character wide at the top of
// the file is kept.
TEST(EditorPositionsTest, TheEmptyRangeStandsForNone) {
    const auto lines = LineBreaks::Create(u"ab\ncd");
    EXPECT_FALSE(ProtocolSpanUtils::DefaultToNull(ProtocolSpanUtils::ToRange(Span::Invalid(), *lines)).has_value());
    EXPECT_EQ(ProtocolSpanUtils::DefaultToNull(Range(Position(0, 0), Position(0, 1))),
              Range(Position(0, 0), Position(0, 1)));
}

using PlainText = quorvale::languageserver::testing::PlainTextProjection;

TEST(EditorPositionsTest, TheRestOfALineInTheSource) {
    auto parse = ParseSemantic(u"<?php $a;\n$b;\n");
    // The view holds plain pointers to the unit and the mapping, so both the parse result and this
    // projection must live as long as the view is used.
    const PlainText identity(parse->Unit->SharedLineBreaks());
    const quorvale::languageserver::utils::SourceUnitView unit{parse->Unit.get(), &identity};
    // The line break belongs to the line: the range ends at the next line's start.
    EXPECT_EQ(ProtocolSpanUtils::GetLineRangeInSource(unit, 6), Range(Position(0, 6), Position(1, 0)));
    EXPECT_EQ(ProtocolSpanUtils::GetLineRangeInSource(unit, 11), Range(Position(1, 1), Position(2, 0)));
    // A missing mapping is an error here and is not taken as "positions are the same in both
    // texts".
    EXPECT_THROW(ProtocolSpanUtils::GetLineRangeInSource({parse->Unit.get(), nullptr}, 0),
                 quorvale::ArgumentNullException);
}

// Only the root of a file whose unit maps itself to a document is an open
// document's.
TEST(EditorPositionsTest, SourceUnitsOfOpenDocumentsOnly) {
    // The project's file is only added and parsed, with no document behind it, so each lookup
    // below has to fail.
    auto project = quorvale::php::controlflow::analysis::testing::FlowProject::Create();
    auto file = project->Add(u"/w/closed.php", u"<?php class A {}");
    quorvale::languageserver::utils::SourceUnitView unit;
    EXPECT_FALSE(ProtocolSpanUtils::TryGetSourceUnit(file.get(), unit));
    // After a failed lookup the view has no unit, so a caller cannot pick up a stale one.
    EXPECT_EQ(unit.Unit, nullptr);
    // A type inside the file is refused as its root is, and a null element gives false without
    // being followed.
    EXPECT_FALSE(ProtocolSpanUtils::TryGetSourceUnit(file->Types()[0].get(), unit));
    EXPECT_FALSE(ProtocolSpanUtils::TryGetSourceUnit(nullptr, unit));
    EXPECT_FALSE(ProtocolSpanUtils::GetTextMapping(file.get()).has_value());
}

TEST(EditorPositionsTest, NameSpansOfDeclarations) {
    const std::u16string code =
        u"<?php\nclass Box { function open($a) {} public int $n; }\nfunction make() {}\n$x = 1;";
    auto parse = ParseSemantic(code);
    // The elements are plain pointers into the tree that parse owns, so parse has to outlive this
    // list.
    std::vector<std::pair<const ast::LangElement*, std::u16string>> cases;
    cases.emplace_back(FindAll<ast::NamedTypeDecl>(parse->Root()).at(0), u"Box");
    cases.emplace_back(FindAll<ast::MethodDecl>(parse->Root()).at(0), u"open");
    cases.emplace_back(FindAll<ast::FunctionDecl>(parse->Root()).at(0), u"make");
    // Any other element stands for itself.
    cases.emplace_back(FindAll<ast::ValueAssignEx>(parse->Root()).at(0), u"$x = 1");
    // For declarations the span covers the bare name, without keyword, modifiers or parameters:
    // "open" and not "function open($a) {}". The assignment has no name, so its full text comes
    // back.
    for (const auto& [element, name] : cases)
        EXPECT_EQ(Text(code, ProtocolSpanUtils::ElementNameSpan(element)), name);
    EXPECT_FALSE(ProtocolSpanUtils::ElementNameSpan(nullptr).IsValid());
}

// The decision follows PHP's name lookup. Function names ignore case, a leading backslash means
// the global function, and an unqualified name in a namespace may fall back to it. "\N\define"
// names another function for certain, and a method called define is not the function at all.
TEST(EditorPositionsTest, DefineCallsAreCallsOfTheGlobalFunction) {
    struct Case {
        std::u16string code;
        bool define;
    } cases[] = {
        {u"<?php define('A', 1);", true},
        {u"<?php \\DEFINE('A', 1);", true},
        {u"<?php define('A');", true},                 // the arguments are not checked here
        {u"<?php namespace N; define('A', 1);", true}, // falls back to the global function
        {u"<?php namespace N; \\N\\define('A', 1);", false},
        {u"<?php $o->define('A', 1);", false},
        {u"<?php defined('A');", false},
    };
    for (const Case& c : cases) {
        auto parse = ParseSemantic(c.code);
        std::vector<ast::FunctionCall*> calls = FindAll<ast::FunctionCall>(parse->Root());
        // The cases need exactly one call each, because the first one found is the one judged. The
        // method call "$o->define" is also found as a FunctionCall, so it reaches IsDefineCall and
        // must be turned down there.
        ASSERT_EQ(calls.size(), 1u) << std::string(c.code.begin(), c.code.end());
        EXPECT_EQ(ProtocolSpanUtils::IsDefineCall(calls[0]), c.define) << std::string(c.code.begin(), c.code.end());
    }
}

// All parts have to match, not just the last one: "B\C" and "A\C" share the name C but differ in
// the namespace. A name that is the beginning of a longer one is not equal to it either, and the
// flag alone decides whether case matters.
TEST(EditorPositionsTest, QualifiedNamesCompareByParts) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool ignoreCase;
        bool equal;
    } cases[] = {
        {u"A\\B\\C", u"a\\b\\c", true, true}, {u"A\\B\\C", u"a\\b\\c", false, false},
        {u"A\\B", u"A\\B\\C", true, false},   {u"B\\C", u"A\\C", true, false},
        {u"A\\B", u"A\\B", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ProtocolSpanUtils::Equals(QualifiedName::Parse(c.a, true), QualifiedName::Parse(c.b, true), c.ignoreCase),
            c.equal);
    // Whether a name is written fully qualified does not count.
    EXPECT_TRUE(
        ProtocolSpanUtils::Equals(QualifiedName::Parse(u"A\\B", true), QualifiedName::Parse(u"A\\B", false), false));
}

// The tag is recognised by token kind and length together. "<?" has length 2 and "<?php " with its
// white space has 6, yet both are T_OPEN_TAG; a T_STRING of length 2 shows that the length alone
// is not enough.
TEST(EditorPositionsTest, ShortOpenTagIsTheTwoCharacterTag) {
    using quorvale::php::codesense::parser::TokenInfo;
    using quorvale::php::syntax::Tokens;
    TokenInfo shortTag{Tokens::T_OPEN_TAG, Span(0, 2)};
    TokenInfo longTag{Tokens::T_OPEN_TAG, Span(0, 6)};
    TokenInfo other{Tokens::T_STRING, Span(0, 2)};
    EXPECT_TRUE(ProtocolSpanUtils::IsShortOpenTag(shortTag));
    EXPECT_FALSE(ProtocolSpanUtils::IsShortOpenTag(longTag));
    EXPECT_FALSE(ProtocolSpanUtils::IsShortOpenTag(other));
}

TEST(EditorPositionsTest, StringHelpersAndThePop) {
    // The result is the number of equal characters from the left, ending at the first difference
    // or at the end of the shorter text: "abcd" and "abxd" agree in 2.
    EXPECT_EQ(StringUtils::MatchLeft(u"", u"abc"), 0);
    EXPECT_EQ(StringUtils::MatchLeft(u"abcd", u"abxd"), 2);
    EXPECT_EQ(StringUtils::MatchLeft(u"ab", u"abc"), 2);
    EXPECT_EQ(StringUtils::Slice(u"abcdef", Span(2, 3)), u"cde");
    // Span(2, 3) ends at 5 in a text of length 3. The slice throws and does not return the one
    // character that is there.
    EXPECT_THROW(StringUtils::Slice(u"abc", Span(2, 3)), quorvale::ArgumentOutOfRangeException);

    // The vector serves as a stack with its top at the back, so 2 comes out before 1. The third
    // call finds it empty, returns false and overwrites the 1 left in item with 0.
    std::vector<int> stack{1, 2};
    int item = 7;
    EXPECT_TRUE(EnumeratorExtension::TryPop(stack, item));
    EXPECT_EQ(item, 2);
    EXPECT_TRUE(EnumeratorExtension::TryPop(stack, item));
    EXPECT_FALSE(EnumeratorExtension::TryPop(stack, item));
    EXPECT_EQ(item, 0); // the default item
}

// Create returns null in place of throwing when it cannot make a record, so callers have to test
// the result. The table pairs each kind with whether a record is made and how many type names it
// keeps.
TEST(EditorPositionsTest, ElementRecordsAcceptTheNamedKinds) {
    auto project = quorvale::php::controlflow::analysis::testing::FlowProject::Create();
    auto file = project->Add(u"/w/a.php", u"<?php class A { function f() {} }");
    struct Case {
        NodeKind kind;
        const char16_t* typeName;
        bool made;
        std::size_t typeNames;
    } cases[] = {
        {NodeKind::Function, u"", true, 0},       {NodeKind::Type, u"X\\A", true, 0}, // types take no type names
        {NodeKind::Method, u"X\\A", true, 1},     {NodeKind::Method | NodeKind::IsPrivate, u"X\\A", true, 1},
        {NodeKind::Field, u"", true, 0},          {NodeKind::Namespace, u"", false, 0},
        {NodeKind::LocalVariable, u"", false, 0},
    };
    for (const Case& c : cases) {
        auto info = NodeInfo::Create(project.get(), std::u16string_view(u"/w/a.php"), std::u16string_view(u"f"),
                                     c.typeName, c.kind);
        ASSERT_EQ(info != nullptr, c.made) << static_cast<int>(c.kind);
        if (!info)
            continue;
        // The modifier bit in Method | IsPrivate must not hide the method kind when the record is
        // made, and it must still be there when the kind is read back.
        EXPECT_EQ(info->NodeKind(), c.kind); // flags kept
        EXPECT_EQ(info->TypeNames().size(), c.typeNames);
        // Compares addresses through the interface type: the record must refer to the very file
        // object the project holds for this path.
        EXPECT_EQ(info->File(), static_cast<const quorvale::php::nodes::project::IFileInfo*>(file.get()));
    }
    // A path the project does not hold names no file at all.
    EXPECT_EQ(NodeInfo::Create(project.get(), std::u16string_view(u"/w/missing.php"), std::u16string_view(u"f"), u"",
                               NodeKind::Function),
              nullptr);
    // A missing element name yields no record for a function, whereas the empty type name in the
    // same call is accepted, as the first row of the table shows.
    EXPECT_EQ(NodeInfo::Create(project.get(), std::u16string_view(u"/w/a.php"), std::nullopt, u"", NodeKind::Function),
              nullptr);

    auto method = NodeInfo::Create(file, std::u16string_view(u"f"), u"A", NodeKind::Method);
    ASSERT_NE(method, nullptr);
    // Records are not changed in place. Asking for the name a record already has returns the same
    // object; another name gives a new record, and the old one keeps "f".
    EXPECT_EQ(method->WithElementName(u"f"), method);
    auto renamed = method->WithElementName(u"g");
    EXPECT_EQ(renamed->ElementName(), std::optional<std::u16string>(u"g"));
    EXPECT_EQ(method->ElementName(), std::optional<std::u16string>(u"f"));
    // The copy is taken from the renamed record and must bring along the file and the single type
    // name "A".
    auto copy = NodeInfo::FromNodeInfo(*renamed);
    EXPECT_EQ(copy->File(), static_cast<const quorvale::php::nodes::project::IFileInfo*>(file.get()));
    EXPECT_EQ(copy->TypeNames().size(), 1u);
}

} // namespace
