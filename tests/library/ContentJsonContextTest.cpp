/*
 * Checks how JSON text becomes a Content model, and which texts are refused. Most tests read a
 * small book through the strict default context and then inspect the optional members, where
 * absence, null and emptiness are distinct results. Malformed input must end in a JsonException,
 * while a root of null gives no content at all. A second context, built with both reader options
 * switched on, covers comments and trailing commas. The last tests query the model itself for the
 * choice of language and for compatibility data.
 */
#include "library/manual/model/ContentJsonContext.h"
#include "library/manual/model/JsonException.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvale::php::manual::model;

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A null root
// therefore records a failure and returns an empty Content, while a JsonException passes straight
// through to the calling test.
Content ReadStrict(const std::string& json) {
    auto content = ContentJsonContext::Default().Read(json);
    EXPECT_TRUE(content.has_value());
    return content ? *content : Content{};
}

// Built on first use and then shared by later calls, which is why it is handed out as a const
// reference.
const ContentJsonContext& Lenient() {
    static const ContentJsonContext context(JsonReadOptions{true, true});
    return context;
}

} // namespace

TEST(ContentJsonContextTest, ReadsEveryMemberOfEveryEntryType) {
    // Short keys mean different things by position: "r" is the return description on a function
    // but the by-reference flag on a parameter, and "a" is a number on entries but the alias name
    // in the alias list. Inside the raw literal, \n is a JSON escape, so the parsed text ends in a
    // real line break.
    Content c = ReadStrict(R"({
        "v": "8.3",
        "f": [{"n": "str_replace", "ta": ["T"], "d": {"en": "Replace", "de": "Ersetzen"}, "c": {"a": "4-*", "d": "9.0", "m": "use x"},
               "see": "str_ireplace\n", "u": "function.str-replace", "an": ["@pure"],
               "p": [{"n": "search", "d": {"en": "needle"}, "t": "string|array", "h": "array|string", "r": true, "...": true, "v": "null"}],
               "t": "string|array", "h": "array|string", "r": {"en": "result"}, "e": "standard", "k": "str_replace_alias",
               "throws": {"\\ValueError": {"en": "bad"}, "TypeError": null}}],
        "c": [{"n": "E_ALL", "v": "32767", "t": "int", "e": "core", "a": 4096}],
        "t": [{"n": "A\\B", "b": "Base", "i": ["Countable"], "e": "spl", "mx": ["\\M"], "types": {"TList": "list<int>", "TNone": null},
               "td": "use \\T;\n", "fa": "db", "a": 12,
               "m": [{"n": "count", "a": 17}], "p": [{"n": "x", "a": 10240}, {"n": "C", "a": 4096, "v": "\"\""}]}],
        "a": [{"a": "Alias", "c": "Target"}],
        "s": [{"n": "db", "c": "Db", "a": "database"}]
    })");
    // Must stop the test on failure, because the lines below dereference these optionals.
    ASSERT_TRUE(c.PhpVersion && c.Functions && c.Constants && c.Types && c.ClassAliases && c.Services);
    EXPECT_EQ(*c.PhpVersion, u"8.3");

    const Function& f = c.Functions->at(0);
    EXPECT_EQ(f.Name, u"str_replace");
    // Comparing an optional with a plain value is true only if it holds that value, so these
    // checks cover presence too.
    EXPECT_EQ(f.TypeArguments, std::vector<std::u16string>{u"T"});
    ASSERT_TRUE(f.Summary);
    EXPECT_EQ(f.Summary->Entries.size(), 2u);
    ASSERT_TRUE(f.Compatibility);
    EXPECT_EQ(f.Compatibility->AvailableVersionRange, u"4-*");
    EXPECT_EQ(f.Compatibility->DeprecatedFrom, u"9.0");
    EXPECT_EQ(f.Compatibility->Message, u"use x");
    EXPECT_EQ(f.SeeAlso, u"str_ireplace\n");
    EXPECT_EQ(f.Uri, u"function.str-replace");
    EXPECT_EQ(f.Annotations, std::vector<std::u16string>{u"@pure"});
    EXPECT_EQ(f.ReturnType, u"string|array");
    EXPECT_EQ(f.ReturnTypeHint, u"array|string");
    ASSERT_TRUE(f.ReturnSummary);
    EXPECT_EQ(f.Extension, u"standard");
    EXPECT_EQ(f.Alias, u"str_replace_alias");
    ASSERT_TRUE(f.Throws);
    ASSERT_EQ(f.Throws->size(), 2u);
    // Entries are checked by index, so the order of the JSON object must be kept.
    EXPECT_EQ(f.Throws->at(0).first, u"\\ValueError");
    EXPECT_TRUE(f.Throws->at(0).second.has_value());
    EXPECT_EQ(f.Throws->at(1).first, u"TypeError");
    EXPECT_FALSE(f.Throws->at(1).second.has_value()) << "a null description lists the exception without text";

    const FunctionParameter& p = f.Parameters->at(0);
    EXPECT_EQ(p.Name, u"search");
    EXPECT_EQ(p.Type, u"string|array");
    EXPECT_EQ(p.TypeHint, u"array|string");
    // Type and TypeHint above differ only in word order, "string|array" against "array|string", so
    // mixing up "t" and "h" would be noticed.
    EXPECT_TRUE(p.IsByRef);
    EXPECT_TRUE(p.IsVariadic);
    EXPECT_EQ(p.InitialValue, u"null");
    EXPECT_FALSE(p.IsOptional) << "not part of the book";

    const ConstantOrProperty& k = c.Constants->at(0);
    EXPECT_EQ(k.Value, u"32767");
    EXPECT_EQ(k.Type, u"int");
    EXPECT_EQ(k.Extension, u"core");
    // The entry's attribute number is 4096, and that number alone makes it a constant and not a
    // property.
    EXPECT_TRUE(k.IsConstant());
    EXPECT_FALSE(k.IsProperty());

    const Type& t = c.Types->at(0);
    EXPECT_EQ(t.Name, u"A\\B");
    EXPECT_EQ(t.BaseClass, u"Base");
    EXPECT_EQ(t.Interfaces, std::vector<std::u16string>{u"Countable"});
    EXPECT_EQ(t.Mixins, std::vector<std::u16string>{u"\\M"});
    ASSERT_TRUE(t.TypeAliases);
    ASSERT_EQ(t.TypeAliases->size(), 2u);
    EXPECT_EQ(t.TypeAliases->at(0).second, u"list<int>");
    EXPECT_FALSE(t.TypeAliases->at(1).second.has_value());
    EXPECT_EQ(t.TraitUses, u"use \\T;\n");
    EXPECT_EQ(t.FacadeAccessor, u"db");
    // The number in the book is a sum of flags: 12 is 8 + 4 and must equal Final and Abstract
    // combined. The method's 17 is 16 + 1, giving Protected and Static.
    EXPECT_EQ(t.Attributes, MemberAttributes::Final | MemberAttributes::Abstract);
    EXPECT_EQ(t.Methods->at(0).Attributes, MemberAttributes::Protected | MemberAttributes::Static);
    const ConstantOrProperty& readOnly = t.ConstantsAndProperties->at(0);
    // 10240 is 8192 + 2048, so one number marks the entry as a property and as read-only.
    EXPECT_TRUE(readOnly.IsProperty());
    EXPECT_TRUE(HasAny(readOnly.Attributes, MemberAttributes::IsReadOnly));
    // The value is kept as source text: two quote characters, not an empty string.
    EXPECT_EQ(t.ConstantsAndProperties->at(1).Value, u"\"\"");

    EXPECT_EQ(c.ClassAliases->at(0).Alias, u"Alias");
    EXPECT_EQ(c.ClassAliases->at(0).ClassName, u"Target");
    EXPECT_EQ(c.Services->at(0).ToString(), u"db");
    EXPECT_EQ(c.Services->at(0).ServiceAliasTarget, u"database");
    // A definition without a name still prints something readable.
    EXPECT_EQ(specialized::ServiceDefinition{}.ToString(), u"(unknown)");
}

TEST(ContentJsonContextTest, AbsentAndNullMembersStayAbsent) {
    // A book with only "c": the other lists are absent, not empty and not failed.
    Content onlyConstants = ReadStrict(R"({"c": []})");
    // An empty list in the book gives an engaged optional holding no elements, unlike the lists
    // checked next.
    EXPECT_TRUE(onlyConstants.Constants && onlyConstants.Constants->empty());
    EXPECT_FALSE(onlyConstants.Functions);
    EXPECT_FALSE(onlyConstants.Types);
    EXPECT_FALSE(onlyConstants.ClassAliases);
    EXPECT_FALSE(onlyConstants.Services);

    Content nulls =
        ReadStrict(R"({"v": null, "f": [{"n": null, "d": null, "c": null, "p": null, "throws": null, "ta": null}],
                                   "t": null, "a": null})");
    EXPECT_FALSE(nulls.PhpVersion);
    EXPECT_FALSE(nulls.Types);
    const Function& f = nulls.Functions->at(0);
    // Any single engaged optional makes the whole expression true, so one check covers all six
    // members given as null or left out.
    EXPECT_FALSE(f.Name || f.Summary || f.Compatibility || f.Parameters || f.Throws || f.TypeArguments);
    // Attributes is not optional, so leaving out "a" gives None. An explicit null for it is an
    // error, as the malformed books show.
    EXPECT_EQ(f.Attributes, MemberAttributes::None);

    // An empty default is a default the manual does not spell out; no "v" is no default.
    Content params = ReadStrict(R"({"f": [{"n": "f", "p": [{"n": "a", "v": ""}, {"n": "b"}]}]})");
    EXPECT_EQ(params.Functions->at(0).Parameters->at(0).InitialValue, u"");
    EXPECT_FALSE(params.Functions->at(0).Parameters->at(1).InitialValue);

    // Keys in another case and unknown keys (whatever their value) are skipped.
    Content keys = ReadStrict(R"({"F": 1, "x": {"deep": [1, {"y": null}]}, "f": [{"N": "upper", "zz": [true]}]})");
    // The upper-case "F" holds a number, which would be refused if it were taken for the function
    // list. That the read succeeds shows it was skipped.
    EXPECT_FALSE(keys.Functions->at(0).Name);

    // A null root is valid JSON with nothing in it, so it gives no value and does not throw.
    // Surrounding white space makes no difference.
    EXPECT_FALSE(ContentJsonContext::Default().Read("null").has_value());
    EXPECT_FALSE(ContentJsonContext::Default().Read("  null \n").has_value());
}

TEST(ContentJsonContextTest, EnumCasesAreConstantEntriesOfAnEnumType) {
    Content c = ReadStrict(R"({"t": [{"n": "Suit", "a": 512, "p": [{"n": "Hearts", "a": 4096, "v": "\"H\""},
                                                                   {"n": "name", "a": 10240}]}]})");
    const Type& suit = c.Types->at(0);
    // Masking with TypeKind compares only the kind of type, leaving any other flags out of the
    // check.
    EXPECT_EQ(suit.Attributes & MemberAttributes::TypeKind, MemberAttributes::IsEnum);
    EXPECT_FALSE(suit.IsInterface());
    std::vector<std::u16string> cases;
    // Hearts carries 4096 and passes the filter, while name carries 10240 and is a property, so
    // one case remains.
    for (const auto& p : *suit.ConstantsAndProperties)
        if (p.IsConstant())
            cases.push_back(*p.Name);
    EXPECT_EQ(cases, std::vector<std::u16string>{u"Hearts"});
}

TEST(ContentJsonContextTest, MalformedBooksFailAsAWhole) {
    // Each text has a single defect, so a failure points to one rule. Null is accepted for texts
    // and lists elsewhere, but not for numbers and booleans. The value 4294967296 is 2 to the
    // power of 32, one above the largest unsigned 32-bit number.
    const char* cases[] = {
        "",                                   // no JSON at all
        "{",                                  // cut short
        "[]",                                 // root not an object
        "\"text\"",                           // root not an object
        R"({"f": "x"})",                      // text where a list is expected
        R"({"f": [1]})",                      // number where an entry is expected
        R"({"v": 8})",                        // number where a text is expected
        R"({"f": [{"n": ["x"]}]})",           // list where a text is expected
        R"({"f": [{"ta": [1]}]})",            // list of numbers for a list of texts
        R"({"f": [{"a": "Final"}]})",         // "a" must be a number
        R"({"f": [{"a": null}]})",            // null for "a"
        R"({"f": [{"a": 4294967296}]})",      // outside 32 bits
        R"({"f": [{"a": 4.0}]})",             // not an integer
        R"({"f": [{"p": [{"r": null}]}]})",   // null for a boolean
        R"({"f": [{"p": [{"...": 1}]}]})",    // number for a boolean
        R"({"f": [{"d": "text"}]})",          // text where a localized map is expected
        R"({"f": [{"d": {"en": 1}}]})",       // number as a translation
        R"({"f": [{"c": "8.0"}]})",           // text where compatibility is expected
        R"({"f": [{"throws": {"E": "x"}}]})", // text where a localized map is expected
        R"({"t": [{"types": {"T": 1}}]})",    // number as an alias type
        R"({"f": [],})",                      // trailing comma under strict options
        "{\"f\": [] // comment\n}",           // comment under strict options
        "{\"f\": [] /* comment */}",          // comment under strict options
        "{\"v\": \"\xff\"}",                  // not UTF-8
    };
    // EXPECT_THROW lets the loop go on after a miss, and the streamed text names the book that was
    // wrongly accepted.
    for (const char* json : cases)
        EXPECT_THROW(ContentJsonContext::Default().Read(json), JsonException) << json;
}

TEST(ContentJsonContextTest, LenientOptionsSkipCommentsAndTrailingCommas) {
    // Five commas here come right before a closing bracket or brace: after "x", after the
    // parameter, after its list, after the function entry, and after the constants list, where a
    // comment stands in between. Comment marks inside strings must survive as text.
    const std::string json = "// a book\n{\n  \"f\": [ /* first */ {\"n\": \"a//b\", \"p\": [{\"n\": \"x\",},],}, ],\n"
                             "  \"c\": [{\"n\": \"/*not a comment*/\", \"v\": \"\\\"//\\\"\"}], // end\n}\n";
    auto content = Lenient().Read(json);
    ASSERT_TRUE(content);
    // A trailing comma must not add an empty entry, so the list still has one function.
    ASSERT_EQ(content->Functions->size(), 1u);
    EXPECT_EQ(content->Functions->at(0).Name, u"a//b");
    EXPECT_EQ(content->Functions->at(0).Parameters->at(0).Name, u"x");
    EXPECT_EQ(content->Constants->at(0).Name, u"/*not a comment*/");
    // The escaped quotes do not end the JSON string, so the slashes between them are still text
    // and no comment begins there.
    EXPECT_EQ(content->Constants->at(0).Value, u"\"//\"");
    // The same text must fail under the default options, which proves that the options made the
    // difference.
    EXPECT_THROW(ContentJsonContext::Default().Read(json), JsonException);

    // Leniency covers comments and one trailing comma, nothing more.
    for (const char* bad : {"{\"f\": [,]}", "{\"f\": [1,,]}", "{\"f\": []} /* open", "{,}"})
        EXPECT_THROW(Lenient().Read(bad), JsonException) << bad;
    // A comment before the root doesn't change the meaning of null, so the result is again no
    // value.
    EXPECT_FALSE(Lenient().Read("/* nothing */ null").has_value());
}

TEST(ContentJsonContextTest, LocalizedTextsPickTheLanguageThenEnglish) {
    Content c = ReadStrict(R"({"f": [{"n": "f", "d": {"de": "Deutsch", "EN": "English", "pt": null}},
                                      {"n": "g", "d": {"ja": "Japanese"}}]})");
    // Refers into the content read above, which must stay alive while the reference is in use.
    const LocalizedString& both = *c.Functions->at(0).Summary;
    ASSERT_EQ(both.Entries.size(), 3u) << "every translation is kept";
    // Case is ignored on both sides: "DE" finds the entry "de", and the fallback for "fr" finds
    // the one spelt "EN".
    EXPECT_EQ(*both.GetText(u"DE"), u"Deutsch");
    EXPECT_EQ(*both.GetText(u"fr"), u"English");
    EXPECT_EQ(*both.GetText(u"en"), u"English");
    // The entry "pt" exists, so its null is the answer and the English text is not used instead.
    // Only a language with no entry falls back.
    EXPECT_EQ(both.GetText(u"pt"), nullptr) << "a null translation gives no text";
    EXPECT_EQ(c.Functions->at(1).Summary->GetText(u"de"), nullptr) << "no English fallback";
    EXPECT_EQ(*c.Functions->at(1).Summary->GetText(u"ja"), u"Japanese");
}

TEST(ContentJsonContextTest, CompatibilityHasValueOnlyWithANonEmptyText) {
    Content c = ReadStrict(R"({"f": [{"c": {"m": ""}}, {"c": {"d": "8.1"}}, {"c": {}}]})");
    // The three cases differ in what is present: an empty message, a filled version, and an object
    // with no members. The empty object still creates a Compatibility, so dereferencing it is
    // valid, but it has no value.
    EXPECT_FALSE(c.Functions->at(0).Compatibility->HasValue());
    EXPECT_TRUE(c.Functions->at(1).Compatibility->HasValue());
    EXPECT_FALSE(c.Functions->at(2).Compatibility->HasValue());
}
