// Function and method nodes of parsed files: parameters, documented and
// declared types, how routines end, doc-comment facts.
#include "DeclNodesSupport.h"
#include "SemanticParseSupport.h"

#include "nodes/FunctionNode.h"
#include "nodes/MethodNode.h"
#include "nodes/PhpDocMethodNode.h"
#include "nodes/RoutineFactory.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocCommentExtensions.h"
#include "text/Utf.h"
#include "types/ExpectedRoutineDocType.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes {
namespace {

using testing::FindAll;
using testing::ParsedFiles;
using TypeRefContext = typeref::TypeRefContext;
using TypeRefMask = typeref::TypeRefMask;

struct TestEnvironment final : environments::IPhpEnvironment {
    environments::PhpEnvironmentId Id{u"test", u"PHP", text::Version{8, 2, 0}};
    const environments::PhpEnvironmentId& EnvironmentId() const override { return Id; }
};

const environments::IPhpEnvironment& AnyEnvironment() {
    static const TestEnvironment environment;
    return environment;
}

// Turns a null string into a marker text, so that a test can tell a missing value from an empty
// one: the name of parameter -1 reads as the marker, while an empty string would read as empty
// text.
std::u16string Text(const text::SharedString& s) {
    return s.IsNull() ? u"<none>" : s.ToU16String();
}

/// The file's first function.
const FunctionNode& FirstFunction(const GlobalCodeNode& root) {
    // The code has to declare a function, because front() needs a non-empty list and EXPECT_FALSE
    // reports without stopping. The returned reference points into the parsed file, so the
    // ParsedFiles object must stay alive while it is used.
    auto functions = root.Functions();
    EXPECT_FALSE(functions.empty());
    return *functions.front();
}

/// A method node over the first method named `name` of the file's first type.
struct MethodFixture {
    // Declared before the other members so that it is destroyed last: Type points into these
    // files, and Method refers to a declaration and a type held by them.
    ParsedFiles Files;
    const TypeNode* Type = nullptr;
    std::unique_ptr<MethodNode> Method;

    // Takes the file's first type as the parent, but searches the methods of the whole file by
    // exact name. The two match when the name first occurs in that type; otherwise the caller has
    // to build its own node, as the trait part of DocTypeNamesAreWrittenInFull does.
    MethodFixture(std::u16string code, std::u16string_view name) {
        const GlobalCodeNode& root = Files.Add(std::move(code));
        EXPECT_FALSE(root.Types().empty());
        Type = root.Types().front().get();
        for (auto* declaration : FindAll<syntax::ast::MethodDecl>(const_cast<syntax::ast::GlobalCode*>(&root.Root())))
            if (declaration->Name().View() == name) {
                Method = std::make_unique<MethodNode>(*declaration, Type);
                break;
            }
        EXPECT_TRUE(Method);
    }
};

// Reading a name past the end of the list falls back to the trailing variadic: index 7 of f gives
// rest, as PHP would collect that argument there. A negative index gives null, and so does index 2
// of g, which has two parameters and no variadic.
TEST(RoutineNodesTest, ExtraArgumentsMapToATrailingVariadic) {
    ParsedFiles files;
    const auto& variadic = FirstFunction(files.Add(u"<?php function f(int $a, string ...$rest) {}"));
    EXPECT_EQ(Text(variadic.GetParameterName(0)), u"a");
    EXPECT_EQ(Text(variadic.GetParameterName(1)), u"rest");
    EXPECT_EQ(Text(variadic.GetParameterName(7)), u"rest");
    EXPECT_EQ(Text(variadic.GetParameterName(-1)), u"<none>");
    EXPECT_TRUE(variadic.IsParamVariadic(1));
    EXPECT_FALSE(variadic.IsParamVariadic(7)) << "the flag reads the list itself";
    EXPECT_EQ(variadic.ParamsCount(), 2);
    EXPECT_EQ(variadic.RequiredParamsCount(), 1);

    const auto& plain = FirstFunction(files.Add(u"<?php function g($a, &$b = 1) {}"));
    EXPECT_EQ(Text(plain.GetParameterName(2)), u"<none>");
    EXPECT_TRUE(plain.IsParamByRef(1));
    EXPECT_EQ(plain.RequiredParamsCount(), 1);
    // A default before a required parameter makes nothing optional.
    const auto& early = FirstFunction(files.Add(u"<?php function h($a = 1, $b, $c = 2, ...$d) {}"));
    // Counts up to the last parameter that has no default and is not variadic: $b at index 1 makes
    // 2, so $a is required in spite of its default.
    EXPECT_EQ(early.RequiredParamsCount(), 2);
    // Starts at a value neither call can give, which shows that both write it: 1 when the name is
    // found and -1 when it is not.
    int32_t index = 5;
    EXPECT_TRUE(plain.TryGetParamByName(syntax::VariableName(u"b"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(plain.TryGetParamByName(syntax::VariableName(u"B"), index)) << "parameter names are case-sensitive";
    EXPECT_EQ(index, -1);
}

TEST(RoutineNodesTest, DocumentedReturnTypeComesBeforeTheDeclaredOne) {
    ParsedFiles files;
    const auto& f =
        FirstFunction(files.Add(u"<?php namespace N; /** @return Foo[] the foos */ function f(): array {}"));
    // With both sources asked for, the doc comment wins. The value then carries the documented
    // text and a null hint; with TypeHint alone it is the other way round, so callers have to look
    // at which of the two is set.
    TypeHintValue both = f.GetReturnType(TypeHintSources::TypeHint | TypeHintSources::PhpDoc);
    EXPECT_EQ(Text(both.TypeText()), u"Foo[]");
    EXPECT_EQ(both.TypeHint(), nullptr);
    TypeHintValue declared = f.GetReturnType(TypeHintSources::TypeHint);
    ASSERT_NE(declared.TypeHint(), nullptr);
    EXPECT_TRUE(declared.TypeText().IsNull());
    EXPECT_EQ(Text(f.ReturnSummary()), u"the foos");
    EXPECT_EQ(f.QualifiedName().ToString(), u"N\\f");
    EXPECT_EQ(Text(f.Name()), u"f");
    // Nothing analysed yet: the inferred type is unknown.
    EXPECT_EQ(Text(f.GetReturnType(TypeHintSources::Inferred).TypeText()), u"mixed");
    EXPECT_TRUE(f.GetReturnType(TypeHintSources::None).IsEmpty());
}

TEST(RoutineNodesTest, ParameterTypesAndDefaults) {
    ParsedFiles files;
    const auto& f = FirstFunction(files.Add(uR"(<?php
/**
 * @param mixed $a documented mixed
 * @param Bar $b the bar
 */
function f(int $a, Foo $b = null, array $c = [1, 2], ...$d) {})"));
    TypeHintValue a = f.GetParameterType(0, TypeHintSources::PhpDoc | TypeHintSources::TypeHint);
    EXPECT_NE(a.TypeHint(), nullptr) << "a documented mixed gives way to the declared type";
    TypeHintValue b = f.GetParameterType(1, TypeHintSources::PhpDoc | TypeHintSources::TypeHint);
    EXPECT_EQ(Text(b.TypeText()), u"Bar");
    TypeHintValue bDeclared = f.GetParameterType(1, TypeHintSources::TypeHint);
    EXPECT_TRUE(bDeclared.IsNullableByDefault());
    EXPECT_TRUE(f.GetParameterType(3, TypeHintSources::TypeHint).IsEmpty());
    EXPECT_EQ(Text(f.GetParameterSummary(1)), u"the bar");
    EXPECT_EQ(Text(f.GetParameterInitValue(1)), u"null");
    // The text is not a copy of the source: the space after the comma is gone. A parameter without
    // a default gives null instead of empty text.
    EXPECT_EQ(Text(f.GetParameterInitValue(2)), u"[1,2]");
    EXPECT_EQ(Text(f.GetParameterInitValue(0)), u"<none>");
}

TEST(RoutineNodesTest, ExpectedParameterTypes) {
    ParsedFiles files;
    const auto& f = FirstFunction(files.Add(uR"(<?php
/** @param int[] ...$n */
function f(?string $s, int $i = null, $none = null, ...$n) {})"));
    TypeRefContext table;
    TypeRefMask s = f.GetExpectedParamType(table, 0, nullptr);
    EXPECT_TRUE(table.IsString(s));
    EXPECT_TRUE(table.IsNull(s));
    TypeRefMask i = f.GetExpectedParamType(table, 1, nullptr);
    EXPECT_TRUE(table.IsInteger(i));
    EXPECT_TRUE(table.IsNull(i)) << "a null default adds null";
    // The null default adds null to a known type, as for $i, but does not become the type by
    // itself: without a hint or tag the answer stays mixed.
    EXPECT_TRUE(f.GetExpectedParamType(table, 2, nullptr).IsMixed()) << "no type at all";
    // Index 5 lies past the four parameters and goes to ...$n at index 3. The array in int[]
    // describes the collected list, so the mask of one argument holds int and no array.
    TypeRefMask n = f.GetExpectedParamType(table, 5, nullptr);
    EXPECT_TRUE(table.IsInteger(n)) << "each argument of a variadic documented as int[] is an int";
    EXPECT_FALSE(table.IsArray(n));
}

TEST(RoutineNodesTest, NeverReturningRoutines) {
    // An ordinary method gets the soft flag for a documented never, as in the plain m() row, since
    // an override in a subclass may return. With final, private or static it gets the hard one,
    // like a function. A documented never-return next to a declared void gives no flag.
    struct Case {
        const char16_t* Code;
        const char16_t* Method; // null: the file's function
        NoReturnFlags Expected;
    } cases[] = {
        {u"<?php /** @return never */ function f() {}", nullptr, NoReturnFlags::NeverReturnsHard},
        {u"<?php function f(): never { exit; }", nullptr, NoReturnFlags::NeverReturnsHard},
        {u"<?php #[NoReturn] function f() {}", nullptr, NoReturnFlags::NeverReturnsHard},
        {u"<?php /** @return never-return */ function f(): void {}", nullptr, NoReturnFlags::None},
        {u"<?php /** @throws E */ function f() {}", nullptr, NoReturnFlags::Throws},
        {u"<?php class A { /** @return never */ function m() {} }", u"m", NoReturnFlags::NeverReturnsSoft},
        {u"<?php class A { /** @return never */ final function m() {} }", u"m", NoReturnFlags::NeverReturnsHard},
        {u"<?php class A { /** @return never */ private function m() {} }", u"m", NoReturnFlags::NeverReturnsHard},
        {u"<?php class A { /** @return never */ static function m() {} }", u"m", NoReturnFlags::NeverReturnsHard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Code, c.Code + std::char_traits<char16_t>::length(c.Code)));
        NoReturnFlags flags;
        if (c.Method) {
            MethodFixture fixture(c.Code, c.Method);
            flags = fixture.Method->NoReturnFlags();
            EXPECT_EQ(fixture.Method->NoReturnFlags(), flags) << "cached";
        } else {
            ParsedFiles files;
            flags = FirstFunction(files.Add(c.Code)).NoReturnFlags();
        }
        // Reading the flags also sets Initialized, even when there is nothing to report: the row
        // that expects None compares with Initialized alone.
        EXPECT_EQ(flags, c.Expected | NoReturnFlags::Initialized);
    }
}

TEST(RoutineNodesTest, FlagsRecordedByAnalysisAreRead) {
    ParsedFiles files;
    const GlobalCodeNode& root = files.Add(u"<?php function f() { exit; }");
    auto* declaration = const_cast<syntax::ast::FunctionDecl*>(&FirstFunction(root).Declaration());
    // The flags are stored with the declaration, not with a node, so a node made later over the
    // same declaration can pick them up. Initialized is not written here; it shows up when the
    // node is read.
    controlflow::analysis::helpers::NoReturnsFlagsProperty::GetOrAdd(declaration).AddFlags(NoReturnFlags::ExitsProgram);
    // A node made after the analysis wrote the flags.
    FunctionNode node(*declaration, &root);
    EXPECT_EQ(node.NoReturnFlags(), NoReturnFlags::ExitsProgram | NoReturnFlags::Initialized);
}

TEST(RoutineNodesTest, MethodsReturningStatic) {
    // ByTypeRef follows the declared type: static counts in a class, and self counts in an
    // interface but not in a class. ReturnsStatic also accepts a documented static or $this. The
    // body does not decide, as the $this row returns a new A and still counts; a documented A does
    // not.
    struct Case {
        const char16_t* Code;
        bool ByTypeRef;
        bool ReturnsStatic;
    } cases[] = {
        {u"<?php interface I { function m(): self; }", true, true},
        {u"<?php class A { function m(): self { return new self; } }", false, false},
        {u"<?php class A { function m(): static { return new static; } }", true, true},
        {u"<?php class A { /** @return static */ function m(): A { return new A; } }", false, true},
        {u"<?php class A { /** @return $this */ function m() { return new A; } }", false, true},
        {u"<?php class A { /** @return A */ function m() { return new A; } }", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Code, c.Code + std::char_traits<char16_t>::length(c.Code)));
        MethodFixture fixture(c.Code, u"m");
        EXPECT_EQ(fixture.Method->ReturnsStaticByTypeRef(), c.ByTypeRef);
        EXPECT_EQ(fixture.Method->ReturnsStatic(), c.ReturnsStatic);
    }
}

TEST(RoutineNodesTest, DocumentedStaticResolvesToTheStaticMask) {
    MethodFixture fixture(u"<?php class A { /** @return static */ function m(): int { return 1; } }", u"m");
    TypeRefContext table;
    TypeRefMask mask = fixture.Method->GetReturnType(table, nullptr, typeref::AnalysisContext());
    // Both masks are taken from the same table, so they can be compared directly. The documented
    // static covers subclasses of A as well, which IncludesSubclasses shows.
    EXPECT_EQ(mask, fixture.Method->GetReservedTypeMask(table, 2, nullptr));
    EXPECT_TRUE(mask.IncludesSubclasses());
    EXPECT_FALSE(table.IsInteger(mask)) << "the documented static wins over the declared int";
}

TEST(RoutineNodesTest, MethodIdentity) {
    MethodFixture fixture(u"<?php namespace N; interface I { /** @internal */ public static function Make(); }",
                          u"Make");
    const MethodNode& m = *fixture.Method;
    EXPECT_EQ(Text(m.Name()), u"Make");
    EXPECT_EQ(m.QualifiedName().ToString(), u"Make");
    EXPECT_EQ(m.MemberName().View(), u"Make");
    EXPECT_EQ(m.MemberOf(), static_cast<const tables::ITableType*>(fixture.Type));
    EXPECT_EQ(m.Kind(), NodeKind::Method | NodeKind::IsInternal);
    // Tested bit by bit, since the attributes hold several at once. Abstract is set although the
    // source does not write it, as an interface method has no body.
    auto attributes = static_cast<uint32_t>(m.MemberAttributes());
    EXPECT_TRUE(attributes & static_cast<uint32_t>(syntax::PhpMemberAttributes::Abstract)) << "interface methods";
    EXPECT_TRUE(attributes & static_cast<uint32_t>(syntax::PhpMemberAttributes::Static));
    EXPECT_EQ(m.AsTypeMember(), static_cast<const tables::ITableTypeMember*>(&m));
}

TEST(RoutineNodesTest, DocCommentFacts) {
    ParsedFiles files;
    const GlobalCodeNode& root = files.Add(uR"(<?php
/**
 * Makes things.
 *
 * @template T of object
 * @template
 * @throws RuntimeException when broken
 * @throws LogicException
 * @pure
 * @deprecated 2.1: use make2()
 * @link https://Example.org/make help page
 */
function make() {}
/**
 * @phpstan-impure
 * @pure
 * @deprecated use other()
 */
function other() {}
/**
 * @phpstan-impure
 * @deprecated
 * @link manual/make.html
 * @ignore
 */
function third() {})");
    const FunctionNode& make = *root.Functions()[0];
    EXPECT_EQ(Text(make.Summary()), u"Makes things.");
    // The comment has two @template tags, but the one without a name gives no type argument. The
    // two @throws tags both count, and the words after the type become the description.
    ASSERT_EQ(make.TypeArguments().size(), 1u);
    EXPECT_EQ(make.TypeArguments()[0]->Name().View(), u"T");
    auto exceptions = make.Exceptions();
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_EQ(Text(exceptions[0].first), u"RuntimeException");
    EXPECT_EQ(Text(exceptions[0].second), u"when broken");
    EXPECT_EQ(Text(exceptions[1].first), u"LogicException");
    EXPECT_EQ(make.IsPureValue(), std::optional<bool>(true));
    EXPECT_EQ(Text(make.F1HelpUrl()), u"https://example.org/make");

    struct Deprecation {
        std::size_t Index;
        const char16_t* Version;
        const char16_t* Message;
    } deprecations[] = {{0, u"2.1", u"use make2()"}, {1, u"", u"use other()"}, {2, u"", u""}};
    for (const Deprecation& d : deprecations) {
        // Both strings start as x to show that the call overwrites them: the third function has a
        // bare tag and must leave them empty. In the first, "2.1: use make2()" is cut after the
        // version, and the colon and space are dropped.
        std::u16string version = u"x", message = u"x";
        const FunctionNode& f = *root.Functions()[d.Index];
        EXPECT_EQ(f.CheckTargetPlatform(AnyEnvironment(), version, message), INodePlatform::Deprecated);
        EXPECT_EQ(version, d.Version);
        EXPECT_EQ(message, d.Message);
    }
    // The value has three states: true for @pure, false for @phpstan-impure, and no value when the
    // two tags contradict each other.
    EXPECT_EQ(root.Functions()[1]->IsPureValue(), std::nullopt) << "both tags cancel out";
    EXPECT_EQ(root.Functions()[2]->IsPureValue(), std::optional<bool>(false));
    EXPECT_TRUE(root.Functions()[2]->F1HelpUrl().IsNull()) << "a relative link is no help address";
    EXPECT_EQ(root.Functions()[2]->Kind(), NodeKind::Function | NodeKind::IsIgnored);
    EXPECT_EQ(make.Kind(), NodeKind::Function);
}

TEST(RoutineNodesTest, DeprecationAttributes) {
    // The attribute is recognised with or without a leading backslash, and its reason may be named
    // or the first argument. Version and message come from the reason as with the tag: "8.4: use
    // g()" gives 8.4 and "use g()".
    struct Case {
        const char16_t* Code;
        int32_t Status;
        const char16_t* Version;
        const char16_t* Message;
    } cases[] = {
        {u"<?php #[\\Deprecated(reason: '8.4: use g()')] function f() {}", INodePlatform::Deprecated, u"8.4",
         u"use g()"},
        {u"<?php #[Deprecated('gone')] function f() {}", INodePlatform::Deprecated, u"", u"gone"},
        {u"<?php #[Deprecated] function f() {}", INodePlatform::Deprecated, u"", u""},
        {u"<?php #[Other] function f() {}", INodePlatform::NoRestriction, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Code, c.Code + std::char_traits<char16_t>::length(c.Code)));
        ParsedFiles files;
        std::u16string version = u"x", message = u"x";
        EXPECT_EQ(FirstFunction(files.Add(c.Code)).CheckTargetPlatform(AnyEnvironment(), version, message), c.Status);
        EXPECT_EQ(version, c.Version);
        EXPECT_EQ(message, c.Message);
    }
}

TEST(RoutineNodesTest, DeprecationReasonsAndVersions) {
    // A version is a leading run of numbers joined by dots. One number alone is not enough and
    // five are too many; in both cases the whole reason is the message and the version stays
    // empty, as it does with a leading letter.
    struct Case {
        const char16_t* Reason;
        const char16_t* Version;
        const char16_t* Message;
    } cases[] = {
        {u"1.2.3 - old", u"1.2.3", u"- old"},
        {u"5.0", u"5.0", u""},
        {u"5", u"", u"5"},
        {u"v2: gone", u"", u"v2: gone"},
        {u"1.2.3.4.5 x", u"", u"1.2.3.4.5 x"},
        {u"3.1\tnow", u"3.1", u"now"},
    };
    for (const Case& c : cases) {
        std::u16string version, message;
        // White space after the version is dropped but a dash is kept: "1.2.3 - old" gives 1.2.3
        // and "- old", and a tab works like a space.
        BaseAstNode::SplitDeprecationReason(c.Reason, version, message);
        EXPECT_EQ(version, c.Version);
        EXPECT_EQ(message, c.Message);
    }
}

TEST(RoutineNodesTest, GlobalCodeNodeHoldsTheFileDeclarations) {
    ParsedFiles files;
    const GlobalCodeNode& root = files.Add(uR"(<?php
namespace A\B;
function one() {}
if (true) { function two() {} }
class C { function notAFunction() {} }
const X = 1;)",
                                           u"/w/f.php");
    // A function declared inside an if block is counted and gets the namespace too, while the
    // method notAFunction is not a function of the file. The check stops the test on a mismatch
    // because both entries are read next.
    ASSERT_EQ(root.Functions().size(), 2u);
    EXPECT_EQ(root.Functions()[0]->QualifiedName().ToString(), u"A\\B\\one");
    EXPECT_EQ(root.Functions()[1]->QualifiedName().ToString(), u"A\\B\\two");
    EXPECT_EQ(root.Functions()[0]->Parent(), &root);
    EXPECT_EQ(Text(root.Name()), u"/w/f.php");
    EXPECT_EQ(Text(root.Functions()[0]->FileName()), u"/w/f.php");
    EXPECT_EQ(root.Types().size(), 1u);
    EXPECT_EQ(root.Constants().size(), 1u);
    EXPECT_EQ(root.Routine().BodySpan().Start(), 0);
    EXPECT_EQ(root.Routine().BodySpan().Length(), static_cast<int32_t>(files.Unit(0)->Code().size()));
    // The shared forms keep the unit alive after the tables are gone.
    std::shared_ptr<const GlobalCodeNode> shared = files.Node(0);
    auto function = shared->Share(root.Functions()[0].get());
    // Drops the file set. The next two checks read the qualified name and the syntax tree through
    // function, which would dangle if it did not share ownership.
    files = ParsedFiles();
    EXPECT_EQ(function->QualifiedName().ToString(), u"A\\B\\one");
    EXPECT_EQ(function->Declaration().Name().Name().View(), u"one");
}

TEST(RoutineNodesTest, DocTypeNamesAreWrittenInFull) {
    const char16_t* code = uR"(<?php
namespace App\Models;
use Other\Thing as Alias;
/** @template TKey */
class Box { /** @template TValue */ function m() {} }
trait Helper { function t() {} }
function free() {})";
    MethodFixture inClass(code, u"m");
    // Names are resolved by the file's namespace and imports: User becomes App\Models\User, Alias
    // its target, and a leading backslash is cut off. Template names of the class (TKey) and of
    // the method (TValue) stay, as do static, parent and array shape keys: in "user: User" the
    // type alone changes.
    struct Case {
        const char16_t* Text;
        const char16_t* Expected;
    } cases[] = {
        {u"self", u"App\\Models\\Box"},
        {u"static|parent", u"static|parent"},
        {u"Alias[]", u"Other\\Thing[]"},
        {u"\\Top\\Level", u"Top\\Level"},
        {u"array<int, User>|null", u"array<int, App\\Models\\User>|null"},
        {u"array{id: int, user: User}", u"array{id: int, user: App\\Models\\User}"},
        {u"TKey|TValue", u"TKey|TValue"},
        {u"Sub\\Name", u"App\\Models\\Sub\\Name"},
        {u"int|string", u"int|string"},
        // PHP's type keywords in another letter case are never namespaced.
        {u"Int|NULL", u"Int|NULL"},
        {u"Array<int, User>", u"Array<int, App\\Models\\User>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseAstNode::TranslatePHPDocTypeNames(*inClass.Method, std::u16string_view(c.Text)), c.Expected);
    EXPECT_EQ(BaseAstNode::TranslatePHPDocTypeNames(*inClass.Method, std::nullopt), std::nullopt);
    EXPECT_EQ(BaseAstNode::TranslatePHPDocTypeNames(*inClass.Method, std::u16string_view()), std::nullopt);

    MethodFixture inTrait(code, u"t");
    // The fixture's type is the file's first one; make the node under the trait.
    const TypeNode* trait = nullptr;
    for (const auto& type : inTrait.Files.Node(0)->Types())
        if (type->IsTrait())
            trait = type.get();
    ASSERT_NE(trait, nullptr);
    // The same declaration under another parent. In a trait self means the class that uses it,
    // which is not known here, so the word is left as it is.
    MethodNode traitMethod(inTrait.Method->Declaration(), trait);
    EXPECT_EQ(BaseAstNode::TranslatePHPDocTypeNames(traitMethod, std::u16string_view(u"self")), u"self");
}

TEST(RoutineNodesTest, MethodsTakeTheDocBlockOfTheMethodTheyOverride) {
    // Held by a shared pointer because Resolve takes the tables that way. The interface comes in a
    // file of its own, so the checks below show inheriting across files.
    auto files = std::make_shared<ParsedFiles>();
    files->AttachProject();
    files->Add(uR"(<?php
namespace N;
interface I {
    /**
     * Lists them.
     * @param int $limit at most
     * @return Foo[] every foo
     */
    function all($limit);
    /** @return int */
    function __construct();
})");
    const GlobalCodeNode& root = files->Add(uR"(<?php
namespace N;
class C implements I {
    function all($limit) { return []; }
    /** {@inheritdoc} */
    function both() {}
    function __construct() {}
    private function hidden() {}
})");
    const TypeNode& type = *root.Types().front();
    auto method = [&](std::u16string_view name) {
        for (auto* declaration : FindAll<syntax::ast::MethodDecl>(const_cast<syntax::ast::GlobalCode*>(&root.Root())))
            if (declaration->Name().View() == name)
                return std::make_unique<MethodNode>(*declaration, &type);
        throw std::runtime_error("no such method");
    };
    auto all = method(u"all");
    // C::all has no doc comment, so it is described by the one on I::all; the summary and the mask
    // check after it read the same block.
    EXPECT_EQ(Text(all->GetReturnType(TypeHintSources::PhpDoc).TypeText()), u"Foo[]");
    EXPECT_EQ(Text(all->ReturnSummary()), u"every foo");
    TypeRefContext table;
    EXPECT_TRUE(table.IsArray(all->GetReturnType(table, nullptr, typeref::AnalysisContext())));
    EXPECT_TRUE(method(u"__construct")->GetReturnType(TypeHintSources::PhpDoc).IsEmpty())
        << "constructors keep their own";
    EXPECT_TRUE(method(u"hidden")->GetReturnType(TypeHintSources::PhpDoc).IsEmpty());
    using controlflow::analysis::helpers::ExpectedRoutineDocType;
    std::shared_ptr<const tables::ITables> tables = files;
    // The kind says what the block is wanted for, here parameters. The answer is then asked by
    // index and name together, and the int documented on I::all for $limit comes back.
    ExpectedRoutineDocType parameters =
        ExpectedRoutineDocType::Resolve(nullptr, tables, &all->Declaration(), ExpectedRoutineDocType::ParametersKind);
    TypeRefMask limit;
    ASSERT_TRUE(parameters.TryResolveParameterType(0, u"limit", table, limit));
    EXPECT_TRUE(table.IsInteger(limit));
    EXPECT_TRUE(ExpectedRoutineDocType::Resolve(nullptr, nullptr, &all->Declaration(), 1).IsEmpty())
        << "without tables nothing is inherited";

    auto both = method(u"both");
    const auto* inheritOnly = doccomments::DocCommentExtensions::GetPHPDoc(&both->Declaration());
    // A block holding just {@inheritdoc} says nothing itself, so it satisfies neither kind, which
    // leaves room for an inherited one. The interface declares no both(), though, so there is none
    // to find.
    EXPECT_FALSE(ExpectedRoutineDocType::Satisfies(inheritOnly, ExpectedRoutineDocType::WholeKind));
    EXPECT_FALSE(ExpectedRoutineDocType::Satisfies(inheritOnly, ExpectedRoutineDocType::ReturnKind));
    EXPECT_TRUE(ExpectedRoutineDocType::Satisfies(all->PHPDocBlock(), ExpectedRoutineDocType::ParametersKind));
    EXPECT_EQ(both->PHPDocBlock(), doccomments::DocCommentExtensions::GetPHPDoc(&both->Declaration()))
        << "nothing to inherit: the method keeps its own block";
}

TEST(RoutineNodesTest, GlobalVariableTypesOfAtGlobalTags) {
    auto files = std::make_shared<ParsedFiles>();
    files->AttachProject();
    files->Add(uR"(<?php
namespace N;
class Foo {}
class B {
    /** @global Foo $g */
    function m() {}
    /** @global Foo $g */
    function __construct() {}
    /** @global Foo $g */
    private function p() {}
})");
    // The base class lives in another namespace, so this shows that Foo in the inherited tag
    // resolves where the tag is written, giving N\Foo and not M\Foo.
    const GlobalCodeNode& root = files->Add(uR"(<?php
namespace M;
class C extends \N\B {
    function m() { global $g; }
    function __construct() { global $g; }
    private function p() { global $g; }
    /** @global int $h */
    function own() { global $h; }
})");
    std::shared_ptr<const tables::ITables> tables = files;
    struct Row {
        std::u16string_view Method, Variable;
        bool Found;
        const char16_t* Type;
    };
    const Row rows[] = {
        {u"m", u"g", true, u"N\\Foo"},    {u"m", u"other", false, u""},
        {u"__construct", u"g", false, u""}, // a constructor inherits nothing
        {u"p", u"g", false, u""},           // nor does a private method
        {u"own", u"h", true, u"int"},
    };
    for (const Row& row : rows) {
        const syntax::ast::MethodDecl* declaration = nullptr;
        for (auto* each : FindAll<syntax::ast::MethodDecl>(const_cast<syntax::ast::GlobalCode*>(&root.Root())))
            if (each->Name().View() == row.Method)
                declaration = each;
        ASSERT_NE(declaration, nullptr);
        // The routine is made from the bare declaration, and the base class with its tag has to be
        // found through the tables passed below.
        auto routine = controlflow::analysis::RoutineFactory::CreateRoutine(*declaration);
        TypeRefContext table;
        TypeRefMask mask;
        EXPECT_EQ(
            controlflow::analysis::RoutineHelpers::TryGetGlobalVarType(*routine, row.Variable, tables, table, mask),
            row.Found)
            << text::Utf16ToUtf8(row.Method);
        if (row.Found) {
            EXPECT_EQ(table.ToString(mask), row.Type) << text::Utf16ToUtf8(row.Method);
        }
    }
    TypeRefContext table;
    TypeRefMask mask;
    const syntax::ast::MethodDecl* m =
        FindAll<syntax::ast::MethodDecl>(const_cast<syntax::ast::GlobalCode*>(&root.Root())).front();
    EXPECT_FALSE(controlflow::analysis::RoutineHelpers::TryGetGlobalVarType(
        *controlflow::analysis::RoutineFactory::CreateRoutine(*m), u"g", nullptr, table, mask))
        << "without tables nothing is inherited";
}

TEST(RoutineNodesTest, MethodsOfDocComments) {
    ParsedFiles files;
    const GlobalCodeNode& root = files.Add(uR"(<?php
namespace N;
/**
 * @method static Builder withName(string $name, int ...$rest) Sets the name.
 * @method never fail()
 * @method static forMe(?Foo $x = null)
 * @method $this chain()
 */
trait T {})");
    ASSERT_EQ(root.Types().size(), 1u);
    const TypeNode& type = *root.Types().front();
    auto method = [&](const char16_t* name) -> const PhpDocMethodNode& {
        // Names are matched without regard to case, so WITHNAME finds withName, while Name() keeps
        // the letters of the tag. The reference returned below outlives found, so the node must be
        // owned by the type.
        std::shared_ptr<const tables::ITableFunction> found = type.GetMethod(syntax::Name(name));
        const auto* node = found ? dynamic_cast<const PhpDocMethodNode*>(found.get()) : nullptr;
        EXPECT_NE(node, nullptr);
        if (!node)
            throw std::runtime_error("missing @method");
        return *node;
    };
    const PhpDocMethodNode& with = method(u"WITHNAME");
    EXPECT_EQ(Text(with.Name()), u"withName");
    EXPECT_EQ(with.Kind(), NodeKind::Method);
    // The word static before the return type marks a static method, and Builder after it is the
    // type, so ReturnsStatic below is false.
    EXPECT_EQ(with.MemberAttributes(), syntax::PhpMemberAttributes::Static);
    EXPECT_EQ(with.MemberOf(), static_cast<const tables::ITableType*>(&type));
    EXPECT_EQ(Text(with.Summary()), u"Sets the name.");
    EXPECT_TRUE(with.IsWellKnownReturningStatic());
    EXPECT_FALSE(with.ReturnsStatic());
    EXPECT_EQ(Text(with.GetReturnType(TypeHintSources::PhpDoc).TypeText()), u"Builder");
    EXPECT_TRUE(with.GetReturnType(TypeHintSources::TypeHint).IsEmpty());
    EXPECT_EQ(with.ParamsCount(), 2);
    EXPECT_EQ(with.RequiredParamsCount(), 1);
    EXPECT_TRUE(with.IsParamVariadic(1));
    EXPECT_EQ(Text(with.GetParameterName(1)), u"rest");
    EXPECT_EQ(Text(with.GetParameterName(2)), u"<none>") << "no variadic fall-back for tag methods";
    // A miss writes 0 here, where a function node writes -1. As 0 is also the index of the first
    // parameter, the return value has to be checked.
    int32_t index = 7;
    EXPECT_FALSE(with.TryGetParamByName(syntax::VariableName(u"x"), index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(with.TryGetParamByName(syntax::VariableName(u"rest"), index));
    EXPECT_EQ(index, 1);
    // A tag method that returns never is hard at once, unlike an ordinary class method with a
    // documented never. The flags do not carry Initialized either, as withName gives plain None.
    EXPECT_EQ(method(u"fail").NoReturnFlags(), NoReturnFlags::NeverReturnsHard);
    EXPECT_EQ(method(u"withName").NoReturnFlags(), NoReturnFlags::None);

    const PhpDocMethodNode& forMe = method(u"forMe");
    TypeHintValue parameter = forMe.GetParameterType(0, TypeHintSources::PhpDoc);
    EXPECT_NE(parameter.TypeHint(), nullptr);
    EXPECT_TRUE(parameter.IsNullableByDefault());
    EXPECT_TRUE(forMe.GetParameterType(0, TypeHintSources::TypeHint).IsEmpty()) << "tag types are documented types";
    TypeRefContext table;
    EXPECT_TRUE(table.IsNull(forMe.GetExpectedParamType(table, 0, nullptr)));
    EXPECT_EQ(Text(forMe.GetParameterInitValue(0)), u"null");
    EXPECT_TRUE(method(u"chain").ReturnsStatic());
    // A documented $this is given back as the text static, so chain() reads like a method
    // documented as returning static.
    EXPECT_EQ(Text(method(u"chain").GetReturnType(TypeHintSources::PhpDoc).TypeText()), u"static");
}

} // namespace
} // namespace quorvale::php::nodes
