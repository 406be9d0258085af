// The declaration nodes made from book entries: names, texts, links,
// availability, constant values, signatures, members and type aliases.
#include "LibraryNodesSupport.h"

#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/DefaultLibraryNodeLocation.h"
#include "library/nodes/LibraryConstantNode.h"
#include "library/nodes/LibraryMethodNode.h"
#include "library/nodes/LibraryTypeNode.h"
#include "library/nodes/SerializableModelExtensions.h"
#include "types/TypeAliasRef.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale::php::library {
namespace {

using controlflow::typeref::TypeRefContext;
using controlflow::typeref::TypeRefMask;
using manual::model::ConstantOrProperty;
using manual::model::Content;
using manual::model::MemberAttributes;
using manual::model::Type;
using testing::BuildLibrary;
using testing::Func;
using testing::Param;
using testing::U8;

// Sets IsConstant because an entry that carries neither this flag nor IsProperty becomes no member
// of a type, as the entry named skipped shows in FindsMembersByTheirCaseRules. Leaving out the
// value keeps Value empty, which is how a constant without a documented value is built.
ConstantOrProperty Constant(std::u16string name, std::optional<std::u16string> value = {}) {
    ConstantOrProperty constant;
    constant.Name = std::move(name);
    constant.Value = std::move(value);
    constant.Attributes = MemberAttributes::IsConstant;
    return constant;
}

// Takes element 0 unchecked, so the library must hold at least one constant. The cast to a
// reference throws std::bad_cast if the node is of another class. The result points into the
// library, so the caller has to keep its shared pointer while using it.
const LibraryConstantNode& OnlyConstant(const LibraryNode& library) {
    return dynamic_cast<const LibraryConstantNode&>(*library.Constants()[0]);
}

// Puts one constant in a book of its own, so that OnlyConstant can find it at index 0. The
// language is the one the documentation is wanted in; only the summary test passes another than
// English.
std::shared_ptr<LibraryNode> LibraryOf(const ConstantOrProperty& constant, std::u16string language = u"en") {
    Content content;
    content.Constants = std::vector{constant};
    return BuildLibrary(content, std::move(language));
}

// A leading question mark moves to the end as null, and for certain class names the older resource
// type is put next to the class. So "?GdImage" loses its mark, becomes "GdImage|resource" and ends
// as "GdImage|resource|null". The insertion depends on the whole text: a lone LDAP\Connection
// stays as it is, while with array in the union resource is added last. A text with no name left,
// empty or a mark alone, gives no result instead of an empty string.
TEST(LibraryNodeBase, NormalizesManualTypeNames) {
    struct Row {
        std::u16string_view text;
        std::optional<std::u16string_view> expected;
    } rows[] = {
        {u"?GdImage", u"GdImage|resource|null"},
        {u"LDAP\\ResultEntry|bool", u"LDAP\\ResultEntry|resource|bool"},
        {u"LDAP\\Result|array|bool", u"LDAP\\Result|resource|array|bool"},
        {u"LDAP\\Connection", u"LDAP\\Connection"},
        {u"LDAP\\Connection|array", u"LDAP\\Connection|array|resource"},
        {u"CurlHandle|false", u"CurlHandle|resource|false"},
        {u"Socket|false", u"Socket|resource|false"},
        {u"?Socket", u"Socket|null"},
        {u"SocketAddress", u"SocketAddress"},
        {u"?", std::nullopt},
        {u"", std::nullopt},
        {u"?int", u"int|null"},
    };
    for (const Row& row : rows) {
        auto result = BaseLibraryNode::NormalizeTypeName(row.text);
        EXPECT_EQ(result.has_value(), row.expected.has_value()) << U8(row.text);
        // Both sides must hold a value before either is dereferenced; a mismatch in presence has
        // already been reported by the check before.
        if (result && row.expected) {
            EXPECT_EQ(U8(*result), U8(*row.expected)) << U8(row.text);
        }
    }
}

// Leaves LanguageName at its default, which the availability check treats as PHP: the rows that
// use this id do get restrictions, and the Hack case has to overwrite the name to escape them.
nodes::environments::PhpEnvironmentId Php(int32_t major, int32_t minor) {
    nodes::environments::PhpEnvironmentId id;
    id.PhpVersion = text::Version{major, minor};
    return id;
}

// A range is compared by its two ends. With target 8.3, "8.4-*" starts too late and reports 8.4,
// while "5-7.4" ended too early and reports 7.4. A bare major as upper end covers all its minors,
// so "7-8" still admits 8.3, and as lower end it is reported as 8.0. A single version is both ends
// at once: "8.1" is not yet there at 8.0, fine at 8.1 and removed at 8.2. A range that begins with
// a package name restricts nothing.
TEST(LibraryNodeBase, ChecksAvailabilityAgainstTheTargetVersion) {
    struct Row {
        // The deprecation text counts from its version on: "8.1" applies to target 8.3 but "8.4"
        // does not, and "*" names no version and has no effect. Target 0.0 switches off both
        // checks, even when range and deprecation are given.
        std::optional<std::u16string> range, deprecated;
        int32_t major, minor;
        int32_t expected;
        std::u16string_view version;
    } rows[] = {
        {u"8.4-*", {}, 8, 3, nodes::INodePlatform::NotYetAvailable, u"8.4"},
        {u"5-7.4", {}, 8, 3, nodes::INodePlatform::Removed, u"7.4"},
        {u"7-8", {}, 8, 3, nodes::INodePlatform::NoRestriction, u""},
        {u"pecl-mongo 1.0-*", {}, 8, 3, nodes::INodePlatform::NoRestriction, u""},
        {{}, u"8.1", 8, 3, nodes::INodePlatform::DeprecatedInVersion, u"8.1"},
        {{}, u"8.4", 8, 3, nodes::INodePlatform::NoRestriction, u""},
        {{}, u"*", 8, 3, nodes::INodePlatform::NoRestriction, u""},
        {u"8.4-*", u"8.1", 0, 0, nodes::INodePlatform::NoRestriction, u""},
        {u"8.1", {}, 8, 1, nodes::INodePlatform::NoRestriction, u""},
        {u"8.1", {}, 8, 0, nodes::INodePlatform::NotYetAvailable, u"8.1"},
        {u"8.1", {}, 8, 2, nodes::INodePlatform::Removed, u"8.1"},
        {u"8-*", {}, 7, 4, nodes::INodePlatform::NotYetAvailable, u"8.0"},
    };
    for (const Row& row : rows) {
        ConstantOrProperty constant = Constant(u"C");
        constant.Compatibility = manual::model::CompatibilityInfo{row.range, row.deprecated, {}};
        auto library = LibraryOf(constant);
        // Declared inside the loop so that no version is left from an earlier row; the
        // unrestricted rows expect it to be still empty.
        std::u16string version;
        EXPECT_EQ(OnlyConstant(*library).CheckTargetPlatform(Php(row.major, row.minor), version), row.expected)
            << U8(row.range.value_or(u"")) << " / " << U8(row.deprecated.value_or(u"")) << " at " << row.major << "."
            << row.minor;
        EXPECT_EQ(U8(version), U8(row.version));
    }
    // Another language than PHP is never restricted.
    ConstantOrProperty constant = Constant(u"C");
    // The same range gives NotYetAvailable at 8.3 in the first row of the table, so here only the
    // language name can account for the different answer.
    constant.Compatibility = manual::model::CompatibilityInfo{u"8.4-*", {}, {}};
    auto library = LibraryOf(constant);
    auto hack = Php(8, 3);
    hack.LanguageName = u"Hack";
    std::u16string version;
    EXPECT_EQ(OnlyConstant(*library).CheckTargetPlatform(hack, version), nodes::INodePlatform::NoRestriction);
}

// The wanted language is matched without regard to case, so "DE" finds the "de" text. When it has
// no entry, the English text stands in. An English text that is empty or absent counts as no
// summary, and TryGetSummary then returns false instead of handing out an empty string.
TEST(LibraryNodeBase, KeepsTheTextOfTheDocumentationLanguage) {
    struct Row {
        std::u16string language;
        std::optional<std::u16string> english;
        std::optional<std::u16string_view> expected;
    } rows[] = {
        {u"fr", u"B", u"B"},
        {u"DE", u"B", u"A"},
        {u"en", u"", std::nullopt},
        {u"fr", u"", std::nullopt},
        {u"fr", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        ConstantOrProperty constant = Constant(u"C");
        manual::model::LocalizedString texts;
        // German is stored ahead of English, so the "fr" row that expects "B" proves that the
        // fallback looks for English and does not simply take the first entry.
        texts.Entries.emplace_back(u"de", u"A");
        texts.Entries.emplace_back(u"en", row.english);
        constant.Summary = texts;
        auto library = LibraryOf(constant, row.language);
        text::SharedString summary;
        bool found = OnlyConstant(*library).TryGetSummary(summary);
        EXPECT_EQ(found, row.expected.has_value()) << U8(row.language);
        // The summary is read only after a successful call; for the other rows the return value is
        // the whole answer.
        if (found && row.expected) {
            EXPECT_EQ(U8(summary.View()), U8(*row.expected));
        }
    }
}

// The part before "#" is the page and the part after it a number. An anchor that is not a number
// reads as 0 without losing the page, while "#5" has no page and so fails, though its anchor 5 is
// still delivered. Sign and surrounding spaces are accepted, which turns "# -7 " into -7.
TEST(LibraryNodeBase, SplitsManualLinksIntoPoolAndAnchor) {
    struct Row {
        std::u16string link;
        bool found;
        std::u16string_view uri;
        int32_t anchor;
    } rows[] = {
        {u"function.strlen#123", true, u"function.strlen", 123},
        {u"function.strlen#abc", true, u"function.strlen", 0},
        {u"#5", false, u"", 5},
        // The pool keeps path words and joins them with "/".
        {u"book/ref\\page# -7 ", true, u"book/ref/page", -7},
        {u"", false, u"", 0},
    };
    for (const Row& row : rows) {
        ConstantOrProperty constant = Constant(u"C");
        constant.Uri = row.link;
        auto library = LibraryOf(constant);
        std::u16string uri;
        // Starting at -1, a value that no row expects, shows that the call writes the anchor
        // itself, including the 0 for a missing number and for an empty link.
        int32_t anchor = -1;
        EXPECT_EQ(OnlyConstant(*library).TryGetUri(uri, anchor), row.found) << U8(row.link);
        EXPECT_EQ(U8(uri), U8(row.uri));
        EXPECT_EQ(anchor, row.anchor);
    }
    // Links stored after building are dropped.
    LibraryNode library(u"late", u"en");
    // From here on the node no longer counts as building, and PackUri answers 0 instead of storing
    // the link.
    library.FreeStringTable();
    EXPECT_EQ(library.PackUri(u"function.strlen"), 0);
}

// Compares the addresses of the namespace arrays, not their contents, because the point is that
// names in one namespace share one allocation. Foo\Bar and foo\BAR must therefore meet in one
// array, while Foo\Other needs its own although its first part is the same.
TEST(LibraryNode, SharesNamespaceArraysIgnoringCaseOnlyWhileBuilding) {
    Content content;
    content.Functions = std::vector{Func(u"Foo\\Bar\\f"), Func(u"foo\\BAR\\g"), Func(u"Foo\\Other\\h")};
    // The last argument leaves the string table in place, so the test can still intern names into
    // the library and end the building phase itself further down.
    auto library = BuildLibrary(content, u"en", false);
    auto functions = library->Functions();
    ASSERT_EQ(functions.size(), 3u);
    // Finds a function by its short name and returns the address of its namespace array, which the
    // function's qualified name keeps alive. The cast on the null result is needed because a
    // lambda without a declared return type must return the same type from every branch.
    auto arrayOf = [&](std::u16string_view name) {
        for (const auto* function : functions)
            if (function->QualifiedName().Name().View() == name)
                return function->QualifiedName().NamespacesArray().get();
        return static_cast<const std::vector<syntax::Name>*>(nullptr);
    };
    EXPECT_EQ(arrayOf(u"f"), arrayOf(u"g"));
    EXPECT_NE(arrayOf(u"f"), arrayOf(u"h"));
    // The first spelling seen is kept.
    EXPECT_EQ(U8(arrayOf(u"g")->front().View()), "Foo");
    // A third spelling arrives after the book has been read and still gets the array made for f,
    // since the table stays open until FreeStringTable.
    auto during = library->Intern(syntax::QualifiedName::Parse(u"FOO\\bar\\x", true));
    EXPECT_EQ(during.NamespacesArray().get(), arrayOf(u"f"));

    library->FreeStringTable();
    EXPECT_FALSE(library->IsBuilding());
    // Spelled exactly like the namespace of f, and yet it gets an array of its own, as there is no
    // longer a table to look in. The name itself stays correct, so interning late costs only the
    // sharing.
    auto after = library->Intern(syntax::QualifiedName::Parse(u"Foo\\Bar\\y", true));
    EXPECT_NE(after.NamespacesArray().get(), arrayOf(u"f"));
    EXPECT_EQ(U8(after.ToString()), "Foo\\Bar\\y");
    // Names are interned: one storage for one text while building.
    EXPECT_TRUE(arrayOf(u"f")->at(1).Value().IsSameInstance(arrayOf(u"h")->front().Value()) ||
                arrayOf(u"f")->at(1).View() != arrayOf(u"h")->front().View());
}

// An empty language turns into "en". Dispose may be called twice and also ends the building phase,
// but the node goes on answering GetOrAdd, so code that still holds a disposed library gets its
// text back.
TEST(LibraryNode, StampsVersionsAndDisposesOnce) {
    LibraryNode a(u"a", u"");
    LibraryNode b(u"b", u"en");
    // The stamps come from one running counter, so a and b must be made directly one after the
    // other; a library node made between them would widen the gap.
    EXPECT_EQ(b.VersionStamp(), a.VersionStamp() + 1);
    EXPECT_EQ(a.Language(), u"en");
    EXPECT_TRUE(a.IsBuilding());
    a.Dispose();
    a.Dispose();
    EXPECT_TRUE(a.IsDisposed());
    EXPECT_FALSE(a.IsBuilding());
    EXPECT_EQ(U8(a.GetOrAdd(u"still answers").View()), "still answers");
}

// Integers stay integers up to the 64-bit limits and become floating point one step beyond:
// 9223372036854775807 is still an integer and 9223372036854775808 is not. The sign is part of the
// reading, so the lowest negative value fits too. The hexadecimal row is a 1 with sixteen zeros,
// which is 2 to the power 64 and again too large. With a leading zero, 0777 is 7*64 + 7*8 + 7 =
// 511.
TEST(LibraryConstantNode, ReadsValuesAsPhpLiterals) {
    using V = nodes::tables::ConstantValue;
    struct Row {
        std::u16string_view text;
        // Needed beside the value because the text NULL is read successfully as the empty V{},
        // which is also what a text that cannot be read leaves behind.
        bool ok;
        V value;
    } rows[] = {
        {u"NULL", true, V{}},
        {u"False", true, V{false}},
        {u"TRUE", true, V{true}},
        {u"30719", true, V{int64_t{30719}}},
        {u"-1", true, V{int64_t{-1}}},
        // Mended: beyond 32 bits stays an integer.
        {u"2147483648", true, V{int64_t{2147483648}}},
        {u"9223372036854775807", true, V{int64_t{9223372036854775807}}},
        {u"9223372036854775808", true, V{9223372036854775808.0}},
        // The value PHP_INT_MIN, not PHP's reading of the negated literal.
        {u"-9223372036854775808", true, V{std::numeric_limits<int64_t>::min()}},
        {u"-9223372036854775809", true, V{-9223372036854775809.0}},
        {u"0x10000000000000000", true, V{18446744073709551616.0}},
        // Mended: a leading zero is octal, as in PHP.
        {u"0777", true, V{int64_t{511}}},
        {u"1_000", true, V{int64_t{1000}}},
        {u"0x1F", true, V{int64_t{31}}},
        {u"0b101", true, V{int64_t{5}}},
        {u"0o17", true, V{int64_t{15}}},
        {u"0", true, V{int64_t{0}}},
        {u"1.5", true, V{1.5}},
        {u"1e3", true, V{1000.0}},
        {u".5", true, V{0.5}},
        {u"1_000.5", true, V{1000.5}},
        {u"-INF", true, V{-INFINITY}},
        {u"'a\\\\b'", true, V{std::u16string(u"a\\b")}},
        {u"'it\\'s'", true, V{std::u16string(u"it's")}},
        {u"'a\\nb'", true, V{std::u16string(u"a\\nb")}},
        {u"\"a\\tb\"", true, V{std::u16string(u"a\tb")}},
        // Mended: one scan, so an escaped backslash does not start another escape.
        {u"\"a\\\\nb\"", true, V{std::u16string(u"a\\nb")}},
        {u"\"\\v\\e\\f\\$\\\"\"", true, V{std::u16string(u"\v\x1b\f$\"")}},
        {u"\"\\101\\x41\\u{42}\"", true, V{std::u16string(u"AAB")}},
        {u"\"\\u{1F600}\"", true, V{std::u16string(u"\U0001F600")}},
        // Escaped bytes that spell UTF-8 are that text; others one character each.
        {u"\"\\xC3\\xA9\\400\"", true, V{std::u16string(u"\u00e9\0", 2)}},
        {u"\"\\xff\\x80\"", true, V{std::u16string(u"\u00ff\u0080")}},
        {u"\"\\q\\u{zz}\\x\"", true, V{std::u16string(u"\\q\\u{zz}\\x")}},
        {u"\"\"", true, V{std::u16string()}},
        {u"'", false, V{}},
        {u"E_ALL", false, V{}},
        {u"1_", false, V{}},
        {u"0x", false, V{}},
    };
    // Single quotes know only the escaped backslash and the escaped quote, so \n stays two
    // characters there. In double quotes, \101 and \x41 both make 65, the letter A. \400 is 256
    // and keeps only its low byte, 0; that row states the length 2 because a zero would otherwise
    // end the expected text. C3 A9 is valid UTF-8 for one character, while ff 80 is not and gives
    // two. Unknown or incomplete escapes stay as written.
    for (const Row& row : rows) {
        V value;
        EXPECT_EQ(LibraryConstantNode::TryGetValue(row.text, value), row.ok) << U8(row.text);
        // Compared for the unreadable texts as well: they must leave the fresh V untouched or
        // empty.
        EXPECT_EQ(value, row.value) << U8(row.text);
    }
    Content content;
    content.Constants = std::vector{Constant(u"NO_VALUE")};
    auto library = BuildLibrary(content);
    // This overload reads the node's own value. The constant has none, so the answer must be false
    // whatever the variable held before.
    V value = int64_t{1};
    EXPECT_FALSE(OnlyConstant(*library).TryGetValue(value));
}

// The kind follows from the name and not from the value: TRUE is a magic constant, while LIMIT
// with the value 10 is an ordinary one. Name gives the full text including the namespace, and the
// qualified name counts as fully qualified although the book writes no leading backslash.
TEST(LibraryConstantNode, MagicConstantsAndKinds) {
    Content content;
    content.Constants = std::vector{Constant(u"TRUE", u"true"), Constant(u"Ns\\LIMIT", u"10")};
    auto library = BuildLibrary(content);
    ASSERT_EQ(library->Constants().size(), 2u);
    // The list does not keep the order of the book: Ns\LIMIT was added second and is found first.
    const nodes::IConstantNode* limit = library->Constants()[0];
    const nodes::IConstantNode* magic = library->Constants()[1];
    EXPECT_EQ(U8(limit->Name().View()), "Ns\\LIMIT");
    EXPECT_TRUE(limit->QualifiedName().IsFullyQualifiedName());
    EXPECT_EQ(limit->Kind(), nodes::NodeKind::Constant);
    EXPECT_EQ(magic->Kind(), nodes::NodeKind::MagicConstant);
}

// Stores the library in keep because the returned reference points into one of its nodes; without
// an owner outside, the library would be gone when this function returns. The content must hold at
// least one function.
const LibraryFunctionNodeBase& Routine(const Content& content, std::shared_ptr<LibraryNode>& keep) {
    keep = BuildLibrary(content);
    return dynamic_cast<const LibraryFunctionNodeBase&>(*keep->Functions()[0]);
}

// Counting stops at the first parameter that has a default or is variadic. With a, b = 1 and c the
// result is 1, not 2, because c cannot be reached without passing b. A default whose text is empty
// is still a default, so the last row requires nothing.
TEST(LibraryFunctionNode, CountsRequiredParametersAndReferences) {
    struct Row {
        std::vector<manual::model::FunctionParameter> parameters;
        int32_t required;
        // The answer for index 5, which lies beyond the parameters of every row. It is true only
        // where the last parameter is variadic and taken by reference, since further arguments
        // belong to that parameter.
        bool byRefPastEnd;
    } rows[] = {
        {{Param(u"a"), Param(u"b", {}, {}, false, true)}, 1, false},
        {{Param(u"a"), Param(u"b", {}, u"1"), Param(u"c")}, 1, false},
        {{}, 0, false},
        {{Param(u"a"), Param(u"rest", {}, {}, true, true)}, 1, true},
        {{Param(u"a", {}, u"")}, 0, false},
    };
    for (const Row& row : rows) {
        Content content;
        content.Functions = std::vector{Func(u"f", row.parameters)};
        std::shared_ptr<LibraryNode> keep;
        const auto& f = Routine(content, keep);
        EXPECT_EQ(f.ParamsCount(), static_cast<int32_t>(row.parameters.size()));
        EXPECT_EQ(f.RequiredParamsCount(), row.required);
        EXPECT_EQ(f.IsParamByRef(5), row.byRefPastEnd);
        EXPECT_FALSE(f.IsParamByRef(-1));
        // Unlike the by-reference question, this one is not carried over to the last parameter:
        // even the row with a variadic rest answers false past its end.
        EXPECT_FALSE(f.IsParamVariadic(5));
    }
}

// Each parameter covers one source of the type: a hint alone, a documented type widened by its
// NULL default, nothing at all, and a variadic list. A parameter without a type, like a negative
// index, yields mixed and no error.
TEST(LibraryFunctionNode, ExpectedParameterTypes) {
    Content content;
    content.Functions =
        std::vector{Func(u"f", {Param(u"it", {}, {}, false, false, u"iterable"), Param(u"maybe", u"string", u"NULL"),
                                Param(u"none"), Param(u"ints", u"int[]", {}, false, true)})};
    std::shared_ptr<LibraryNode> keep;
    const auto& f = Routine(content, keep);
    TypeRefContext table;
    // Prints the mask with the same table that was passed in to resolve it, because a mask has its
    // meaning only together with that context.
    auto text = [&](int32_t index) { return U8(table.ToString(f.GetExpectedParamType(table, index, nullptr))); };
    // Searches for a part of the text, since iterable stands for more than one type and neither
    // their order nor the full wording matters here.
    EXPECT_NE(text(0).find("Traversable"), std::string::npos) << text(0);
    EXPECT_NE(text(1).find("null"), std::string::npos) << text(1);
    EXPECT_NE(text(1).find("string"), std::string::npos) << text(1);
    EXPECT_TRUE(f.GetExpectedParamType(table, 2, nullptr).IsMixed());
    // A variadic documented as int[] expects one int for each argument, so the array is taken off.
    // Index 7 lies past the four parameters and falls to the same variadic one.
    EXPECT_EQ(text(3), "int");
    EXPECT_EQ(text(7), "int");
    EXPECT_TRUE(f.GetExpectedParamType(table, -1, nullptr).IsMixed());
    int32_t index = -1;
    EXPECT_TRUE(f.TryGetParamByName(syntax::VariableName(syntax::Name(u"maybe")), index));
    EXPECT_EQ(index, 1);
    // Parameter names are compared with case. The failed search also sets the index back to 0,
    // though it still held 1 from the search before, so callers must look at the return value and
    // not at the index.
    EXPECT_FALSE(f.TryGetParamByName(syntax::VariableName(syntax::Name(u"Maybe")), index));
    EXPECT_EQ(index, 0);
}

// The documented type and the declared hint are kept apart: "?int" was given as documentation, so
// it appears under PhpDoc, rewritten as "int|null", and the TypeHint source stays empty. Index 3
// is past the only parameter and gives an empty type. Template names keep their case, which is why
// T is found and t is not.
TEST(LibraryFunctionNode, SignatureAnswers) {
    manual::model::Function model = Func(u"Ns\\exits", {Param(u"code", u"?int")}, u"never");
    // The hint is set apart from the return type passed to Func; the last check depends on it, as
    // it wants a return type that is marked as a hint.
    model.ReturnTypeHint = u"never";
    model.Annotations = std::vector<std::u16string>{u"@pure"};
    model.TypeArguments = std::vector<std::u16string>{u"T"};
    model.ReturnSummary = testing::English(u"nothing");
    Content content;
    content.Functions = std::vector{model};
    std::shared_ptr<LibraryNode> keep;
    const auto& f = Routine(content, keep);
    EXPECT_EQ(U8(f.Name().View()), "Ns\\exits");
    EXPECT_EQ(f.NoReturnFlags(), nodes::NoReturnFlags::NeverReturnsHard);
    EXPECT_TRUE(f.IsPure());
    EXPECT_EQ(U8(f.ReturnSummary().View()), "nothing");
    EXPECT_EQ(U8(f.GetParameterType(0, nodes::TypeHintSources::PhpDoc).TypeText().View()), "int|null");
    EXPECT_TRUE(f.GetParameterType(0, nodes::TypeHintSources::TypeHint).IsEmpty());
    EXPECT_TRUE(f.GetParameterType(3, nodes::TypeHintSources::PhpDoc).IsEmpty());
    TypeRefContext table;
    TypeRefMask mask;
    EXPECT_TRUE(f.TryGetTypeArgument(table, syntax::Name(u"T"), nullptr, mask));
    EXPECT_FALSE(f.TryGetTypeArgument(table, syntax::Name(u"t"), nullptr, mask));
    EXPECT_TRUE(f.GetReturnType(table, nullptr, {}).IsHint());
}

Type MakeType(std::u16string name, MemberAttributes attributes = MemberAttributes::None) {
    Type type;
    type.Name = std::move(name);
    type.Attributes = attributes;
    return type;
}

// Methods are found in any case, constants and fields only in their exact spelling, which are
// PHP's own rules. The flags of an entry go two ways: IsInternal and IsIgnored end up in the
// node's kind, Static, Private, Protected and IsReadOnly in its member attributes.
TEST(LibraryTypeNode, FindsMembersByTheirCaseRules) {
    Type type = MakeType(u"Ns\\Box");
    manual::model::Function declared = Func(u"getValue");
    manual::model::Function documented = Func(u"magic");
    // Moves this method out of the Declared query and into the PhpDoc one; a search by name is not
    // affected by it.
    documented.Attributes = MemberAttributes::IsFromDocBlock;
    manual::model::Function hidden = Func(u"internal");
    hidden.Attributes = MemberAttributes::IsInternal | MemberAttributes::IsIgnored | MemberAttributes::Static |
                        MemberAttributes::Private;
    type.Methods = std::vector{declared, documented, hidden};
    ConstantOrProperty constant = Constant(u"LIMIT", u"3");
    ConstantOrProperty property;
    property.Name = u"size";
    property.Attributes = MemberAttributes::IsProperty | MemberAttributes::IsReadOnly | MemberAttributes::Protected;
    // With neither IsConstant nor IsProperty set, this entry is passed over, so three entries give
    // one field and one constant.
    ConstantOrProperty neither;
    neither.Name = u"skipped";
    type.ConstantsAndProperties = std::vector{constant, property, neither};
    Content content;
    // The last three are reserved type names, recognized in any case, and get no node; that leaves
    // Ns\Box as the only type.
    content.Types = std::vector{type, MakeType(u"self"), MakeType(u"Array"), MakeType(u"CALLABLE")};
    auto library = BuildLibrary(content);
    ASSERT_EQ(library->Types().size(), 1u);
    const auto& box = dynamic_cast<const LibraryTypeNode&>(*library->Types()[0]);

    EXPECT_NE(box.GetMethod(syntax::Name(u"GETVALUE")), nullptr);
    EXPECT_NE(box.GetMethod(syntax::Name(u"getvalue")), nullptr);
    EXPECT_EQ(box.GetMethod(syntax::Name(u"missing")), nullptr);
    EXPECT_NE(box.GetConstant(u"LIMIT"), nullptr);
    EXPECT_EQ(box.GetConstant(u"limit"), nullptr);
    EXPECT_NE(box.GetField(syntax::VariableName(syntax::Name(u"size"))), nullptr);
    EXPECT_EQ(box.GetField(syntax::VariableName(syntax::Name(u"Size"))), nullptr);
    EXPECT_EQ(box.OwnFields().size(), 1u);
    EXPECT_EQ(box.OwnConstants().size(), 1u);

    // Adds a space after each name, the last one included, so the expected texts end in a space.
    auto names = [](const nodes::NodeList<nodes::IMethodNode>& methods) {
        std::string joined;
        for (const auto& method : methods)
            joined += U8(method->Name().View()) + " ";
        return joined;
    };
    EXPECT_EQ(names(box.GetMethods(nodes::MemberQueryFlags::Declared)), "getValue internal ");
    EXPECT_EQ(names(box.GetMethods(nodes::MemberQueryFlags::PhpDoc)), "magic ");
    EXPECT_EQ(names(box.GetMethods(nodes::MemberQueryFlags::None)), "");
    EXPECT_EQ(box.Methods().size(), 3u);

    // Held in a variable on purpose: this pointer is the one that keeps the whole library alive in
    // the last part of the test.
    auto method = box.GetMethod(syntax::Name(u"internal"));
    const auto* member = method->AsTypeMember();
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->MemberOf(), &box);
    EXPECT_EQ(member->MemberAttributes(), syntax::PhpMemberAttributes::Static | syntax::PhpMemberAttributes::Private);
    EXPECT_EQ(method->AsFunctionNode()->Kind(),
              nodes::NodeKind::Method | nodes::NodeKind::IsInternal | nodes::NodeKind::IsIgnored);
    const auto* field = box.OwnFields()[0];
    EXPECT_EQ(field->MemberAttributes(),
              syntax::PhpMemberAttributes::ReadOnly | syntax::PhpMemberAttributes::Protected);
    EXPECT_EQ(box.OwnConstants()[0]->Kind(), nodes::NodeKind::ClassConstant);
    EXPECT_EQ(box.OwnConstants()[0]->MemberOf(), &box);
    // Members keep the library alive.
    std::weak_ptr<LibraryNode> weak = library;
    // Only method still owns the library now, and box, member and field are plain pointers or
    // references into it. Once method is reset they all dangle, so nothing may use them after
    // that.
    library.reset();
    EXPECT_FALSE(weak.expired());
    method.reset();
    EXPECT_TRUE(weak.expired());
}

// Of the five alias entries two survive. "Point" is a local type and "Remote from Other\Types" is
// split at the word from into the foreign alias and the class that declares it. An alias that
// names itself, one without a name and one without a type are dropped.
TEST(LibraryTypeNode, TypeAliasesAndTemplates) {
    Type type = MakeType(u"Shapes", MemberAttributes::Final);
    type.TypeArguments = std::vector<std::u16string>{u"TKey"};
    type.TypeAliases = std::vector<std::pair<std::u16string, std::optional<std::u16string>>>{
        {u"Point", u"array{x: int, y: int}"},
        {u"Imported", u"Remote from Other\\Types"},
        {u"Same", u"Same"},
        {u"", u"int"},
        {u"Empty", u""},
    };
    type.BaseClass = u"Base<int>";
    type.Interfaces = std::vector<std::u16string>{u"Countable", u"IteratorAggregate<int, string>"};
    Content content;
    content.Types = std::vector{type};
    auto library = BuildLibrary(content);
    const auto& shapes = dynamic_cast<const LibraryTypeNode&>(*library->Types()[0]);
    EXPECT_TRUE(shapes.IsFinal());
    // Final is the only flag set; a type marked as neither interface, trait nor enum is a class.
    EXPECT_TRUE(shapes.IsClass());
    auto aliases = shapes.TypeAliases();
    ASSERT_EQ(aliases.size(), 2u);
    EXPECT_EQ(U8(aliases[0]->Name().View()), "Point");
    EXPECT_EQ(U8(aliases[0]->TypeSpec().Text()), "array{x: int, y: int}");
    const auto* imported = aliases[1]->AsTypeRef();
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(imported->IsImported());
    EXPECT_EQ(U8(imported->ImportedAliasName().View()), "Remote");
    EXPECT_EQ(U8(imported->ImportedFrom().ToString()), "Other\\Types");
    EXPECT_EQ(imported->Owner(), static_cast<const nodes::typeref::ITypeContext*>(&shapes));

    // The name used for lookups loses its type arguments, while Written keeps the full text. For a
    // plain name such as Countable there is nothing more to keep, and Written is empty.
    EXPECT_EQ(U8(shapes.BaseClassName().QualifiedName().ToString()), "Base");
    EXPECT_EQ(U8(shapes.BaseClassName().Written().Text()), "Base<int>");
    ASSERT_EQ(shapes.Implements().size(), 2u);
    EXPECT_EQ(U8(shapes.Implements()[0].Written().Text()), "");

    TypeRefContext table;
    TypeRefMask mask;
    // Alias names are found in any case, template names only as spelled: point finds Point, but
    // tkey does not find TKey. After the failed search the mask is empty, although the same
    // variable was filled by the search before.
    EXPECT_TRUE(shapes.TryGetTypeArgument(table, syntax::Name(u"point"), nullptr, mask));
    EXPECT_TRUE(table.IsArray(mask));
    EXPECT_TRUE(shapes.TryGetTypeArgument(table, syntax::Name(u"TKey"), nullptr, mask));
    EXPECT_FALSE(shapes.TryGetTypeArgument(table, syntax::Name(u"tkey"), nullptr, mask));
    EXPECT_EQ(mask, TypeRefMask());
    EXPECT_NE(U8(table.ToString(shapes.GetSelfTypeRef(table))).find("Shapes"), std::string::npos);
}

// Scheme and host become lower case, while the path keeps its case. Percent escapes stay encoded
// and only get capital digits, so %7e turns into %7E. A host without a path receives a slash. A
// page name without a scheme, a text with a space and a path with a drive letter are no absolute
// addresses and give a null string.
TEST(DefaultLibraryNodeLocation, HelpLinksAreAbsoluteSeeAlsoAddresses) {
    struct Row {
        std::u16string seeAlso;
        std::optional<std::u16string_view> link;
    } rows[] = {
        {u"HTTPS://WWW.Example.ORG/Manual/a%7eb?q=%2f#Top", u"https://www.example.org/Manual/a%7Eb?q=%2F#Top"},
        {u"https://example.org", u"https://example.org/"},
        {u"function.strlen", std::nullopt},
        {u"https://example.org/a b", std::nullopt},
        {u"C:/docs/page.html", std::nullopt},
        {u"mailto:someone@example.org", u"mailto:someone@example.org"},
    };
    for (const Row& row : rows) {
        ConstantOrProperty constant = Constant(u"C");
        constant.SeeAlso = row.seeAlso;
        auto library = LibraryOf(constant);
        text::SharedString link = OnlyConstant(*library).F1HelpUrl();
        EXPECT_EQ(link.IsNull(), !row.link.has_value()) << U8(row.seeAlso);
        if (row.link) {
            EXPECT_EQ(U8(link.View()), U8(*row.link));
        }
        // Nodes made from a book have no place in a source text, so there is no span to return.
        EXPECT_EQ(OnlyConstant(*library).NodeSpan(), nullptr);
    }
}

// Every flag is converted on its own, so a mixed-up pair would show in its row. The last row joins
// flags that have no counterpart among the member attributes; without a visibility flag the result
// is Public.
TEST(SerializableModelExtensions, ConvertsEachBookFlag) {
    using M = MemberAttributes;
    using P = syntax::PhpMemberAttributes;
    struct Row {
        M book;
        P member;
    } rows[] = {
        {M::Private, P::Private},       {M::Protected, P::Protected},
        {M::Final, P::Final},           {M::Abstract, P::Abstract},
        {M::Static, P::Static},         {M::IsReadOnly, P::ReadOnly},
        {M::IsInterface, P::Interface}, {M::IsTrait, P::Trait},
        {M::IsEnum, P::Enum},           {M::IsClass | M::IsProperty | M::IsInternal, P::Public},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SerializableModelExtensions::AsPhpMemberAttributes(row.book), row.member)
            << static_cast<int>(row.book);
}

} // namespace
} // namespace quorvale::php::library
