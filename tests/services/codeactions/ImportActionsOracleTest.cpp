// The import and qualification actions held against PHP: in global code, a
// namespace, a braced namespace, after declare, beside plain and grouped use
// statements and beside a declaration of the same name, each import of a
// class, a function and a constant applied alone must lint and make the file
// print the qualified name the import meant; where the file's own
// declaration would clash no import is offered and the qualification does it.
#include "CodeActionsSupport.h"
#include "services/codeactions/CodeActionsResolver.h"

#include "../../ScriptOutput.h"
#include "types/NameUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quorvale::languageserver::codeactions {
namespace {

using testing::Document;
using testing::U8;
namespace php = quorvale::php;
using php::syntax::AliasKind;
using php::syntax::Span;

constexpr char16_t Lib[] = u"<?php\nnamespace Lib;\nclass Foo {}\nfunction foo() { return __FUNCTION__; }\n"
                           u"const FOO = 'Lib\\FOO';\n";

struct Usage {
    AliasKind Kind;
    const char16_t* Statement; // prints the name the written one means
    const char16_t* Name;      // the written name, found in the statement
};
constexpr Usage Usages[] = {
    {AliasKind::Type, u"echo Foo::class, \"\\n\";", u"Foo"},
    {AliasKind::Function, u"echo foo(), \"\\n\";", u"foo"},
    {AliasKind::Constant, u"echo FOO, \"\\n\";", u"FOO"},
};
constexpr const char* Expected[] = {"Lib\\Foo", "Lib\\foo", "Lib\\FOO"};

struct Fixture {
    const char* Name;
    const char16_t* Before; // the text before the usage statement
    const char16_t* After;
    bool Clash = false;
};
constexpr Fixture Fixtures[] = {
    {"global code", u"<?php\n\n", u"\n"},
    {"a namespace", u"<?php\nnamespace App;\n\n", u"\n"},
    {"a braced namespace", u"<?php\nnamespace App {\n    ", u"\n}\n"},
    {"after declare", u"<?php\ndeclare(strict_types=1);\n\n", u"\n"},
    {"after declare in a namespace", u"<?php\ndeclare(strict_types=1);\nnamespace App;\n\n", u"\n"},
    {"beside plain use statements", u"<?php\nnamespace App;\n\nuse Other\\Thing;\nuse function Other\\thing;\n\n",
     u"\n"},
    {"beside a grouped use", u"<?php\nnamespace App;\n\nuse Lib\\{Bar, Baz};\n\n", u"\n"},
    {"beside declarations of the same names",
     u"<?php\nnamespace App;\n\nclass Foo {}\nfunction foo() {}\nconst FOO = 1;\n\n", u"\n", true},
};

/// What PHP says of `code` with the library loaded first: the lint verdict
/// ("ok" or its message) and then the program's output.
std::string RunPhp(const std::string& code) {
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qv-import-oracle-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "lib.php") << U8(Lib);
    std::ofstream(dir / "doc.php") << code;
    const std::string doc = (dir / "doc.php").string();
    const std::string lint = quorvale::testing::ReadCommandOutput("php -l '" + doc + "' 2>&1");
    std::string result = lint.find("No syntax errors") != std::string::npos ? "ok" : lint;
    result += "|" + quorvale::testing::ReadCommandOutput("php -d auto_prepend_file='" + (dir / "lib.php").string() +
                                                         "' '" + doc + "' 2>&1");
    std::filesystem::remove_all(dir);
    return result;
}

/// The naming context in force at `offset` of the document.
const php::syntax::NamingContext& NamingAt(const Document& document, int32_t offset) {
    const php::syntax::ast::LangElement* found = nullptr;
    php::refactoring::codeactions::CodeActionsResolver::ForEachIntersecting(
        const_cast<php::syntax::ast::GlobalCode*>(&document.File().Root()), Span(offset, 0),
        [&](php::syntax::ast::LangElement* element) { found = element; });
    return php::controlflow::NameUtils::GetNamingContext(found);
}

TEST(ImportActionsOracleTest, EachImportLintsAndTheFilePrintsTheImportedName) {
    if (quorvale::testing::ReadCommandOutput("php -r 'echo 1;'") != "1")
        GTEST_SKIP() << "php is not installed";
    for (const Fixture& fixture : Fixtures)
        for (std::size_t u = 0; u < std::size(Usages); ++u) {
            const Usage& usage = Usages[u];
            const std::string where = std::string(fixture.Name) + ", " + U8(usage.Name);
            Document document;
            document.AddOther(u"/w/lib.php", Lib);
            document.Open(std::u16string(fixture.Before) + usage.Statement + fixture.After);
            const auto offset =
                static_cast<int32_t>(document.Code().find(usage.Name, std::u16string_view(fixture.Before).size()));
            const Span span(offset, static_cast<int32_t>(std::u16string_view(usage.Name).size()));
            CodeActionsRequest request = document.Request();
            request.SupportsCommand = [](std::u16string_view) { return false; };
            CodeActionsBag bag(std::move(request));
            CodeActionsResolver::SimpleNameActions(bag, NameInfo{span, php::syntax::Name(usage.Name)}, usage.Kind,
                                                   nullptr, document.Mapping(), NamingAt(document, offset));
            bool imported = false, qualified = false;
            for (const protocol::CodeAction& action : bag.GetCodeActions()) {
                const std::string title = U8(action.title.value_or(u""));
                // The file's own declarations are candidates too; the library's are meant here.
                if (title.find("Lib\\") == std::string::npos)
                    continue;
                if (title.starts_with("use "))
                    imported = true;
                else if (title.starts_with("\\"))
                    qualified = true;
                else
                    continue;
                const std::string applied = document.Applied(action);
                EXPECT_EQ(RunPhp(applied), "ok|" + std::string(Expected[u]) + "\n") << where << ": " << title << "\n"
                                                                                    << applied;
            }
            EXPECT_EQ(imported, !fixture.Clash) << where;
            EXPECT_TRUE(qualified) << where;
        }
}

} // namespace
} // namespace quorvale::languageserver::codeactions
