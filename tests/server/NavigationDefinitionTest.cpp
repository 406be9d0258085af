// Definition and type definition through the server's handlers: "@inheritdoc"
// in its spellings, aliases, named arguments and what type definition keeps.
#include "server/NavigationHandlers.h"
#include "ServerFixture.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

using quorvale::languageserver::protocol::Location;
using quorvale::languageserver::protocol::Position;

// Asks the definition and type definition handlers directly, without JSON requests, where the name
// under a caret leads. `Ask` takes the caret mark out of the text, opens the text as a new
// document, calls one of the two handlers and reduces the locations to short strings that the rows
// can compare. Documents opened within a test stay in one project, so a counter gives them
// separate URIs and, where the text declares no namespace, separate namespaces.
class NavigationDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { s.Initialize(R"({"capabilities":{},"rootUri":"file:///qv-definition"})"); }

    // "line" of each location in the document, else its URI and line; the
    // document's "|" marks the caret.
    std::vector<std::string> Ask(std::string text, bool typeDefinition = false) {
        const Position position = testing::TakeCaret(text);
        const std::string uri = "file:///qv-definition/main" + std::to_string(++documents_) + ".php";
        // Each document its own namespace: the documents share one project.
        if (text.find("namespace") == std::string::npos && text.starts_with("<?php\n"))
            text.replace(0, 6, "<?php namespace R" + std::to_string(documents_) + ";\n");
        s.Open(uri, text);
        quorvale::languageserver::protocol::TypeDefinitionParams params;
        params.TextDocument.Uri = text::Utf8ToUtf16(uri);
        params.Position = position;
        const std::vector<Location> locations = typeDefinition
                                                    ? NavigationHandlers::HandleGotoTypeDefinition(s.server, params)
                                                    : NavigationHandlers::HandleGotoDefinition(s.server, params);
        std::vector<std::string> found;
        for (const Location& location : locations) {
            const std::string where = text::Utf16ToUtf8(location.Uri.value_or(u""));
            // Lines count from 0. A hit in the same document gives just `3`; one elsewhere gives
            // its URI, a colon and the line.
            found.push_back((where == uri ? "" : where + ":") + std::to_string(location.Range.Start.Line));
        }
        return found;
    }

    testing::ServerFixture s;
    int documents_ = 0;
};

TEST_F(NavigationDefinitionTest, InheritedDocumentationLeadsToTheParentMethod) {
    const std::string classes = "<?php\nclass P {\n  /** Parent doc. */\n  function f() {}\n}\n"
                                "interface I {\n  /** Interface doc. */\n  function g();\n}\n";
    const struct {
        const char* name;
        std::string code;
        std::vector<std::string> expected;
    } rows[] = {
        {"inline tag", classes + "class C extends P {\n  /** {@inheritdoc} */\n  function f() {}\n}\n", {"3"}},
        {"any case after the @", classes + "class C extends P {\n  /** @InheritDoc */\n  function f() {}\n}\n",
         {"3"}},
        {"an interface's method", classes + "class C implements I {\n  /** @inheritdoc */\n  function g() {}\n}\n",
         {"7"}},
    };
    for (const auto& row : rows) {
        std::string code = row.code;
        // The search leaves out the first letter, so `i` and `I` both fit, and tries `doc` before
        // `Doc`. It runs from the end because the tag is in the last class.
        const std::size_t tag = code.rfind("nheritdoc") != std::string::npos ? code.rfind("nheritdoc")
                                                                              : code.rfind("nheritDoc");
        // Three characters on puts the caret inside the word, as in `inhe|ritdoc`.
        code.insert(tag + 3, "|");
        EXPECT_EQ(Ask(code), row.expected) << row.name;
    }
}

TEST_F(NavigationDefinitionTest, DeclarationsBehindAliasesAndArguments) {
    const struct {
        const char* name;
        const char* code;
        bool typeDefinition;
        std::vector<std::string> expected;
    } rows[] = {
        {"an imported class through its alias", "<?php\nnamespace N {\n  class Target {}\n}\nnamespace {\n"
                                                "  use N\\Target as T;\n  new T|();\n}\n",
         false, {"2"}},
        {"a named argument: its function", "<?php\nfunction f($alpha, $beta) {}\nf(be|ta: 1);\n", false, {"1"}},
        {"a method is no type", "<?php\nclass A {\n  function m() {}\n}\n(new A)->m|();\n", true, {}},
        {"a class is its own type", "<?php\nclass A {}\n$a = new A|;\n", true, {"1"}},
        {"a constructor call: class and constructor", "<?php\nclass A {\n  function __construct() {}\n}\nnew A|;\n",
         false, {"1", "2"}},
        {"white space names nothing", "<?php\n\n  |  \n", false, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Ask(row.code, row.typeDefinition), row.expected) << row.name;
}

} // namespace
} // namespace quorvale::php::languageserver
