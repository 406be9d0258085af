/*
 * Checks how PHP names are written short in a naming context, how a class name or variable name is
 * taken from type text and doc tags, and which context belongs to a syntax node. Most tests are
 * tables that pair a context, built from a namespace and aliases, with a name and the exact text
 * wanted. Where class name rules apply, the short text is also read back through the same context
 * and must give the starting name. The tests on PHP source compare nodes and contexts by address,
 * so the parsed unit has to outlive the pointers taken from it.
 */
#include "types/NameUtils.h"

#include "parser/CodeSourceUnit.h"
#include "phpdoc/DocParser.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/nodes/NodeInterfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php::syntax;
using quorvale::php::controlflow::NameUtils;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace doc = quorvale::php::doccomments;

// Text without a leading backslash gives a name that is not marked fully qualified, even when it
// has namespaces.
QualifiedName QN(std::string_view text) {
    return QualifiedName::Parse(Utf8ToUtf16(text), false);
}

// ToString leaves out the leading backslash, so it is added here from the flag; otherwise
// `\App\Foo` and `App\Foo` would look the same in an expectation.
std::string Text(const QualifiedName& name) {
    return (name.IsFullyQualifiedName() ? "\\" : "") + Utf16ToUtf8(name.ToString());
}

// Builds a context by hand. An empty `ns` means no current namespace, and with no aliases
// EnsureAliases is never called. Each alias is given as short name, target and kind.
std::unique_ptr<NamingContext> Context(std::string_view ns,
                                       std::vector<std::tuple<std::string, std::string, AliasKind>> aliases = {}) {
    std::unique_ptr<NamingContext> context = std::make_unique<NamingContext>();
    // A namespace is kept as a name with an empty last part. Parsing `A\B` gives namespaces [A]
    // and name B, so B is moved to the end of the list, making [A, B] with an empty name. Passing
    // the parsed name directly would leave B as the name of something inside A.
    if (!ns.empty()) {
        QualifiedName parsed = QN(ns);
        std::vector<Name> parts(parsed.Namespaces().begin(), parsed.Namespaces().end());
        parts.push_back(parsed.Name());
        context->SetCurrentNamespace(QualifiedName(Name::EmptyBaseName(), std::move(parts), true));
    }
    // The kind is part of the key, so a type and a function may share one alias name. Entries are
    // added in the order listed, which matters when two aliases fit the same name.
    for (const auto& [alias, target, kind] : aliases)
        context->EnsureAliases()[Alias(Name(Utf8ToUtf16(alias)), kind)] = QN(target);
    return context;
}

// How PHP reads `written` at a place with `context`.
QualifiedName ReadBack(const std::u16string& written, AliasKind kind, const NamingContext& context) {
    // Only the resolved name counts, so the return value is dropped. It is needed even when no
    // alias applies: `Sub\Foo` inside App has to read as `App\Sub\Foo`.
    QualifiedName resolved;
    QualifiedName::TryTranslateAlias(QualifiedName::Parse(written, false), kind, context.Aliases(),
                                     context.CurrentNamespace(), resolved);
    return resolved;
}

TEST(NameUtilsTest, SpecialNamesHoldTheWellKnownNames) {
    using S = NameUtils::SpecialNames;
    struct Row {
        const QualifiedName& name;
        const char* text;
        bool fullyQualified;
    };
    const Row rows[] = {
        {S::MainRoutine(), "{main}", false},
        {S::StdClass(), "stdClass", false},
        {S::Generator(), "Generator", false},
        {S::Collection(), "Collection", false},
        {S::ArrayAccess(), "ArrayAccess", false},
        {S::Attribute(), "Attribute", false},
        {S::SplObjectStorage(), "SplObjectStorage", false},
        {S::Iterator(), "Iterator", false},
        {S::IteratorAggregate(), "IteratorAggregate", false},
        {S::Traversable(), "Traversable", false},
        {S::Closure(), "Closure", false},
        {S::Exception(), "Exception", false},
        {S::Throwable(), "Throwable", false},
        {S::SimpleXMLElement(), "SimpleXMLElement", false},
        {S::ArrayObject(), "ArrayObject", false},
        {S::Stringable(), "Stringable", false},
        {S::WP_Error(), "WP_Error", false},
        {S::ClassAlias(), "class_alias", false},
        {S::IsA(), "is_a", false},
        {S::Extract(), "extract", false},
        {S::Define(), "define", false},
        {S::Defined(), "defined", false},
        {S::Constant(), "constant", false},
        {S::ArrayMap(), "array_map", false},
        {S::Compact(), "compact", false},
        {S::ArrayMultisort(), "array_multisort", false},
        {S::FunctionExists(), "function_exists", false},
        {S::JsonDecode(), "json_decode", false},
        {S::JsonValidate(), "json_validate", false},
        {S::PropertyExists(), "property_exists", false},
        {S::MethodExists(), "method_exists", false},
        {S::ClassExists(), "class_exists", false},
        {S::InterfaceExists(), "interface_exists", false},
        {S::TraitExists(), "trait_exists", false},
        {S::FfiCData(), "FFI\\CData", true},
        {S::IlluminateCollection(), "Illuminate\\Support\\Collection", true},
        {S::IlluminateMacroable(), "Illuminate\\Support\\Traits\\Macroable", true},
        {S::PhpUnitDataProvider(), "PHPUnit\\Framework\\Attributes\\DataProvider", true},
        {S::PestTestSuite(), "Pest\\TestSuite", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Utf16ToUtf8(row.name.ToString()), row.text);
        // The flag needs a check of its own because equality does not look at it: FfiCData is
        // fully qualified, the name parsed from `FFI\CData` is not, and the two must still compare
        // equal.
        EXPECT_EQ(row.name.IsFullyQualifiedName(), row.fullyQualified) << row.text;
        // The parts are real parts: a lookup by the parsed text finds the row.
        EXPECT_EQ(row.name, QN(row.text)) << row.text;
        // Equal names must hash alike, or a lookup by a parsed name would miss the ready-made one.
        // The hash of the last part must also be the one that ignores case, as names match without
        // regard to case.
        EXPECT_EQ(row.name.GetHashCode(), QN(row.text).GetHashCode()) << row.text;
        EXPECT_EQ(row.name.Name().GetHashCode(), Name::HashIgnoringCase(row.name.Name().View())) << row.text;
    }
    // Counts the segments, which a name holding its whole namespace as one piece of text would
    // fail: `PHPUnit\Framework\Attributes` has to be three parts.
    EXPECT_EQ(S::PestTestSuite().Namespaces().size(), 1u);
    EXPECT_EQ(S::PhpUnitDataProvider().Namespaces().size(), 3u);

    const std::pair<const Name&, const char*> methods[] = {
        {S::OffsetGet(), "offsetGet"},     {S::OffsetSet(), "offsetSet"}, {S::Current(), "current"},
        {S::GetIterator(), "getIterator"}, {S::ToString(), "__toString"}, {S::Bind(), "bind"},
    };
    for (const auto& [name, text] : methods) {
        EXPECT_EQ(Utf16ToUtf8(name.View()), text);
        EXPECT_EQ(name, Name(Utf8ToUtf16(text)));
    }
    // 39 qualified names and 6 method names. A row added to either table has to raise this number.
    EXPECT_EQ(std::size(rows) + std::size(methods), 45u);
    EXPECT_EQ(&S::Closure(), &S::Closure()); // built once
}

TEST(NameUtilsTest, ToShortStringWritesWhatReadsBack) {
    auto empty = Context("");
    auto app = Context("App");
    // The alias Foo hides the real top-level namespace Foo: `Foo\Other` written as it is would
    // read as `Something\Else\Other`, so it needs the leading backslash, while `Foo\Bar` can go
    // through Baz.
    auto aliased = Context("", {{"Baz", "Foo\\Bar", AliasKind::Type}, {"Foo", "Something\\Else", AliasKind::Type}});
    auto functions = Context("", {{"Foo", "Other\\foo", AliasKind::Function}});
    // `use Other\Foo;` inside namespace App: a short Foo would read as Other\Foo.
    auto shadowed = Context("App", {{"Foo", "Other\\Foo", AliasKind::Type}});
    // Against the context above, only the kind of the alias differs. A function alias does not
    // capture a class name, so `App\Foo` may be written Foo here but not there.
    auto shadowedFunction = Context("App", {{"Foo", "Other\\foo", AliasKind::Function}});
    // The alias is in lower case to show that capture ignores case: `Sub\Thing` would read as
    // `Lib\Sub\Thing`, so `App\Sub\Thing` has to stay long.
    auto nested = Context("App", {{"sub", "Lib\\Sub", AliasKind::Type}});

    struct Case {
        const NamingContext* context;
        const char* name; // a leading "\" makes it fully qualified
        AliasKind kind;
        const char* expected;
    };
    // An unaliased name outside the current namespace needs its backslash: `Other\Foo` in App
    // would otherwise read as `App\Other\Foo`. In a context without a namespace there is nothing
    // to prepend, so the backslash is dropped. A prefix is removed by whole segments and without
    // regard to case, as `app\Foo` shows.
    const Case cases[] = {
        {nullptr, "App\\Foo", AliasKind::Type, "App\\Foo"},
        {empty.get(), "\\App\\Foo", AliasKind::Type, "App\\Foo"},
        {empty.get(), "Foo", AliasKind::Type, "Foo"},
        {app.get(), "App\\Foo", AliasKind::Type, "Foo"},
        {app.get(), "App\\Sub\\Foo", AliasKind::Type, "Sub\\Foo"},
        {app.get(), "app\\Foo", AliasKind::Type, "Foo"},
        {app.get(), "Other\\Foo", AliasKind::Type, "\\Other\\Foo"},
        {app.get(), "\\Foo", AliasKind::Type, "\\Foo"},
        {app.get(), "App", AliasKind::Type, "\\App"},
        {app.get(), "self", AliasKind::Type, "self"},
        {app.get(), "Static", AliasKind::Type, "Static"},
        {app.get(), "int", AliasKind::Type, "int"},
        {app.get(), "class-string", AliasKind::Type, "class-string"},
        {app.get(), "Int", AliasKind::Type, "\\Int"}, // keywords are exact
        {aliased.get(), "Foo\\Bar\\Qux", AliasKind::Type, "Baz\\Qux"},
        {aliased.get(), "Foo\\Bar", AliasKind::Type, "Baz"},
        {aliased.get(), "Foo\\Other", AliasKind::Type, "\\Foo\\Other"},
        {aliased.get(), "Something\\Else\\X", AliasKind::Type, "Foo\\X"},
        {aliased.get(), "Lib\\X", AliasKind::Type, "Lib\\X"},
        {functions.get(), "Foo\\Bar", AliasKind::Type, "Foo\\Bar"},
        {functions.get(), "Other\\foo", AliasKind::Function, "Foo"},
        {shadowed.get(), "App\\Foo", AliasKind::Type, "\\App\\Foo"},
        {shadowed.get(), "App\\foo\\Bar", AliasKind::Type, "\\App\\foo\\Bar"},
        {shadowed.get(), "Other\\Foo", AliasKind::Type, "Foo"},
        {shadowed.get(), "App\\Foos", AliasKind::Type, "Foos"},
        {shadowedFunction.get(), "App\\Foo", AliasKind::Type, "Foo"},
        {nested.get(), "App\\Sub\\Thing", AliasKind::Type, "\\App\\Sub\\Thing"},
        {nested.get(), "Lib\\Sub\\Thing", AliasKind::Type, "sub\\Thing"},
    };
    for (const Case& c : cases) {
        QualifiedName name = QN(c.name);
        std::u16string written = NameUtils::ToShortString(name, c.kind, c.context);
        EXPECT_EQ(Utf16ToUtf8(written), c.expected) << c.name;
        // Reading back is skipped where it proves nothing or cannot work. Reserved names and
        // keyword types are written unchanged in any context, and plain alias translation would
        // turn `int` inside App into `App\int`. The hyphen check leaves out `class-string`.
        if (c.context && !NameUtils::IsEmpty(c.context) && !name.IsReservedClassName() &&
            written.find(u'-') == std::u16string::npos && written != u"int") {
            EXPECT_EQ(ReadBack(written, c.kind, *c.context), name) << c.name << " written " << Utf16ToUtf8(written);
        }
    }
}

// Functions and constants resolve as PHP resolves a call or a constant: the
// aliases of their own kind for an unqualified name, namespace aliases for the
// first segment of a qualified one, the global name as fallback.
TEST(NameUtilsTest, FunctionAndConstantNamesShortenByPhpsOwnRules) {
    // One alias of each kind, so that the cases can show which table a name goes through. The type
    // alias Util also serves as a namespace alias for the first segment of a function or constant
    // name.
    auto app = Context("App", {{"Util", "Lib\\Util", AliasKind::Type},
                               {"bar", "Other\\baz", AliasKind::Function},
                               {"E", "Other\\E_CONST", AliasKind::Constant}});
    auto global = Context("", {{"Lib", "Vendor\\Lib", AliasKind::Type}, {"f", "Vendor\\g", AliasKind::Function}});
    struct Case {
        const NamingContext* context;
        const char* name;
        AliasKind kind;
        const char* expected;
    };
    // The last segment of a function name is looked up only among function aliases. So `Lib\Util`
    // as a function cannot become Util, which would mean `App\Util`, but `Lib\Util\helper` can
    // become `Util\helper`, where Util is the namespace part. In the global context f is taken by
    // a function alias, so the function f needs a backslash and the constant f does not.
    const Case cases[] = {
        {app.get(), "strlen", AliasKind::Function, "strlen"}, // the global fallback
        {app.get(), "PHP_EOL", AliasKind::Constant, "PHP_EOL"},
        {app.get(), "App\\foo", AliasKind::Function, "foo"},
        {app.get(), "App\\Sub\\foo", AliasKind::Function, "Sub\\foo"},
        {app.get(), "Other\\baz", AliasKind::Function, "bar"}, // the alias first
        {app.get(), "Other\\E_CONST", AliasKind::Constant, "E"},
        {app.get(), "Lib\\Util\\helper", AliasKind::Function, "Util\\helper"}, // through the namespace alias
        {app.get(), "Lib\\Util", AliasKind::Function, "\\Lib\\Util"},
        {app.get(), "Lib\\Other\\helper", AliasKind::Function, "\\Lib\\Other\\helper"},
        {app.get(), "App\\bar", AliasKind::Function, "\\App\\bar"}, // `bar` is the alias
        {app.get(), "bar", AliasKind::Function, "\\bar"},
        {app.get(), "App\\Util\\x", AliasKind::Function, "\\App\\Util\\x"}, // `Util\x` is Lib\Util\x
        {app.get(), "App\\Util", AliasKind::Function, "Util"},              // a class alias names no function
        {app.get(), "App\\E", AliasKind::Constant, "\\App\\E"},
        {app.get(), "App\\E", AliasKind::Function, "E"}, // a constant alias names no function
        {global.get(), "Vendor\\Lib\\f", AliasKind::Function, "Lib\\f"},
        {global.get(), "Lib\\f", AliasKind::Function, "\\Lib\\f"},
        {global.get(), "Vendor\\g", AliasKind::Function, "f"},
        {global.get(), "f", AliasKind::Function, "\\f"},
        {global.get(), "f", AliasKind::Constant, "f"},
    };
    // There is no reading back here: strlen inside App reads first as `App\strlen` and reaches the
    // global function only through the fallback, which alias translation alone does not give.
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(NameUtils::ToShortString(QN(c.name), c.kind, c.context)), c.expected) << c.name;
}

TEST(NameUtilsTest, TryGetShortNameTellsWhyANameStaysLong) {
    auto shadowed = Context("App", {{"Foo", "Other\\Foo", AliasKind::Type}});
    auto app = Context("App");
    QualifiedName shortName;
    // Starts as true so that the first call, which must report false, has to write it.
    bool mustQualify = true;

    // Without a context the call returns false, yet still hands the name back unchanged in
    // shortName.
    EXPECT_FALSE(NameUtils::TryGetShortName(QN("App\\Foo"), nullptr, AliasKind::Type, shortName, mustQualify));
    EXPECT_EQ(Text(shortName), "App\\Foo");
    EXPECT_FALSE(mustQualify);

    // Captured by the alias after the namespace is removed.
    EXPECT_TRUE(NameUtils::TryGetShortName(QN("App\\Foo"), shadowed.get(), AliasKind::Type, shortName, mustQualify));
    // The call returns true although the name is not shorter. Removing App leaves Foo, which the
    // alias would read as `Other\Foo`, so the full name comes back and mustQualify tells the
    // caller to write a leading backslash.
    EXPECT_EQ(Text(shortName), "App\\Foo");
    EXPECT_TRUE(mustQualify);
    // Captured by the alias as written.
    EXPECT_TRUE(NameUtils::TryGetShortName(QN("Foo\\X"), shadowed.get(), AliasKind::Type, shortName, mustQualify));
    // As written, `Foo\X` would read as `Other\Foo\X`.
    EXPECT_TRUE(mustQualify);

    EXPECT_TRUE(NameUtils::TryGetShortName(QN("App\\A\\B"), app.get(), AliasKind::Type, shortName, mustQualify));
    EXPECT_EQ(Text(shortName), "A\\B");
    // What is left after the namespace is removed is relative, so it must not carry the fully
    // qualified flag.
    EXPECT_FALSE(shortName.IsFullyQualifiedName());
    EXPECT_FALSE(mustQualify);

    EXPECT_FALSE(NameUtils::TryGetShortName(QN("Lib\\A"), app.get(), AliasKind::Type, shortName, mustQualify));
    EXPECT_EQ(Text(shortName), "Lib\\A");
    // mustQualify speaks only of capture by an alias. A name from another namespace gives false
    // for both, though ToShortString still puts a backslash before such a name inside App.
    EXPECT_FALSE(mustQualify);

    // The entry form: target A\B under the alias X.
    const AliasTable::Entry entry{Alias(Name(u"X"), AliasKind::Type), QN("A\\B")};
    // The target is replaced by the alias and the remaining segments are kept: `A\B\C\D` without
    // `A\B` leaves `C\D`, put after X. An exact match leaves the alias alone, and case is ignored.
    EXPECT_TRUE(NameUtils::TryGetShortName(QN("A\\B\\C\\D"), entry, shortName));
    EXPECT_EQ(Text(shortName), "X\\C\\D");
    EXPECT_TRUE(NameUtils::TryGetShortName(QN("a\\b"), entry, shortName));
    EXPECT_EQ(Text(shortName), "X");
    EXPECT_TRUE(shortName.IsSimpleName());
    // `BC` only begins with `B` and whole segments are compared, so nothing matches. shortName
    // still held X from the call before and has to come back empty.
    EXPECT_FALSE(NameUtils::TryGetShortName(QN("A\\BC\\D"), entry, shortName));
    EXPECT_EQ(Text(shortName), "");
}

TEST(NameUtilsTest, TheFirstDeclaredOfTwoFittingAliasesWins) {
    for (bool reversed : {false, true}) {
        // Both write X\Thing: "A" as the alias of the class itself, "B" too.
        std::vector<std::tuple<std::string, std::string, AliasKind>> same = {{"A", "X\\Thing", AliasKind::Type},
                                                                             {"B", "X\\Thing", AliasKind::Type}};
        // One for the class, one for its namespace.
        std::vector<std::tuple<std::string, std::string, AliasKind>> mixed = {{"T", "X\\Thing", AliasKind::Type},
                                                                              {"N", "X", AliasKind::Type}};
        // Swapping the entries changes the order of declaration and nothing else, so a different
        // result can only come from that order.
        if (reversed) {
            std::swap(same[0], same[1]);
            std::swap(mixed[0], mixed[1]);
        }
        auto first = Context("App", same);
        auto second = Context("App", mixed);
        EXPECT_EQ(Utf16ToUtf8(NameUtils::ToShortString(QN("X\\Thing"), AliasKind::Type, first.get())),
                  reversed ? "B" : "A");
        // Order decides even against a shorter result: with the namespace alias N declared first,
        // the class is written `N\Thing` although T alone would do.
        EXPECT_EQ(Utf16ToUtf8(NameUtils::ToShortString(QN("X\\Thing"), AliasKind::Type, second.get())),
                  reversed ? "N\\Thing" : "T");
        // The rule rests on the alias table being walked in the order of insertion; a sorted table
        // would give A before B in both runs.
        std::vector<std::string> order;
        for (const auto& [alias, target] : *first->Aliases())
            order.push_back(Utf16ToUtf8(alias.Name.View()));
        EXPECT_EQ(order, (reversed ? std::vector<std::string>{"B", "A"} : std::vector<std::string>{"A", "B"}));
    }
}

TEST(NameUtilsTest, StartsWithEqualsAndAppend) {
    // A prefix in namespace form, with an empty last part. The prefixes made by QN further down
    // keep their last segment as the simple name, and StartsWith has to handle both forms.
    QualifiedName ns(Name::EmptyBaseName(), std::vector<Name>{Name(u"App"), Name(u"Models")}, true);
    EXPECT_TRUE(NameUtils::StartsWith(QN("App\\Models\\User"), ns));
    EXPECT_TRUE(NameUtils::StartsWith(QN("app\\MODELS\\User"), ns));
    EXPECT_TRUE(NameUtils::StartsWith(QN("App\\Models\\Sub\\User"), ns));
    EXPECT_FALSE(NameUtils::StartsWith(QN("App\\User"), ns));          // fewer parts
    EXPECT_FALSE(NameUtils::StartsWith(QN("App\\Modelsx\\User"), ns)); // whole segments
    EXPECT_FALSE(NameUtils::StartsWith(QualifiedName(), QN("A")));     // no parts array
    EXPECT_TRUE(NameUtils::StartsWith(QN("A\\B\\C"), QN("A\\B")));     // a class prefix uses its simple name
    EXPECT_FALSE(NameUtils::StartsWith(QN("A\\C\\B"), QN("A\\B")));
    // A name counts as its own prefix.
    EXPECT_TRUE(NameUtils::StartsWith(QN("A\\B"), QN("A\\B")));

    EXPECT_TRUE(NameUtils::StartsWith(QN("Foo\\Bar"), Name(u"foo")));
    EXPECT_TRUE(NameUtils::StartsWith(QN("Foo"), Name(u"FOO")));
    // A single Name is compared with the first segment only, so Foo in second place does not
    // count.
    EXPECT_FALSE(NameUtils::StartsWith(QN("Bar\\Foo"), Name(u"Foo")));

    EXPECT_TRUE(NameUtils::Equals(Name(), u""));
    EXPECT_FALSE(NameUtils::Equals(Name(), u"x"));
    EXPECT_FALSE(NameUtils::Equals(Name(u"x"), u""));
    EXPECT_TRUE(NameUtils::Equals(Name(u"Stra\u00dfe"), u"STRA\u00dfE"));
    EXPECT_TRUE(NameUtils::Equals(Name(u"\u00e9t\u00e9"), u"\u00c9T\u00c9"));

    std::u16string builder = u"x:";
    // The text is added after what the builder already holds, and the same builder is returned for
    // chaining. The leading backslash of a fully qualified name is not written.
    std::u16string& same = NameUtils::AppendQualifiedName(builder, QN("\\A\\B\\C"));
    EXPECT_EQ(&same, &builder);
    EXPECT_EQ(Utf16ToUtf8(builder), "x:A\\B\\C");
}

TEST(NameUtilsTest, MakeQualifiedNameSpecTakesTheClassOfATypeText) {
    auto context = Context("App", {{"Collection", "Illuminate\\Support\\Collection", AliasKind::Type}});
    auto empty = Context("");
    struct Case {
        const NamingContext* context;
        const char16_t* text;
        const char* name;
        const char16_t* nameSpec;
    };
    // The class is the first name in the text after any opening brackets, so `((Foo|Bar)[])` gives
    // Foo, resolved to `App\Foo`. The written text is kept only when it says more than the name:
    // `Collection<int, Foo>` is kept, plain Foo and the padded Collection leave it empty. Keywords
    // match here in any case, as Array and NULL show, but only as whole words, so `arrays` is a
    // class in App.
    const Case cases[] = {
        {context.get(), u"", "", u""},
        {context.get(), u"Foo", "\\App\\Foo", u""},
        {context.get(), u" Collection ", "\\Illuminate\\Support\\Collection", u""},
        {context.get(), u"Collection<int, Foo>", "\\Illuminate\\Support\\Collection", u"Collection<int, Foo>"},
        {context.get(), u"((Foo|Bar)[])", "\\App\\Foo", u"((Foo|Bar)[])"},
        {context.get(), u"\\Lib\\X<T>", "\\Lib\\X", u"\\Lib\\X<T>"},
        {context.get(), u"\u00c4rger_1<T>", "\\App\\\u00c4rger_1", u"\u00c4rger_1<T>"},
        {context.get(), u"parent<T>", "parent", u"parent<T>"},
        {context.get(), u"static", "static", u""},
        // No namespace or alias ever applies to a keyword type.
        {context.get(), u"array<int>", "array", u"array<int>"},
        {context.get(), u"Array<int>", "Array", u"Array<int>"},
        {context.get(), u"non-empty-list<Foo>", "non-empty-list", u"non-empty-list<Foo>"},
        {context.get(), u"iterable", "iterable", u""},
        {context.get(), u"NULL", "NULL", u""},
        {context.get(), u"callable(int): void", "callable", u"callable(int): void"},
        {context.get(), u"arrays<int>", "\\App\\arrays", u"arrays<int>"},
        {empty.get(), u"Foo<int>", "Foo", u"Foo<int>"},
        {nullptr, u"Foo", "Foo", u""},
    };
    for (const Case& c : cases) {
        auto nameSpec = NameUtils::MakeQualifiedNameSpec(c.text, c.context);
        EXPECT_EQ(Text(nameSpec.QualifiedName()), Utf16ToUtf8(Utf8ToUtf16(c.name))) << Utf16ToUtf8(c.text);
        EXPECT_EQ(nameSpec.Written().Text(), std::u16string_view(c.nameSpec)) << Utf16ToUtf8(c.text);
    }
    EXPECT_FALSE(NameUtils::MakeQualifiedNameSpec(u"", context.get()).HasValue());
}

TEST(NameUtilsTest, IsEmptyNamingContext) {
    NamingContext plain;
    EXPECT_TRUE(NameUtils::IsEmpty(nullptr));
    EXPECT_TRUE(NameUtils::IsEmpty(&plain));
    plain.EnsureAliases();
    EXPECT_TRUE(NameUtils::IsEmpty(&plain)); // a table without entries
    EXPECT_FALSE(NameUtils::IsEmpty(Context("A").get()));
    // An alias of any kind makes a context count as filled, even with no namespace.
    EXPECT_FALSE(NameUtils::IsEmpty(Context("", {{"X", "Y", AliasKind::Constant}}).get()));
}

// Parse also returns the summary through its last argument; the caller here wants only the tags.
std::unique_ptr<doc::DocTagList> ParseDoc(const std::u16string& text) {
    quorvale::text::SharedString summary;
    return doc::DocParser::Parse(text, 0, nullptr, summary);
}

TEST(NameUtilsTest, TryResolveVarNameReadsTheTagOrAGlobalsKey) {
    VariableName name;
    EXPECT_FALSE(NameUtils::TryResolveVarName(nullptr, name));

    std::u16string comment = u"/** @var int $count the count */";
    auto tags = ParseDoc(comment);
    ASSERT_NE(tags->First(), nullptr);
    // If the tag were of another type the cast would give null, for which TryResolveVarName
    // returns false, so the test would fail without a crash.
    EXPECT_TRUE(NameUtils::TryResolveVarName(dynamic_cast<const doc::TypeVarDescTag*>(tags->First()), name));
    EXPECT_EQ(Utf16ToUtf8(name.View()), "count");

    struct Case {
        const char16_t* description;
        const char* expected; // null: false
    };
    // The key must be closed by the same quote that opened it and must not be empty. Blanks
    // between bracket and quote are skipped, blanks within the quotes belong to the key, and text
    // after the closing bracket is ignored. GLOBALS is matched with its exact case.
    const Case cases[] = {
        {u"$GLOBALS['key'] the key", "key"}, {u"$GLOBALS[\"key\"]", "key"},
        {u"$GLOBALS[ 'key' ]", "key"},       {u"$GLOBALS['a b']", "a b"},
        {u"$GLOBALS[key]", nullptr},         {u"$GLOBALS['']", nullptr},
        {u"$GLOBALS['x\"]", nullptr},        {u"$GLOBALS[]x]", nullptr},
        {u"$GLOBALS['key'", nullptr},        {u"$GLOBALS[", nullptr},
        {u"$globals['key']", nullptr},       {u"", nullptr},
    };
    for (const Case& c : cases) {
        doc::VarTag tag;
        tag.SetText(quorvale::text::SharedString::Make(c.description));
        bool found = NameUtils::TryResolveVarName(&tag, name);
        EXPECT_EQ(found, c.expected != nullptr) << Utf16ToUtf8(c.description);
        // `name` lives across the rows, so a rejected text must also clear it: `$GLOBALS[key]`
        // comes right after a row that left `a b` in it.
        EXPECT_EQ(Utf16ToUtf8(name.View()), c.expected ? c.expected : "") << Utf16ToUtf8(c.description);
    }
}

// Lists the elements of a tree with each parent before its children, an order that the expected
// lists below depend on. The pointers are not owned and stay valid only while the tree does.
struct Collector final : TreeVisitor {
    std::vector<ast::LangElement*> all;
    void VisitElement(ast::LangElement* element) override {
        if (!element)
            return;
        all.push_back(element);
        TreeVisitor::VisitElement(element);
    }
    // Selects by dynamic_cast, so elements of types derived from T are included, in visiting
    // order.
    template <class T>
    std::vector<const T*> Of() const {
        std::vector<const T*> result;
        for (auto* e : all)
            if (auto* typed = dynamic_cast<const T*>(e))
                result.push_back(typed);
        return result;
    }
};

// Keeps the unit together with the pointers into its tree, because the nodes would dangle once the
// unit is gone.
struct Parsed {
    std::unique_ptr<CodeSourceUnit> unit;
    Collector nodes;
};

std::unique_ptr<Parsed> Parse(std::u16string code) {
    auto parsed = std::make_unique<Parsed>();
    parsed->unit = CodeSourceUnit::ParseCode(std::move(code), u"test.php");
    EXPECT_NE(parsed->unit->Ast(), nullptr);
    parsed->nodes.VisitElement(parsed->unit->Ast());
    return parsed;
}

TEST(NameUtilsTest, GlobalsItemsAndDirectVariables) {
    auto parsed = Parse(u"<?php $GLOBALS['a']; $GLOBALS[\"b\"]; $GLOBALS[$k]; $o->GLOBALS['c']; $globals['d'];"
                        u" $GLOBALS['e']['f']; $GLOBALS[1];");
    std::vector<std::string> found;
    // Each item is noted as G or - for whether it indexes $GLOBALS, followed by the key or a
    // question mark. `$GLOBALS[$k]` and `$GLOBALS[1]` give `G:?`: they do index $GLOBALS, but have
    // no string key to name a variable.
    for (const ast::ItemUse* item : parsed->nodes.Of<ast::ItemUse>()) {
        // Filled with a wrong value first, so that a call returning false is seen to clear it.
        VariableName name(u"stale");
        bool global = NameUtils::IsGlobalVar(item);
        bool named = NameUtils::TryGetGlobalVarName(item, name);
        // A name may be found only for an item that indexes $GLOBALS, never the other way round.
        EXPECT_TRUE(global || !named);
        found.push_back((global ? "G:" : "-:") + (named ? Utf16ToUtf8(name.View()) : "") + (named ? "" : "?"));
        if (!named) {
            EXPECT_EQ(name.View(), u"");
        }
    }
    // The outer item of $GLOBALS['e']['f'] indexes an item, not $GLOBALS.
    EXPECT_EQ(found, (std::vector<std::string>{"G:a", "G:b", "G:?", "-:?", "-:?", "-:?", "G:e", "G:?"}));

    auto vars = parsed->nodes.Of<ast::DirectVarUse>();
    ASSERT_FALSE(vars.empty());
    // The first direct variable is the $GLOBALS of the first statement. The comparison keeps case,
    // as PHP variable names do.
    EXPECT_TRUE(NameUtils::IsDirectVarUse(vars[0], u"GLOBALS"));
    EXPECT_FALSE(NameUtils::IsDirectVarUse(vars[0], u"globals"));
    EXPECT_FALSE(NameUtils::IsDirectVarUse(nullptr, u"GLOBALS"));
    EXPECT_FALSE(NameUtils::IsGlobalVar(nullptr));
}

TEST(NameUtilsTest, NamingContextOfAnElement) {
    auto namespaced = Parse(u"<?php namespace A\\B; use X\\Y; class C { function f() { $v; } }");
    auto types = namespaced->nodes.Of<ast::NamedTypeDecl>();
    ASSERT_EQ(types.size(), 1u);
    const NamingContext& ofType = NameUtils::GetNamingContext(types[0]);
    ASSERT_TRUE(ofType.CurrentNamespace());
    EXPECT_EQ(Utf16ToUtf8(ofType.CurrentNamespace()->NamespacePhpName()), "A\\B");
    ASSERT_NE(ofType.Aliases(), nullptr);
    EXPECT_TRUE(ofType.Aliases()->contains(Alias(Name(u"Y"), AliasKind::Type)));
    auto vars = namespaced->nodes.Of<ast::DirectVarUse>();
    ASSERT_EQ(vars.size(), 1u);
    // Compared by address: the variable deep inside the method must get the very context of its
    // class, not an equal copy.
    EXPECT_EQ(&NameUtils::GetNamingContext(vars[0]), &ofType);

    auto namespaces = namespaced->nodes.Of<ast::NamespaceDecl>();
    ASSERT_EQ(namespaces.size(), 1u);
    EXPECT_EQ(Text(NameUtils::MakeQualifiedName(Name(u"C"), namespaces[0])), "A\\B\\C");
    // Without a namespace declaration the name stays simple, and the unnamed `namespace { }`
    // further down has to give the same.
    EXPECT_EQ(Text(NameUtils::MakeQualifiedName(Name(u"C"), nullptr)), "C");

    // Outside any namespace the file's own context holds the aliases.
    auto global = Parse(u"<?php use X\\Y; class C {}");
    auto globalTypes = global->nodes.Of<ast::NamedTypeDecl>();
    ASSERT_EQ(globalTypes.size(), 1u);
    const NamingContext& ofFile = NameUtils::GetNamingContext(globalTypes[0]);
    // The context is the unit's own object, and the root of the tree leads to it as well.
    EXPECT_EQ(&ofFile, &global->unit->Naming());
    EXPECT_EQ(&NameUtils::GetNamingContext(global->unit->Ast()), &ofFile);

    auto anonymous = Parse(u"<?php namespace { class C {} }");
    auto anonymousNamespaces = anonymous->nodes.Of<ast::NamespaceDecl>();
    ASSERT_EQ(anonymousNamespaces.size(), 1u);
    EXPECT_TRUE(NameUtils::MakeQualifiedName(Name(u"C"), anonymousNamespaces[0]).IsSimpleName());

    // A null element gives an empty context, whereas a null type declaration throws below. The
    // casts are needed to choose the overload, since a bare nullptr would not say which is meant.
    EXPECT_TRUE(NameUtils::IsEmpty(&NameUtils::GetNamingContext(static_cast<const ast::LangElement*>(nullptr))));
    EXPECT_TRUE(NameUtils::IsEmpty(&NameUtils::GetNamingContext(nullptr, nullptr)));
    EXPECT_THROW(NameUtils::GetNamingContext(static_cast<const ast::TypeDecl*>(nullptr)),
                 quorvale::ArgumentNullException);
}

// A declaration node with a name and, when given, the syntax element behind it.
using QName = quorvale::php::syntax::QualifiedName;
class FakeNode final : public quorvale::php::nodes::INodeWithQualifiedName,
                       public quorvale::php::nodes::INodeWithElement {
public:
    FakeNode(QName name, const ast::LangElement* element) : name_(std::move(name)), element_(element) {}
    quorvale::text::SharedString Name() const override { return name_.Name().Value(); }
    quorvale::text::SharedString Summary() const override { return {}; }
    quorvale::php::nodes::NodeKind Kind() const override { return quorvale::php::nodes::NodeKind::Unknown; }
    // The return type is spelt QName because inside this class the method QualifiedName hides the
    // type of that name.
    const QName& QualifiedName() const override { return name_; }
    const ast::LangElement* Element() const override { return element_; }
    // Without an element the node does not offer the interface at all, so a caller sees a
    // declaration that has a name but no syntax.
    const quorvale::php::nodes::INodeWithElement* AsNodeWithElement() const override {
        return element_ ? this : nullptr;
    }

private:
    QName name_;
    // Not owned; the parsed tree has to outlive the node.
    const ast::LangElement* element_;
};

TEST(NameUtilsTest, CreateNamingContextOfADeclarationNode) {
    auto parsed = Parse(u"<?php namespace A; use X\\Y; class C { const K = 1; }");
    auto types = parsed->nodes.Of<ast::NamedTypeDecl>();
    ASSERT_EQ(types.size(), 1u);

    FakeNode ofType(QN("\\A\\C"), types[0]);
    auto context = NameUtils::CreateNamingContext(&ofType);
    EXPECT_EQ(context.get(), &NameUtils::GetNamingContext(types[0])); // the tree's own, aliases and all

    FakeNode library(QN("\\Lib\\Sub\\Thing"), nullptr);
    // With no element the context is made from the name alone: `\Lib\Sub\Thing` loses its last
    // segment and leaves the namespace `Lib\Sub`, in the form with an empty last part. A name says
    // nothing about aliases, so there is no alias table.
    auto made = NameUtils::CreateNamingContext(&library);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->CurrentNamespace());
    EXPECT_EQ(Utf16ToUtf8(made->CurrentNamespace()->NamespacePhpName()), "Lib\\Sub");
    EXPECT_TRUE(made->CurrentNamespace()->Name().View().empty());
    EXPECT_TRUE(made->CurrentNamespace()->IsFullyQualifiedName());
    EXPECT_EQ(made->Aliases(), nullptr);

    // An element that is no type declaration falls back to the name.
    FakeNode global(QN("\\strlen"), parsed->unit->Ast());
    // `\strlen` has no namespace to build a context from, so the result is null and not an empty
    // context. Callers have to expect null for a global name as well as for a null node.
    EXPECT_EQ(NameUtils::CreateNamingContext(&global), nullptr);
    EXPECT_EQ(NameUtils::CreateNamingContext(nullptr), nullptr);
}

} // namespace
