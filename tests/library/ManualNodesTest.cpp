// The built-in special nodes: keywords with their rules, superglobals,
// console variables, magic methods, pseudo functions, default books and the
// $_SERVER keys.
#include "LibraryNodesSupport.h"

#include "library/manual/ManualProvider.h"
#include "library/nodes/LibraryFunctionNode.h"
#include "library/nodes/ManualNodes.h"
#include "library/nodes/ServerVariableProvider.h"
#include "library/resources/PhpManual.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quorvale::php::library {
namespace {

using nodes::KeywordContext;
using nodes::KeywordScopeKind;
using resources::PhpManual;
using testing::U8;

std::string Text(const text::SharedString& text) {
    return text.IsNull() ? "<none>" : U8(text.View());
}

// Walks the shared keyword list for an exact name match. The reference it returns stays usable
// after the call, because GlobalKeywords hands out the same list on each call, which the next test
// checks by address. An unknown name throws, so a misspelled word in a table fails the test with
// that word as the message.
const nodes::IKeywordNode& Keyword(std::u16string_view name) {
    for (const auto& keyword : ManualNodes::GlobalKeywords())
        if (keyword->Name().View() == name)
            return *keyword;
    throw std::out_of_range(U8(name));
}

TEST(ManualNodes, KeywordsInOrderWithTheFnSnippet) {
    const auto& keywords = ManualNodes::GlobalKeywords();
    // This must be an ASSERT: the loop below indexes the 66 entries of expected with positions
    // taken from keywords, and a longer list would read past the end of the array.
    ASSERT_EQ(keywords.size(), 66u);
    // Compares addresses, not contents: the list has to be one shared object, not a fresh copy per
    // call.
    EXPECT_EQ(&keywords, &ManualNodes::GlobalKeywords());
    // The order counts, since entry i is compared with keyword i. A keyword added in the middle
    // has to be added at the same place here, and both counts of 66 in this test have to change
    // with it.
    const char* expected[] = {"public",     "private",    "protected", "abstract",  "final",    "static",   "readonly",
                              "const",      "var",        "global",    "callable",  "iterable", "yield",    "from",
                              "new",        "implements", "extends",   "break",     "continue", "default",  "case",
                              "goto",       "namespace",  "use",       "as",        "and",      "or",       "xor",
                              "for",        "endfor",     "if",        "else",      "elseif",   "endif",    "foreach",
                              "endforeach", "switch",     "match",     "endswitch", "while",    "endwhile", "do",
                              "return",     "instanceof", "insteadof", "clone",     "int",      "bool",     "float",
                              "string",     "object",     "mixed",     "void",      "array",    "resource", "false",
                              "function",   "fn",         "class",     "interface", "trait",    "enum",     "try",
                              "catch",      "throw",      "finally"};
    for (std::size_t i = 0; i < keywords.size(); ++i) {
        EXPECT_EQ(U8(keywords[i]->Name().View()), expected[i]);
        // A null result means that the keyword has no snippet. The next check ties this to the
        // name in both directions: fn must have one, and the other 65 keywords must not.
        const nodes::INodeWithSnippet* snippet = keywords[i]->AsNodeWithSnippet();
        EXPECT_EQ(snippet != nullptr, keywords[i]->Name().View() == u"fn");
        if (snippet) {
            // This is TextMate snippet syntax: $1 is the first stop, inside the parentheses,
            // ${2:null} is the second with null filled in, and $TM_SELECTED_TEXT puts the selected
            // text before the semicolon.
            EXPECT_EQ(U8(snippet->Snippet().View()), "fn($1) => ${2:null}$TM_SELECTED_TEXT;");
        }
    }
    // Enumerating again gives new nodes with the same data.
    auto again = ManualNodes::EnumerateLanguageKeywords();
    ASSERT_EQ(again.size(), 66u);
    // Compares the pointers, so it shows that a second enumeration does not hand out the nodes of
    // the shared list.
    EXPECT_NE(again[0], keywords[0]);
    EXPECT_EQ(Text(again[65]->Name()), "finally");
}

TEST(ManualNodes, KeywordApplicabilityMatrix) {
    // The order here gives the digits in the rows their meaning: character i of a string belongs
    // to scopes[i]. Moving or adding a scope means rewriting each row.
    const KeywordScopeKind scopes[] = {KeywordScopeKind::None,         KeywordScopeKind::GlobalCode,
                                       KeywordScopeKind::Function,     KeywordScopeKind::Method,
                                       KeywordScopeKind::PropertyHook, KeywordScopeKind::Closure,
                                       KeywordScopeKind::ArrowFunction};
    // One letter per scope above, without an enclosing type and then with
    // one: 1 applies, 0 does not.
    struct Row {
        std::u16string_view keyword;
        // Must have seven characters, one per scope, as must withType, because the loop reads
        // positions 0 to 6 without checking the length.
        const char* withoutType;
        const char* withType;
    } rows[] = {
        {u"public", "1111111", "1111111"},    // always
        {u"void", "0000000", "0000000"},      // never
        {u"array", "0000000", "0000000"},     // never
        {u"resource", "0000000", "0000000"},  // never
        {u"false", "0000000", "0000000"},     // never
        {u"readonly", "0000000", "0100000"},  // member level
        {u"var", "0000000", "0100000"},       // member level
        {u"if", "1111111", "0011111"},        // statement level
        {u"fn", "1111111", "0011111"},        // statement level
        {u"return", "1111111", "0011111"},    // statement level
        {u"class", "0100000", "0000000"},     // top level
        {u"enum", "0100000", "0000000"},      // top level
        {u"static", "0011111", "1111111"},    // static
        {u"const", "0100000", "0100000"},     // global scope
        {u"use", "0100000", "0100000"},       // global scope
        {u"as", "0111111", "1111111"},        // any context
        {u"insteadof", "0000000", "1100000"}, // trait adaptation
    };
    // Tries each row in 14 contexts, seven scopes without and then with an enclosing type. For
    // var, withType is "0100000", so it applies in GlobalCode inside a type, which is a class
    // body, and in none of the other contexts.
    for (const Row& row : rows) {
        const nodes::IKeywordNode& keyword = Keyword(row.keyword);
        for (int withType = 0; withType < 2; ++withType)
            for (std::size_t i = 0; i < std::size(scopes); ++i) {
                // Picks the string by withType and the digit by scope. For insteadof with a type,
                // "1100000"[1] is '1', so GlobalCode is expected to apply, while "1100000"[2] is
                // '0', so Function is not.
                bool expected = (withType ? row.withType : row.withoutType)[i] == '1';
                EXPECT_EQ(keyword.IsApplicableIn(KeywordContext(scopes[i], withType == 1)), expected)
                    << U8(row.keyword) << " scope " << i << " type " << withType;
            }
    }
    // A class body outside methods, and a method body.
    KeywordContext body(KeywordScopeKind::GlobalCode, true), method(KeywordScopeKind::Method, true);
    // The same rules seen from the other side: the whole list is filtered for one fixed context.
    // This also reaches keywords that have no row in the matrix, such as function.
    std::vector<std::string> inBody, inMethod;
    for (const auto& keyword : ManualNodes::GlobalKeywords()) {
        if (keyword->IsApplicableIn(body))
            inBody.push_back(U8(keyword->Name().View()));
        if (keyword->IsApplicableIn(method))
            inMethod.push_back(U8(keyword->Name().View()));
    }
    // The elements are std::string, so std::find compares the text of word and not its address.
    auto has = [](const std::vector<std::string>& list, const char* word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    for (const char* word : {"var", "readonly", "static", "const", "use", "as", "insteadof", "public", "function"})
        EXPECT_TRUE(has(inBody, word)) << word;
    // class is refused here because its matrix row has no 1 at all once there is an enclosing
    // type; if and return are refused because their statements need a function-like scope inside a
    // type.
    for (const char* word : {"if", "class", "return"})
        EXPECT_FALSE(has(inBody, word)) << word;
    for (const char* word : {"static", "if", "return", "fn"})
        EXPECT_TRUE(has(inMethod, word)) << word;
    for (const char* word : {"var", "readonly", "insteadof"})
        EXPECT_FALSE(has(inMethod, word)) << word;
}

// Sets nothing but the PHP version; the other members of the environment keep their defaults, so
// the platform checks in these tests differ by version alone.
nodes::environments::PhpEnvironmentId Php(int32_t major, int32_t minor) {
    nodes::environments::PhpEnvironmentId id;
    id.PhpVersion = text::Version{major, minor};
    return id;
}

// Returns just the verdict and drops the version text that CheckTargetPlatform takes as its second
// argument. The node must derive from BaseLibraryNode; otherwise the reference cast throws
// std::bad_cast and the calling test fails.
int32_t Check(const nodes::INode& node, int32_t major, int32_t minor) {
    std::u16string version;
    return dynamic_cast<const BaseLibraryNode&>(node).CheckTargetPlatform(Php(major, minor), version);
}

TEST(ManualNodes, VariablesWithTypesRangesAndSummaries) {
    struct Row {
        const char* name;
        const char* type;
        // A pointer to the resource function, called when the row is checked. The test thus
        // follows the wording in PhpManual and does not repeat it.
        text::SharedString (*summary)();
    };
    const Row console[] = {{"argv", "string[]", &PhpManual::reserved_variables_argv},
                           {"argc", "int", &PhpManual::reserved_variables_argc}};
    const Row superglobals[] = {
        {"_COOKIE", "array", &PhpManual::reserved_variables_cookie},
        {"_ENV", "array", &PhpManual::reserved_variables_env},
        {"_FILES", "array", &PhpManual::reserved_variables_files},
        {"_GET", "array", &PhpManual::reserved_variables_get},
        {"GLOBALS", "array", &PhpManual::reserved_variables_globals},
        {"HTTP_RAW_POST_DATA", "array", &PhpManual::reserved_variables_httprawpostdata},
        {"_POST", "array", &PhpManual::reserved_variables_post},
        {"_REQUEST", "array", &PhpManual::reserved_variables_request},
        {"_SERVER", "array", &PhpManual::reserved_variables_server},
        {"_SESSION", "array", &PhpManual::reserved_variables_session},
    };
    // Takes a span so that one check serves both the table of two rows and the table of ten. A
    // failed ASSERT_EQ leaves just this lambda, which is enough to keep the loop from indexing
    // list out of range; the test itself goes on.
    auto check = [](const nodes::NodeList<nodes::IVariableNode>& list, std::span<const Row> rows) {
        ASSERT_EQ(list.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& node = dynamic_cast<const LibraryVariableNode&>(*list[i]);
            EXPECT_EQ(U8(node.Name().View()), rows[i].name);
            EXPECT_EQ(U8(node.TypeText().View()), rows[i].type);
            EXPECT_EQ(Text(node.Summary()), Text(rows[i].summary()));
            // Needed beside the comparison above, which would also pass if the node and the
            // resource were both empty.
            EXPECT_FALSE(node.Summary().IsEmpty());
        }
    };
    check(ManualNodes::ConsoleAppGlobalVariables(), console);
    check(ManualNodes::Superglobals(), superglobals);

    // Index 5 is HTTP_RAW_POST_DATA in the table above. Its three stages are tested at their
    // borders: unrestricted in 5.5, deprecated from 5.6 and removed in 7.0.
    const auto& raw = *ManualNodes::Superglobals()[5];
    EXPECT_EQ(Check(raw, 7, 0), nodes::INodePlatform::Removed);
    EXPECT_EQ(Check(raw, 5, 6), nodes::INodePlatform::DeprecatedInVersion);
    EXPECT_EQ(Check(raw, 5, 5), nodes::INodePlatform::NoRestriction);
    EXPECT_EQ(Check(*ManualNodes::Superglobals()[8], 8, 2), nodes::INodePlatform::NoRestriction);
    // Index 6 is _POST. PHP got the superglobals in 4.1, so 4.0 is the nearest version that must
    // be refused.
    EXPECT_EQ(Check(*ManualNodes::Superglobals()[6], 4, 0), nodes::INodePlatform::NotYetAvailable);

    // Help is a separate interface, so the variable node is cast across to it. Index 8 is _SERVER.
    const auto* server = dynamic_cast<const nodes::INodeWithHelp*>(ManualNodes::Superglobals()[8].get());
    EXPECT_EQ(Text(server->F1HelpUrl()), "https://www.php.net/manual/reserved.variables.server");
    const auto* argv = dynamic_cast<const nodes::INodeWithHelp*>(ManualNodes::ConsoleAppGlobalVariables()[0].get());
    EXPECT_EQ(Text(argv->F1HelpUrl()), "<none>");
}

TEST(ManualNodes, MagicMethodsWithParametersReturnTypesAndRanges) {
    struct Row {
        const char* name;
        const char* parameters; // name:type, "-" without a type
        const char* returnType;
        bool newIn74;
        // Tells whether a summary is present, not what it says; the wording is compared for __call
        // alone, after the loop.
        bool summary;
    } rows[] = {
        {"__construct", "", "", false, false},
        {"__destruct", "", "", false, true},
        {"__sleep", "", "", false, false},
        {"__wakeup", "", "", false, false},
        {"__toString", "", "", false, true},
        {"__invoke", "", "", false, true},
        {"__call", "method:string args:-", "", false, true},
        {"__callStatic", "method:string args:-", "", false, false},
        {"__set", "name:string value:-", "", false, true},
        {"__get", "name:string", "", false, true},
        {"__isset", "name:string", "", false, true},
        {"__unset", "name:string", "", false, true},
        {"__clone", "", "", false, true},
        {"__serialize", "", "array", true, false},
        {"__unserialize", "data:array", "", true, false},
    };
    const auto& methods = ManualNodes::MagicMethods();
    ASSERT_EQ(methods.size(), std::size(rows));
    for (std::size_t i = 0; i < methods.size(); ++i) {
        const auto& method = dynamic_cast<const LibraryFunctionNode&>(*methods[i]);
        const Row& row = rows[i];
        // The book's spelling stays ("__toString", not the shared "__tostring").
        EXPECT_EQ(U8(method.Name().View()), row.name);
        // Rebuilds the notation of the table from the node. For __call the first parameter gives
        // "method:string", and the second adds a space and "args:-" because its type is null,
        // which makes "method:string args:-".
        std::string parameters;
        for (const ParameterNode& parameter : method.Parameters()) {
            EXPECT_FALSE(parameter.IsByRef() || parameter.IsVariadic());
            EXPECT_TRUE(parameter.InitialValue.IsNull());
            parameters += (parameters.empty() ? "" : " ") + U8(parameter.Name.View()) + ":" +
                          (parameter.Type.IsNull() ? "-" : U8(parameter.Type.View()));
        }
        EXPECT_EQ(parameters, row.parameters) << row.name;
        EXPECT_EQ(U8(method.ReturnTypeText().View()), row.returnType) << row.name;
        EXPECT_EQ(!method.Summary().IsEmpty(), row.summary) << row.name;
        // 7.0 and 7.4 lie on the two sides of the border: __serialize and __unserialize are not
        // yet available in 7.0 and are free in 7.4, while the other methods are free in both.
        EXPECT_EQ(Check(method, 7, 0),
                  row.newIn74 ? nodes::INodePlatform::NotYetAvailable : nodes::INodePlatform::NoRestriction)
            << row.name;
        EXPECT_EQ(Check(method, 7, 4), nodes::INodePlatform::NoRestriction) << row.name;
    }
    // Index 6 is __call in the rows above.
    EXPECT_EQ(Text(methods[6]->Summary()), Text(PhpManual::magic_method_call()));
}

TEST(ManualNodes, PseudoFunctionsAreNewNodesOfTheLibrary) {
    // The nodes point back to this library, as the OwningLibrary check shows. It is declared
    // before the two lists so that it is destroyed after them.
    LibraryNode library(u"core", u"en");
    auto first = ManualNodes::GetFunctions(library);
    auto second = ManualNodes::GetFunctions(library);
    // Comes before the names, types and summaries are read, so the checks below also show that the
    // nodes can still give their texts once the table is freed.
    library.FreeStringTable();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NE(first[0], second[0]);
    const char* names[] = {"include", "include_once", "require", "require_once", "clone"};
    text::SharedString (*summaries[])() = {&PhpManual::function_include, &PhpManual::function_include_once,
                                           &PhpManual::function_require, &PhpManual::function_require_once,
                                           &PhpManual::function_clone};
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto& function = dynamic_cast<const LibraryFunctionNode&>(*first[i]);
        EXPECT_EQ(U8(function.Name().View()), names[i]);
        EXPECT_EQ(function.OwningLibrary(), &library);
        EXPECT_TRUE(function.ReturnTypeText().IsNull());
        EXPECT_EQ(Text(function.Summary()), Text(summaries[i]()));
        // The four include forms share one signature, a single string path. clone, at index 4,
        // takes other parameters and is checked after the loop.
        if (i < 4) {
            ASSERT_EQ(function.ParamsCount(), 1);
            EXPECT_EQ(Text(function.GetParameterName(0)), "path");
            EXPECT_EQ(Text(function.Parameters()[0].Type), "string");
        }
    }
    const auto& clone = dynamic_cast<const LibraryFunctionNode&>(*first[4]);
    ASSERT_EQ(clone.ParamsCount(), 2);
    EXPECT_EQ(Text(clone.GetParameterName(0)), "object");
    EXPECT_EQ(Text(clone.Parameters()[0].Type), "object");
    EXPECT_EQ(Text(clone.GetParameterName(1)), "withProperties");
    EXPECT_EQ(Text(clone.Parameters()[1].Type), "array");
    EXPECT_EQ(Text(clone.GetParameterInitValue(1)), "");
    // Two parameters but one required: object has to be given, while withProperties may be left
    // out.
    EXPECT_EQ(clone.RequiredParamsCount(), 1);
}

TEST(ManualNodes, DefaultBooksAreManualBooks) {
    auto books = ManualNodes::DefaultBooks();
    // Stops the test before front, back and index 9 are used on a list that may be too short.
    ASSERT_EQ(books.size(), 58u);
    EXPECT_EQ(U8(books.front()), "default");
    EXPECT_EQ(U8(books[9]), "dom");
    EXPECT_EQ(U8(books.back()), "zlib");
    std::vector<std::u16string> names;
    for (const std::u16string& name : manual::ManualProvider::GetBookNames())
        names.push_back(name);
    EXPECT_EQ(names.size(), 168u);
    // A subset check: each of the 58 default books has to be among the 168 manual books, in
    // exactly the same spelling. A default book that was renamed or dropped from the manual shows
    // up here by name.
    for (std::u16string_view book : books)
        EXPECT_NE(std::find(names.begin(), names.end(), book), names.end()) << U8(book);
}

TEST(ServerVariableProvider, KnownKeysWithTheirTypes) {
    const auto& provider = ServerVariableProvider::Instance();
    EXPECT_EQ(provider.Entries().size(), 25u);
    // The type names are compared as they are stored and not brought to one spelling: REQUEST_TIME
    // says "integer" while argc says "int".
    EXPECT_EQ(U8(*provider.TryGetType(u"REQUEST_TIME")), "integer");
    EXPECT_EQ(U8(*provider.TryGetType(u"REQUEST_TIME_FLOAT")), "double");
    EXPECT_EQ(U8(*provider.TryGetType(u"argc")), "int");
    // The same name has another type as a console variable, where argv is string[].
    EXPECT_EQ(U8(*provider.TryGetType(u"argv")), "array");
    // Keys are case-sensitive, like PHP array keys, so the lower-case form is unknown.
    EXPECT_FALSE(provider.TryGetType(u"request_time"));
    EXPECT_EQ(Text(ServerVariableProvider::GetDescription(u"PHP_SELF")),
              "The filename of the currently executing script, relative to the document root.");
    // Every key but the console ones has a description.
    for (const auto& entry : provider.Entries())
        EXPECT_EQ(ServerVariableProvider::GetDescription(entry.Key).IsNull(),
                  entry.Key == u"argv" || entry.Key == u"argc")
            << U8(entry.Key);
}

} // namespace
} // namespace quorvale::php::library
