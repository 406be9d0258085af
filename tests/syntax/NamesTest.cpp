/*
 * Pins down how PHP names compare, hash, parse, print and resolve through namespaces and aliases.
 * Most tests walk a table of inputs with expected results, and single checks cover the edges.
 * Names parsed from text feed the later steps: equality and hashing, predicates, then translation
 * with a NamingContext and its AliasTable. The tests share two small text helpers and no mutable
 * state, so they can run in any order.
 */
#include "syntax/Alias.h"
#include "syntax/AliasTable.h"
#include "syntax/NameRef.h"
#include "syntax/NamingContext.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/QualifiedName.h"
#include "syntax/QualifiedNameRef.h"
#include "syntax/TranslatedQualifiedName.h"
#include "syntax/VariableName.h"
#include "syntax/VariableNameRef.h"
#include "text/Exceptions.h"
#include "text/StringInterns.h"
#include "text/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvale::php::syntax;
using quorvale::ArgumentNullException;
using quorvale::text::SharedString;

namespace {

// Narrows code units one by one without encoding them; the result serves as a label in failure
// messages.
std::string Utf8(std::u16string_view text) {
    return std::string(text.begin(), text.end()); // the tests use ASCII only
}

// Copies the segments to plain strings so that comparisons are exact in case. Comparing Name
// values instead would accept "foo" where "Foo" is expected.
std::vector<std::u16string> Parts(const QualifiedName& name) {
    std::vector<std::u16string> result;
    for (const Name& part : name.Namespaces())
        result.emplace_back(part.View());
    return result;
}

TEST(NamesTest, NameComparesIgnoringCase) {
    EXPECT_EQ(Name(u"Foo"), Name(u"fOO"));
    // Names that compare equal must hash alike, or a hashed lookup would miss a name written in
    // another case.
    EXPECT_EQ(Name(u"Foo").GetHashCode(), Name(u"FOO").GetHashCode());
    EXPECT_FALSE(Name(u"Foo") == Name(u"Fo"));
    EXPECT_TRUE(Name(u"Foo") == std::u16string_view(u"FOO"));
    // Simple upper-case mapping beyond ASCII, one code unit at a time.
    EXPECT_EQ(Name(u"\u00e9t\u00e9"), Name(u"\u00c9T\u00c9"));
    EXPECT_EQ(Name(u"\u00e9").GetHashCode(), Name(u"\u00c9").GetHashCode());
    EXPECT_FALSE(Name(u"stra\u00dfe") == Name(u"STRASSE")); // no full (one-to-many) folding

    // Only the zero value has no text; it equals only another zero value.
    EXPECT_EQ(Name(), Name());
    // The empty base name does have text, of length zero, so it differs from a default-constructed
    // Name, which has none.
    EXPECT_FALSE(Name() == Name::EmptyBaseName());
    // A null string is refused at construction, which keeps the text-less state reserved for the
    // default constructor.
    EXPECT_THROW(Name{SharedString()}, ArgumentNullException);

    EXPECT_TRUE(Name(u"__CONSTRUCT").IsConstructName());
    EXPECT_TRUE(Name(u"__callstatic").IsCallStaticName());
    EXPECT_TRUE(Name(u"SELF").IsReservedClassName());
    // The whole name must match; starting with "self" is not enough.
    EXPECT_FALSE(Name(u"selfish").IsReservedClassName());
    EXPECT_TRUE(Name(u"class@anonymous\0/file.php:3$0").IsGenerated());
    EXPECT_FALSE(Name(u"Class@anonymous").IsGenerated());

    // Find ignores case but hands back the stored name in its own spelling: "__ToString" finds
    // "__tostring". The ASSERT stops the test before a null result could be dereferenced.
    const Name* stored = Name::SpecialMethodNames::Find(Name(u"__ToString"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->View(), u"__tostring");
    EXPECT_EQ(Name::SpecialMethodNames::Find(Name(u"__construct"))->View(), u"__construct");
    // An unknown name gives null, even with the leading underscores of a special one.
    EXPECT_EQ(Name::SpecialMethodNames::Find(Name(u"__foo")), nullptr);
}

TEST(NamesTest, HashFoldsEveryCodeUnitByItsSimpleUpperCase) {
    // The hash has a shortcut for ASCII; every code unit must hash exactly as
    // the FNV-1a of its simple upper-case form, ASCII or not, alone and after
    // other text.
    auto reference = [](std::u16string_view text) {
        uint32_t hash = 2166136261u;
        for (char16_t c : text)
            hash = (hash ^ quorvale::text::ToUpperSimple(c)) * 16777619u;
        // The sum is built in unsigned arithmetic, where overflow wraps, and turned into a signed
        // value at the end to match the type of HashIgnoringCase.
        return static_cast<int32_t>(hash);
    };
    // The counter is wider than a code unit on purpose: a char16_t would wrap from 0xFFFF to 0 and
    // the loop would not end. Surrogates are included, since units are hashed singly.
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t unit = static_cast<char16_t>(c);
        // The prefix has one lower-case and one upper-case ASCII letter, so the tested unit is
        // mixed into a hash that has already folded a letter.
        const std::u16string text{u'x', u'Y', unit};
        // ASSERT stops at the first wrong unit instead of reporting up to 65536 failures.
        ASSERT_EQ(Name::HashIgnoringCase(text), reference(text)) << "U+" << std::hex << c;
    }
}

TEST(NamesTest, VariableNamesAreCaseSensitive) {
    // Unlike Name, a variable name must match in case, so "This" is not the this variable.
    EXPECT_FALSE(VariableName(u"This") == VariableName::ThisVariableName());
    EXPECT_TRUE(VariableName(u"this") == VariableName::ThisVariableName());
    EXPECT_TRUE(VariableName(u"x") == std::u16string_view(u"x"));
    struct Case {
        std::u16string_view text;
        bool autoGlobal;
    };
    // The false rows are near misses: wrong case ("_get", "globals"), one character too many
    // ("GLOBALS1"), a mere prefix ("HTTP_RAW", "_") and the empty name.
    const Case cases[] = {
        {u"_GET", true},      {u"_get", false}, {u"GLOBALS", true},  {u"GLOBALS1", false},
        {u"globals", false},  {u"_ENV", true},  {u"_SESSION", true}, {u"HTTP_RAW_POST_DATA", true},
        {u"HTTP_RAW", false}, {u"_", false},    {u"", false},        {u"argv", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariableName::IsAutoGlobalVariableName(c.text), c.autoGlobal) << Utf8(c.text);

    VariableNameRef ref(Span(10, 0), VariableName(u"x"));
    // The length passed in is 0, yet Span() reports 2: it is worked out from the name, one unit
    // for x and one more for the dollar sign before it.
    EXPECT_EQ(ref.Span(), Span(10, 2));
    // With an empty name there is nothing to measure, so the span is invalid even though a start
    // of 10 was given.
    EXPECT_EQ(VariableNameRef(Span(10, 0), VariableName(u"")).Span(), Span::Invalid());
    EXPECT_EQ(VariableNameRef().Span(), Span::Invalid());
    EXPECT_TRUE(ref == std::u16string_view(u"x"));
    EXPECT_FALSE(ref == VariableName(u"X"));
}

TEST(NamesTest, Parse) {
    // fullyQualifiedIn is the flag handed to Parse; fullyQualified is the flag expected on the
    // result. They can differ both ways, because a leading backslash turns the flag on and blank
    // text turns it off.
    struct Case {
        std::u16string_view text;
        bool fullyQualifiedIn;
        std::vector<std::u16string> parts;
        std::u16string_view baseName;
        bool fullyQualified;
        std::u16string_view printed;
    };
    const Case cases[] = {
        {u"\\Foo\\Bar", false, {u"Foo"}, u"Bar", true, u"Foo\\Bar"},
        {u"  Foo\\Bar  ", false, {u"Foo"}, u"Bar", false, u"Foo\\Bar"},
        {u"   ", true, {}, u"", false, u""},
        {u"", true, {}, u"", false, u""},
        {u"A\\\\B", false, {u"A"}, u"B", false, u"A\\B"},
        {u"A\\B\\", false, {u"A", u"B"}, u"", false, u"A\\B\\"},
        {u"\\", false, {}, u"", true, u""},
        {u"Foo", true, {}, u"Foo", true, u"Foo"},
        {u"\t\\A\\B\\C\n", false, {u"A", u"B"}, u"C", true, u"A\\B\\C"},
        {u"A::B", false, {}, u"A::B", false, u"A::B"},
    };
    for (const auto& c : cases) {
        QualifiedName name = QualifiedName::Parse(c.text, c.fullyQualifiedIn);
        SCOPED_TRACE(Utf8(c.text));
        EXPECT_EQ(Parts(name), c.parts);
        EXPECT_EQ(name.Name().View(), c.baseName);
        EXPECT_EQ(name.IsFullyQualifiedName(), c.fullyQualified);
        EXPECT_EQ(name.ToString(), c.printed);
        // Even where the base name is empty it must hold real, zero-length text, not the null
        // string of a default Name.
        EXPECT_FALSE(name.Name().Value().IsNull());
    }
    // Segments that are common literals share the literal's text.
    QualifiedName parsed = QualifiedName::Parse(u"array\\int", false);
    // This tests identity, not equal content: the segment must point at the interned string
    // itself, so a fresh copy of "array" would fail.
    EXPECT_TRUE(parsed.Namespaces()[0].Value().IsSameInstance(StringInterns::TryIntern(u"array")));
    EXPECT_TRUE(parsed.Name().Value().IsSameInstance(StringInterns::TryIntern(u"int")));
}

TEST(NamesTest, QualifiedNameEqualityHashAndText) {
    QualifiedName a = QualifiedName::Parse(u"Foo\\Bar", false);
    QualifiedName b = QualifiedName::Parse(u"\\foo\\BAR", false);
    EXPECT_EQ(a, b); // the flag is not compared
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // Differing segment counts and a differing order both make names unequal, even when the base
    // names or the set of segments agree.
    EXPECT_FALSE(a == QualifiedName::Parse(u"Foo\\Bar\\Baz", false));
    EXPECT_FALSE(a == QualifiedName::Parse(u"Bar", false));
    EXPECT_FALSE(QualifiedName::Parse(u"A\\B", false) == QualifiedName::Parse(u"B\\A", false));

    Name member(u"m");
    // The flag picks the separator before the member: true gives ->, false gives ::. Without a
    // member the flag has no effect and the plain name is printed.
    EXPECT_EQ(a.ToString(&member, true), u"Foo\\Bar->m");
    EXPECT_EQ(a.ToString(&member, false), u"Foo\\Bar::m");
    EXPECT_EQ(a.ToString(nullptr, true), u"Foo\\Bar");
    // The base name is left out: A\B\C gives A\B, and a name without a namespace gives empty text.
    EXPECT_EQ(QualifiedName::Parse(u"A\\B\\C", false).NamespacePhpName(), u"A\\B");
    EXPECT_EQ(QualifiedName::Parse(u"C", false).NamespacePhpName(), u"");

    std::u16string_view texts[] = {u"A", u"B", u"C"};
    // The second argument says whether the last segment is the base name; the third is the fully
    // qualified flag. So the same three texts give A\B plus base C here, and below a namespace of
    // three segments with an empty base.
    QualifiedName withBase(texts, true, false);
    QualifiedName namespaceOnly(texts, false, true);
    EXPECT_EQ(withBase.ToString(), u"A\\B\\C");
    EXPECT_EQ(Parts(namespaceOnly), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_EQ(namespaceOnly.Name().View(), u"");
    // The flag shares storage with the base name's padding: setting or
    // replacing the base name must leave it as it was.
    EXPECT_FALSE(withBase.IsFullyQualifiedName());
    EXPECT_TRUE(namespaceOnly.IsFullyQualifiedName());
    // The target starts with the flag off, is copied from a name with it on, then moved from one
    // with it off. Both assignments must therefore change the flag, and a stale one would show.
    QualifiedName assigned = QualifiedName::Parse(u"Other", false);
    assigned = namespaceOnly;
    EXPECT_TRUE(assigned.IsFullyQualifiedName());
    assigned = std::move(withBase);
    EXPECT_FALSE(assigned.IsFullyQualifiedName());
    EXPECT_EQ(assigned.ToString(), u"A\\B\\C");

    // A default NameArray is refused, which is not the same as a name with no namespace segments:
    // that one is valid, as the parse of "C" shows.
    EXPECT_THROW(QualifiedName(Name(u"x"), QualifiedName::NameArray(), false), ArgumentNullException);
    // WithFullyQualified returns a changed name and leaves the original's flag alone.
    QualifiedName fq = a.WithFullyQualified(true);
    EXPECT_TRUE(fq.IsFullyQualifiedName());
    EXPECT_FALSE(a.IsFullyQualifiedName());
    EXPECT_EQ(fq.NamespacesArray(), a.NamespacesArray()); // parts are shared, not copied

    EXPECT_TRUE(QualifiedNameRef::Invalid().Span() == Span::Invalid());
    EXPECT_FALSE(QualifiedNameRef::Invalid().HasValue());
    // A namespace with an empty base name still counts as a value; what lacks one is the invalid
    // reference.
    EXPECT_TRUE(QualifiedNameRef(Span(0, 2), QualifiedName::Parse(u"A\\", false)).HasValue());
    EXPECT_FALSE(NameRef::Invalid().HasValue());
    EXPECT_TRUE(NameRef(Span(1, 1), u"x").HasValue());

    // Built from a name and a span alone, the untranslated name equals the translated one and no
    // fallback is set.
    TranslatedQualifiedName translated(a, Span(3, 7));
    EXPECT_EQ(translated.Name().Span(), Span(3, 7));
    EXPECT_EQ(translated.UntranslatedName(), a);
    EXPECT_FALSE(translated.FallbackName().has_value());
}

TEST(NamesTest, Predicates) {
    struct Case {
        std::u16string_view text;
        bool primitive;
        bool reserved;
    };
    // Both predicates ignore case and need a name without a namespace, so A\int and A\static fail.
    // A leading backslash does no harm: \Self is still reserved. The spellings "integer" and
    // "double" are not primitive names, nor are null and false.
    const Case cases[] = {
        {u"INT", true, false},    {u"integer", false, false}, {u"A\\int", false, false},    {u"never", true, false},
        {u"null", false, false},  {u"false", false, false},   {u"Iterable", true, false},   {u"double", false, false},
        {u"parent", false, true}, {u"\\Self", false, true},   {u"A\\static", false, false},
    };
    for (const auto& c : cases) {
        QualifiedName name = QualifiedName::Parse(c.text, false);
        EXPECT_EQ(name.IsPrimitiveTypeName(), c.primitive) << Utf8(c.text);
        EXPECT_EQ(name.IsReservedClassName(), c.reserved) << Utf8(c.text);
    }
    // The attribute is recognised with or without its Attribute suffix and in any case, but not
    // inside a namespace.
    EXPECT_TRUE(QualifiedName::Parse(u"ExportAttribute", false).IsExportAttributeName());
    EXPECT_TRUE(QualifiedName::Parse(u"export", false).IsExportAttributeName());
    EXPECT_FALSE(QualifiedName::Parse(u"X\\Export", false).IsExportAttributeName());
    EXPECT_TRUE(QualifiedName::Parse(u"__AUTOLOAD", false).IsAutoloadName());
    EXPECT_EQ(QualifiedName::Int64().ToString(), u"int64");
    EXPECT_EQ(QualifiedName::Error().ToString(), u"<error>");
    // A default-constructed name has no namespace segments and so counts as simple.
    EXPECT_TRUE(QualifiedName().IsSimpleName());

    auto flags = PhpMemberAttributes::Protected | PhpMemberAttributes::Static | PhpMemberAttributes::Enum;
    EXPECT_TRUE(PhpMemberAttributesExtensions::IsEnum(flags));
    EXPECT_FALSE(PhpMemberAttributesExtensions::IsEnum(PhpMemberAttributes::Trait));
    // The low two bits hold the visibility, 2 for Protected. Static and Enum must stay clear of
    // them, or combining the flags would change the value read here.
    EXPECT_EQ(static_cast<int>(flags) & 3, 2);
}

TEST(NamesTest, TranslateThroughNamingContext) {
    NamingContext global;
    // A current namespace is a qualified name with its segments in the namespace part and an empty
    // base name, so N is not passed as the base.
    NamingContext inN(QualifiedName(Name::EmptyBaseName(), std::vector<Name>{Name(u"N")}, true));
    NamingContext withAliases(QualifiedName(Name::EmptyBaseName(), std::vector<Name>{Name(u"N")}, true));
    auto& aliases = withAliases.EnsureAliases();
    // EnsureAliases hands out the context's own table, not a copy, so the entries added through
    // the reference are seen by the translations below.
    EXPECT_EQ(&aliases, withAliases.Aliases());
    // The kind is part of the key, so a type, a constant and a function of the same name can stand
    // side by side. Function names ignore case, and assigning to the same key again overwrites its
    // target.
    aliases[Alias(Name(u"Foo"), AliasKind::Type)] = QualifiedName::Parse(u"X\\Y", false);
    aliases[Alias(Name(u"FOO"), AliasKind::Constant)] = QualifiedName::Parse(u"C\\FOO", false);
    aliases[Alias(Name(u"foo"), AliasKind::Function)] = QualifiedName::Parse(u"F\\foo", false);
    aliases[Alias(Name(u"foo"), AliasKind::Function)] = QualifiedName::Parse(u"G\\foo", false); // replaces
    // A context that has not been asked for a table has none, so translation must cope with a null
    // one.
    EXPECT_EQ(global.Aliases(), nullptr);

    struct Case {
        const NamingContext* context;
        std::u16string_view name;
        AliasKind kind;
        bool answer;
        std::u16string_view result;
        bool resultFullyQualified;
    };
    // An alias replaces the first segment and the rest follows: Foo\Bar\Baz with Foo meaning X\Y
    // becomes X\Y\Bar\Baz. With no alias the current namespace is put in front, so Other becomes
    // N\Other. A name written with a leading backslash skips both steps.
    const Case cases[] = {
        {&withAliases, u"Foo", AliasKind::Type, true, u"X\\Y", true},
        {&withAliases, u"foo", AliasKind::Type, true, u"X\\Y", true},
        {&withAliases, u"Foo\\Bar", AliasKind::Type, true, u"X\\Y\\Bar", true},
        {&withAliases, u"Foo\\Bar\\Baz", AliasKind::Type, true, u"X\\Y\\Bar\\Baz", true},
        {&withAliases, u"\\Foo", AliasKind::Type, false, u"Foo", true},
        {&withAliases, u"Other", AliasKind::Type, true, u"N\\Other", true},
        {&withAliases, u"FOO", AliasKind::Constant, true, u"C\\FOO", true},
        {&withAliases, u"foo", AliasKind::Constant, true, u"N\\foo", true}, // constants are case-sensitive
        {&withAliases, u"FOO", AliasKind::Function, true, u"G\\foo", true},
        {&withAliases, u"Foo", AliasKind::Function, true, u"G\\foo", true},
        {&inN, u"Foo", AliasKind::Type, true, u"N\\Foo", true},
        {&inN, u"A\\Foo", AliasKind::Type, true, u"N\\A\\Foo", true},
        {&global, u"Foo", AliasKind::Type, false, u"Foo", true},
        {&global, u"\\Foo", AliasKind::Type, false, u"Foo", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        QualifiedName written = QualifiedName::Parse(c.name, false);
        QualifiedName result;
        // The return value tells whether an alias or a namespace was applied, not whether the
        // result can be used. When it is false, as for \Foo or in the global context, result still
        // receives the name, marked fully qualified.
        bool answer = QualifiedName::TryTranslateAlias(written, c.kind, c.context->Aliases(),
                                                       c.context->CurrentNamespace(), result);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(result.ToString(), c.result);
        EXPECT_EQ(result.IsFullyQualifiedName(), c.resultFullyQualified);
    }
    // Without an alias table the namespace still applies.
    QualifiedName result;
    EXPECT_TRUE(QualifiedName::TryTranslateAlias(QualifiedName::Parse(u"Foo", false), AliasKind::Type, nullptr,
                                                 inN.CurrentNamespace(), result));
    EXPECT_EQ(result.ToString(), u"N\\Foo");
}

TEST(NamesTest, AliasTableKeepsDeclarationOrder) {
    // Many keys, so that a hash order would show: the walk is the order of
    // declaration, a repeated key keeps its place, lookups ignore case except
    // for constants.
    AliasTable table;
    std::vector<std::u16string> declared;
    for (int i = 40; i > 0; --i) {
        // A letter and a digit come from i: 40 gives "No0" (40 % 26 is 14, 40 % 10 is 0). The pair
        // would first repeat after 130 steps, so the 40 names are distinct.
        std::u16string name = u"N" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + char16_t(u'0' + i % 10);
        // The second member of the result is true for a new key, so declared records names in the
        // order in which they entered the table.
        if (table.insert_or_assign(Alias(Name(name), AliasKind::Type), QualifiedName::Parse(name, false)).second)
            declared.push_back(name);
    }
    // The key is the fourth one declared. Its target must change to X while its place stays at
    // index 3 and no entry is added.
    auto [again, added] =
        table.insert_or_assign(Alias(Name(declared[3]), AliasKind::Type), QualifiedName::Parse(u"X", false));
    EXPECT_FALSE(added);
    EXPECT_EQ(again - table.begin(), 3);
    std::vector<std::u16string> walked;
    for (const auto& [alias, target] : table)
        walked.push_back(std::u16string(alias.Name.View()));
    // Exact text is compared here, so the walk must return the spelling used at declaration as
    // well as the order.
    EXPECT_EQ(walked, declared);
    EXPECT_EQ(table.size(), declared.size());
    EXPECT_EQ(table.find(Alias(Name(declared[3]), AliasKind::Type))->second.ToString(), u"X");

    // Adding 32 lowers ASCII letters, which is enough for these names: "No0" becomes "no0".
    std::u16string lower = declared[0];
    for (auto& c : lower)
        c = static_cast<char16_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
    EXPECT_NE(table.find(Alias(Name(lower), AliasKind::Type)), table.end());
    // The same name under another kind is a different key, so it is not found.
    EXPECT_EQ(table.find(Alias(Name(declared[0]), AliasKind::Function)), table.end());
    // The index operator adds a missing key at the end. The lookups with contains add nothing, so
    // C is still the last entry when it is checked below.
    table[Alias(Name(u"C"), AliasKind::Constant)] = QualifiedName::Parse(u"K", false);
    EXPECT_TRUE(table.contains(Alias(Name(u"C"), AliasKind::Constant)));
    EXPECT_FALSE(table.contains(Alias(Name(u"c"), AliasKind::Constant)));
    EXPECT_EQ((table.end() - 1)->first.Name.View(), u"C");
}

} // namespace
