// Package-stub documents: the writer's key order and omissions, the lenient reader, the
// qualified-name text form, and round trips.
#include "library/manual/model/JsonException.h"
#include "library/stubs/LibraryNodeContentContext.h"
#include "library/stubs/QualifiedNameConverter.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvale::php::library;
using namespace quorvale::php::manual::model;
using quorvale::php::syntax::QualifiedName;

namespace {

// Unwraps the optional for tests that expect a document. It returns a value, so it cannot use
// ASSERT, which needs a void function; a "null" document is recorded as a failure and an empty
// content is returned so the caller can go on. A JsonException passes through.
LibraryNodeContent ReadStub(const std::string& json) {
    auto content = LibraryNodeContentContext::ReadStub(json);
    EXPECT_TRUE(content.has_value()) << json;
    return content ? *content : LibraryNodeContent{};
}

// A document with a member of every kind; writing it shows the order of every table.
LibraryNodeContent FullContent() {
    LibraryNodeContent c;
    c.nodes_v = 16;
    c.configs.emplace();
    c.configs->Set(u"app.name", u"Laravel");
    // A key with no value differs from a missing key: it is kept and written as null.
    c.configs->Set(u"app.providers", std::nullopt);
    c.LangIds.emplace();
    c.LangIds->Set(u"auth.failed", u"These credentials do not match.");
    BladeComponentMeta component;
    component.Type = BladeComponentType::ViewComponent;
    component.Namespace = u"pkg";
    component.RawName = u"forms.input";
    component.ClassName = QualifiedName::Parse(u"\\App\\View\\Input", false);
    component.Attributes = std::vector<BladeComponentMeta::CompletionItem>{{u"name", u"The field"}};
    c.Components = std::vector<BladeComponentMeta>{component};
    // The middle member is the route's description. Being absent, it leaves no key in the text.
    c.Routes = std::vector<LaravelRoute>{{u"home", std::nullopt, u"/home/{id?}"}};
    Function f;
    f.Name = u"helper";
    f.Attributes = MemberAttributes::IsFromDocBlock;
    f.Summary = LocalizedString{{{u"en", u"Helps"}, {u"de", std::nullopt}}};
    // The last member, IsOptional, stays false because the writer has no key for it; true would be
    // lost and the round trip would no longer compare equal. The empty initial value is kept as
    // "v":"", since it is not the same as none.
    f.Parameters = std::vector<FunctionParameter>{{u"x", std::nullopt, u"int", u"int", true, true, u"", false}};
    f.ReturnType = u"int[]";
    f.ReturnTypeHint = u"array";
    f.Throws = {{{u"\\RuntimeException", std::nullopt}}};
    f.Compatibility = CompatibilityInfo{u"8.1-*", u"8.4", u"gone"};
    c.Functions = std::vector<Function>{f};
    ConstantOrProperty k;
    k.Name = u"PKG_VERSION";
    k.Value = u"'1.0'";
    k.Attributes = MemberAttributes::IsConstant;
    c.Constants = std::vector<ConstantOrProperty>{k};
    Type t;
    t.Name = u"Pkg\\Box";
    t.BaseClass = u"Base";
    t.Interfaces = std::vector<std::u16string>{u"Countable"};
    // Present but empty, so it is written as "m":[], where an absent list would be left out.
    t.Methods = std::vector<Function>{};
    t.TypeAliases = {{{u"TList", u"list<int>"}}};
    t.TraitUses = u"use T;";
    c.Types = std::vector<Type>{t};
    c.ClassAliases = std::vector<specialized::ClassAlias>{{u"Box", u"Pkg\\Box"}};
    c.Services = std::vector<specialized::ServiceDefinition>{{u"box", u"Pkg\\Box", std::nullopt}};
    return c;
}

} // namespace

TEST(StubContentTest, WritesMembersInTableOrderAndLeavesOutDefaults) {
    EXPECT_EQ(LibraryNodeContentContext::Write(FullContent()),
              R"({"nodes_v":16,"configs":{"app.name":"Laravel","app.providers":null},)"
              R"("lang":{"auth.failed":"These credentials do not match."},)"
              R"("blade-components":[{"type":2,"namespace":"pkg","rawname":"forms.input",)"
              R"("className":"\\App\\View\\Input","Attributes":[{"name":"name","summary":"The field"}]}],)"
              R"("laravel-routes":[{"name":"home","uri":"/home/{id?}"}],)"
              R"("f":[{"p":[{"n":"x","t":"int","h":"int","r":true,"...":true,"v":""}],"t":"int[]","h":"array",)"
              R"("throws":{"\\RuntimeException":null},"n":"helper","d":{"en":"Helps","de":null},"a":65536,)"
              R"("c":{"d":"8.4","a":"8.1-*","m":"gone"}}],)"
              R"("c":[{"v":"\u00271.0\u0027","n":"PKG_VERSION","a":4096}],)"
              R"("t":[{"b":"Base","i":["Countable"],"m":[],"types":{"TList":"list\u003Cint\u003E"},"td":"use T;",)"
              R"("n":"Pkg\\Box"}],"a":[{"a":"Box","c":"Pkg\\Box"}],"s":[{"n":"box","c":"Pkg\\Box"}]})");
}

// Equal contents alone would not show a change in key order, so the second text is compared with
// the first as well.
TEST(StubContentTest, RoundTripsEveryMemberAndIsReproducible) {
    std::string first = LibraryNodeContentContext::Write(FullContent());
    LibraryNodeContent read = ReadStub(first);
    EXPECT_EQ(read, FullContent());
    EXPECT_EQ(LibraryNodeContentContext::Write(read), first);
}

// Empty lists are written as [] and absent ones are left out, so a package without declarations
// can be told from content that was never filled in. A version of 0 is a default too, hence the
// bare {}.
TEST(StubContentTest, PackageWithoutDeclarationsOrFrameworks) {
    LibraryNodeContent c;
    c.nodes_v = LibraryNodeContent::CurrentVersion;
    c.Functions.emplace();
    c.Constants.emplace();
    c.Types.emplace();
    EXPECT_EQ(LibraryNodeContentContext::Write(c), R"({"nodes_v":16,"f":[],"c":[],"t":[]})");
    EXPECT_EQ(LibraryNodeContentContext::Write(LibraryNodeContent{}), "{}");
}

TEST(StubContentTest, FormatVersionIsReadAsGiven) {
    // The version check is the cache's; reading never rejects a version.
    EXPECT_EQ(ReadStub(R"({"f":[]})").nodes_v, 0);
    EXPECT_EQ(ReadStub(R"({"nodes_v":15})").nodes_v, 15);
    EXPECT_EQ(ReadStub(R"({"nodes_v":17})").nodes_v, 17);
    // The version has to be a whole number in range. 4294967296 is 2 to the power of 32, one more
    // than 32 bits can hold, and it throws instead of wrapping round to 0. Null is refused
    // although a missing key is fine.
    for (const char* bad :
         {R"({"nodes_v":null})", R"({"nodes_v":"16"})", R"({"nodes_v":4294967296})", R"({"nodes_v":16.5})"})
        EXPECT_THROW(LibraryNodeContentContext::ReadStub(bad), JsonException) << bad;
}

TEST(StubContentTest, DefaultValuedMembersAreOmittedAndReadBack) {
    LibraryNodeContent c;
    Function f;
    f.Name = u"f";
    // Parameter a has no initial value and b has an empty one, so only b gets a "v". IsOptional is
    // true on a but has no key in the text, which is why it reads back as false below.
    f.Parameters = std::vector<FunctionParameter>{{u"a", {}, {}, {}, false, false, std::nullopt, true},
                                                  {u"b", {}, {}, {}, false, false, u"", false}};
    c.Functions = std::vector<Function>{f};
    std::string json = LibraryNodeContentContext::Write(c);
    EXPECT_EQ(json, R"({"f":[{"p":[{"n":"a"},{"n":"b","v":""}],"n":"f"}]})");
    LibraryNodeContent read = ReadStub(json);
    const auto& p = read.Functions->at(0).Parameters.value();
    EXPECT_FALSE(p[0].IsByRef || p[0].IsVariadic || p[0].InitialValue || p[0].IsOptional);
    EXPECT_EQ(p[1].InitialValue, u"");
    EXPECT_EQ(read.Functions->at(0).Attributes, MemberAttributes::None);
}

// Three cases in which something present could be mistaken for something absent: a config whose
// value is null, an empty lang object, and a route description given as null.
TEST(StubContentTest, ConfigsLangAndRoutes) {
    LibraryNodeContent c = ReadStub(
        R"({"configs":{"a":"x","b":null,"a":"y"},"lang":{},"laravel-routes":[{"name":"r","description":null}]})");
    ASSERT_TRUE(c.configs && c.LangIds && c.Routes);
    // Three entries in the text but two in the map: the second "a" overwrites the value and keeps
    // the first one's position, so the rewritten text still has a before b.
    ASSERT_EQ(c.configs->size(), 2u);
    EXPECT_EQ(*c.configs->Find(u"a"), u"y"); // a later duplicate replaces the value in place
    // Find returns a pointer to an optional: a null pointer means that the key is missing, an
    // empty optional that its value is null. The assertion protects the dereference after it.
    ASSERT_NE(c.configs->Find(u"b"), nullptr);
    EXPECT_FALSE(c.configs->Find(u"b")->has_value());
    // Config keys are matched by exact case.
    EXPECT_EQ(c.configs->Find(u"A"), nullptr);
    EXPECT_TRUE(c.LangIds->empty());
    EXPECT_EQ(c.Routes->at(0), (LaravelRoute{u"r", std::nullopt, std::nullopt}));
    EXPECT_EQ(LibraryNodeContentContext::Write(c),
              R"({"configs":{"a":"y","b":null},"lang":{},"laravel-routes":[{"name":"r"}]})");
}

// The four components vary one thing each: no type, an empty attribute list, a null class name,
// and keys in the wrong case.
TEST(StubContentTest, BladeComponents) {
    LibraryNodeContent c = ReadStub(R"({"blade-components":[
        {"rawname":"alert","className":"\\App\\View\\Alert"},
        {"type":1,"rawname":"plain","className":"Alert","Attributes":[]},
        {"type":3,"className":null},
        {"type":2,"attributes":[{"name":"x"}],"RawName":"ignored"}]})");
    ASSERT_TRUE(c.Components);
    const auto& list = *c.Components;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Type, BladeComponentType::None);
    ASSERT_TRUE(list[0].ClassName);
    // The leading backslash makes the name fully qualified and is not itself a part:
    // \App\View\Alert splits into the namespaces App and View and the name Alert.
    EXPECT_TRUE(list[0].ClassName->IsFullyQualifiedName());
    ASSERT_EQ(list[0].ClassName->Namespaces().size(), 2u);
    EXPECT_EQ(list[0].ClassName->Namespaces()[0].View(), u"App");
    EXPECT_EQ(list[0].ClassName->Namespaces()[1].View(), u"View");
    EXPECT_EQ(list[0].ClassName->Name().View(), u"Alert");
    EXPECT_FALSE(list[0].Attributes);
    // Without any backslash the same class name is a simple name and not fully qualified.
    EXPECT_TRUE(list[1].ClassName && list[1].ClassName->IsSimpleName() && !list[1].ClassName->IsFullyQualifiedName());
    ASSERT_TRUE(list[1].Attributes);
    EXPECT_TRUE(list[1].Attributes->empty());
    EXPECT_FALSE(list[2].ClassName);
    // Keys differing only in case are other keys.
    EXPECT_FALSE(list[3].Attributes || list[3].RawName);
    // What was read as absent is not written again, so the third component shrinks to its type and
    // the fourth loses both of its miscased keys.
    EXPECT_EQ(LibraryNodeContentContext::Write(c),
              R"({"blade-components":[{"rawname":"alert","className":"\\App\\View\\Alert"},)"
              R"({"type":1,"rawname":"plain","className":"Alert","Attributes":[]},{"type":3},{"type":2}]})");

    // A present but empty name is written as null and so reads back as none.
    BladeComponentMeta empty;
    empty.ClassName = QualifiedName();
    EXPECT_EQ(LibraryNodeContentContext::Write(std::vector<BladeComponentMeta>{empty}), R"([{"className":null}])");

    // Null is accepted for a class name, as the third component above shows, but not for a type
    // nor for a whole list element. A class name of another JSON kind is not converted to text.
    for (const char* bad :
         {R"({"blade-components":[{"className":42}]})", R"({"blade-components":[{"className":["A"]}]})",
          R"({"blade-components":[{"className":{}}]})", R"({"blade-components":[null]})",
          R"({"blade-components":[{"type":null}]})"})
        EXPECT_THROW(LibraryNodeContentContext::ReadStub(bad), JsonException) << bad;
}

TEST(StubContentTest, QualifiedNameTextForm) {
    struct Case {
        QualifiedName name;
        const char* json;
    };
    // The leading backslash has to survive, since it separates a fully qualified name from a
    // relative one. The last two differ as well: a name made from empty text is written as "",
    // while a default-constructed one is null.
    const Case cases[] = {
        {QualifiedName::Parse(u"\\App\\View\\Alert", false), R"("\\App\\View\\Alert")"},
        {QualifiedName::Parse(u"App\\Alert", false), R"("App\\Alert")"},
        {QualifiedName::Parse(u"\\Alert", false), R"("\\Alert")"},
        {QualifiedName::Parse(u"Alert", false), R"("Alert")"},
        {QualifiedName(quorvale::php::syntax::Name(u"")), R"("")"},
        {QualifiedName(), "null"},
    };
    for (const Case& c : cases) {
        // A fresh string and writer for each case, so that the output holds just one value.
        std::string out;
        quorvale::languageserver::jsonrpc::JsonWriter writer(out);
        QualifiedNameConverter::Write(writer, c.name);
        EXPECT_EQ(out, c.json);
    }
}

// Comments stand before, inside and after the document, and trailing commas in arrays and in
// objects. Comparing with the strict spelling shows that they add no empty elements.
TEST(StubContentTest, CommentsAndTrailingCommasReadLikeTheirAbsence) {
    LibraryNodeContent lenient = ReadStub(R"(// stub
        {"nodes_v": 16, /* version */
         "f": [{"n": "f", "p": [{"n": "a",},],},],
         "configs": {"k": "v",}, // trailing
        })");
    LibraryNodeContent plain = ReadStub(R"({"nodes_v":16,"f":[{"n":"f","p":[{"n":"a"}]}],"configs":{"k":"v"}})");
    EXPECT_EQ(lenient, plain);
}

// Skipping has to consume the whole value, however deeply nested: "t" comes after "extra" and is
// still read.
TEST(StubContentTest, UnknownAndCaseDifferingKeysAreSkipped) {
    LibraryNodeContent c =
        ReadStub(R"({"Nodes_V":16,"F":[{"n":"x"}],"Configs":{"a":"b"},"extra":{"deep":[[[{}]]]},"t":[]})");
    EXPECT_EQ(c.nodes_v, 0);
    EXPECT_FALSE(c.Functions || c.configs);
    EXPECT_TRUE(c.Types && c.Types->empty());
}

TEST(StubContentTest, MalformedDocumentsFailWhole) {
    // A "null" document is valid and means no content, so it gives an empty optional where the
    // malformed ones below throw.
    EXPECT_FALSE(LibraryNodeContentContext::ReadStub("null").has_value());
    // Covers empty input, a root of the wrong kind, and members of the wrong kind at several
    // depths. The string "true" is not taken as a boolean, and null is not accepted for
    // attributes. An error deep inside fails the whole read, so no partly filled content is
    // returned.
    for (const char* bad : {"", "[]", "42", R"({"f":{}})", R"({"f":[{"p":"x"}]})", R"({"configs":[]})",
                            R"({"configs":{"a":1}})", R"({"f":[{"p":[{"r":"true"}]}]})", R"({"f":[{"a":null}]})",
                            R"({"laravel-routes":{"name":"x"}})", "{\"f\":[}"})
        EXPECT_THROW(LibraryNodeContentContext::ReadStub(bad), JsonException) << bad;
}

TEST(StubContentTest, NestingIsCapped) {
    // Builds `depth` nested arrays under a key the reader does not know; nested(2) is {"x":[[]]}.
    // The cap must therefore hold for skipped values too.
    auto nested = [](int depth) { return R"({"x":)" + std::string(depth, '[') + std::string(depth, ']') + "}"; };
    EXPECT_NO_THROW(LibraryNodeContentContext::ReadStub(nested(40)));
    // Nesting this deep has to end in an exception and not in an exhausted stack.
    EXPECT_THROW(LibraryNodeContentContext::ReadStub(nested(100000)), JsonException);
}

TEST(StubContentTest, StubIdLists) {
    // The third id has neither name nor version and is written as {}, which keeps its place in the
    // list and reads back equal.
    std::vector<StubId> ids{{u"acme/tools", u"1.2.0"}, {u"acme/empty", std::nullopt}, {std::nullopt, std::nullopt}};
    std::string json = LibraryNodeContentContext::Write(ids);
    EXPECT_EQ(json, R"([{"name":"acme/tools","version":"1.2.0"},{"name":"acme/empty"},{}])");
    EXPECT_EQ(LibraryNodeContentContext::ReadStubIds(json), ids);
    EXPECT_EQ(LibraryNodeContentContext::ReadStubIds("null"), std::nullopt);
    // A null element is dropped from an id list, whereas a null in the list of blade components is
    // an error.
    EXPECT_EQ(LibraryNodeContentContext::ReadStubIds("[null]"), std::vector<StubId>{});
    EXPECT_THROW(LibraryNodeContentContext::ReadStubIds(R"({"name":"x"})"), JsonException);

    // The content is carried as a string, so its braces appear in quotes and not as a nested
    // object. A default StubContent writes neither of its keys.
    StubContent stub{{u"a/b", std::nullopt}, u"{}"};
    EXPECT_EQ(LibraryNodeContentContext::Write(std::vector<StubContent>{stub, StubContent{}}),
              R"([{"stub":{"name":"a/b"},"content":"{}"},{}])");
}

TEST(StubContentTest, WritesPlainBooksToo) {
    Content book;
    book.PhpVersion = u"8.2";
    // This flag is not written even when set, so it does not appear in the text and is false after
    // reading.
    book.IsPrefered = true;
    book.Functions = std::vector<Function>{};
    EXPECT_EQ(LibraryNodeContentContext::Write(book), R"({"v":"8.2","f":[]})");
    // A plain book is read with the same leniency: nodes_v belongs to stubs and is skipped as an
    // unknown key, and the trailing comma is accepted.
    auto read = LibraryNodeContentContext::ReadContent(R"({"v":"8.2","f":[],"nodes_v":16,})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->PhpVersion, u"8.2");
    EXPECT_FALSE(read->IsPrefered);
}
