// Class, function and constant items imported (or written in full) into the
// layouts a PHP file has: every completed, resolved and edited file must
// compile under PHP 8.2, and there the completed name must name the item.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "CompletionFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::languageserver {
namespace {

using namespace testing;
using CompletionImportOracleTest = CompletionFixture;

// Opened on the server under this address and also written to disk as lib.php, so the declarations
// offered as candidates are the same ones PHP later loads.
constexpr const char* LibraryUri = "file:///work/app/lib.php";
// Echoing any of the three candidates prints its own qualified name: `__FUNCTION__` inside `foo`
// gives `Lib\foo`, and `BAR` holds its name as text. The four backslashes here are two in the PHP
// file, which a single-quoted PHP string reads as one. `Other`, `Another` and `other` are there
// for the layouts that already have use statements.
constexpr const char* Library = "<?php\nnamespace Lib;\nclass Foo {}\nclass Other {}\nclass Another {}\n"
                                "function foo() { return __FUNCTION__; }\nfunction other() {}\n"
                                "const BAR = 'Lib\\\\BAR';\n";

// The statement prints what the completed name resolved to, so a name bound to the clashing
// declaration shows up as `own`, or as a class name outside `Lib`, instead of `Name`.
struct Kind {
    const char16_t* Name;   // the candidate's qualified name
    const char* Label;
    const char* Statement;  // where the caret completes it
    const char* Clash;      // a declaration of the same name in the file
};
constexpr Kind Kinds[] = {
    {u"Lib\\Foo", "Foo", "echo Fo$0::class;", "class Foo {}"},
    {u"Lib\\foo", "foo", "echo fo$0;", "function foo() { return 'own'; }"},
    {u"Lib\\BAR", "BAR", "echo BA$0;", "const BAR = 'own';"},
};

// "{N}" is the case's own namespace suffix, "{D}" a clashing declaration,
// "{S}" the completed statement.
constexpr const char* Layouts[] = {
    "<?php\n{S}\n",
    "<?php\n{D}\n{S}\n",
    "<?php\nnamespace App{N};\n\n{S}\n",
    "<?php\nnamespace App{N};\n\n{D}\n\n{S}\n",
    "<?php\nnamespace Other{N} {\n}\nnamespace App{N} {\n    {S}\n}\n",
    "<?php\nnamespace Other{N} {\n    {D}\n}\nnamespace App{N} {\n    {S}\n}\n",
    "<?php\nnamespace App{N} {\n    {D}\n    {S}\n}\n",
    "<?php\ndeclare(strict_types=1);\n\n{S}\n",
    "<?php\ndeclare(strict_types=1);\nnamespace App{N};\n{S}\n",
    "<?php\nnamespace App{N};\n\nuse Lib\\Other;\nuse function Lib\\other;\n\n{S}\n",
    "<?php\nnamespace App{N};\n\nuse Lib\\{Other, Another};\n\n{S}\n",
    "<?php\nnamespace App{N};\nuse Lib\\Other;\n{D}\n{S}\n",
    "<?php\n/** A file. */\n\n{S}\n",
};

// The search goes on behind the inserted value, so a value may contain the key: doubling the
// backslash of `Lib\Foo` ends after one step. The key must not be empty, because an empty one is
// found again at every position.
std::string Replaced(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += value.size())
        text.replace(at, key.size(), value);
    return text;
}

// Each case is completed and resolved on the server, and the edited text is saved as a PHP file.
// After all cases are written, one PHP command compiles the files and a second runs them.
TEST_F(CompletionImportOracleTest, ImportedFilesCompileAndNameTheItem) {
    if (!quorvale::testing::ReadCommandOutput("php -v 2>/dev/null").starts_with("PHP 8.2"))
        QV_ORACLE_UNAVAILABLE("php 8.2 is not installed");
    OpenOther(LibraryUri, Library);
    const auto dir = std::filesystem::temp_directory_path() / ("qv-import-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "lib.php") << Library;
    // These three vectors run in parallel, one entry per file. Entry 0 is the library, which has
    // to come first because the cases use its function and constant when they run.
    std::vector<std::string> files{(dir / "lib.php").string()};
    std::vector<std::string> names{"library"};
    std::vector<std::string> expected{""};
    int number = 0;
    // Global names may be declared by one program of the run only.
    std::set<std::string> globalClashes;
    for (int32_t mode : {1, 2})
        for (const char* layout : Layouts)
            for (const Kind& kind : Kinds) {
                const std::string name = "mode " + std::to_string(mode) + " " + kind.Label + " in " + layout;
                SCOPED_TRACE(name);
                // A layout without `App{N}` puts its declarations into the global namespace, where
                // the numeric suffix cannot keep two cases apart.
                const bool global = std::string(layout).find("App{N}") == std::string::npos;
                const bool clashes = std::string(layout).find("{D}") != std::string::npos;
                // Only the second layout is both global and clashing. Its three kinds run in mode
                // 1 and are skipped in mode 2, since declaring `Foo` twice in one process is a
                // fatal error.
                if (global && clashes && !globalClashes.insert(kind.Label).second)
                    continue;
                s_.server.Options().AutoImport = mode;
                // The number grows only for cases that are kept, and gives each its own namespaces
                // and file name, such as `App7` in case7.php.
                std::string snippet = Replaced(layout, "{N}", std::to_string(++number));
                snippet = Replaced(snippet, "{D}", kind.Clash);
                snippet = Replaced(snippet, "{S}", kind.Statement);
                Open(snippet);
                const CompletionList list = Complete({Declared(kind.Name, true)});
                const CompletionItem* item = Labelled(list, text::Utf8ToUtf16(kind.Label));
                ASSERT_TRUE(item);
                std::optional<CompletionItem> resolved = Resolve(*item);
                ASSERT_TRUE(resolved);
                // A clash forces the full name only when it shares the statement's namespace. In
                // the layout that declares it inside `Other{N}`, the name is still free in
                // `App{N}`, so an import is expected there.
                const bool inFull = mode == 2 || (clashes && std::string(layout).find("Other{N} {\n    {D}") ==
                                                                 std::string::npos);
                EXPECT_EQ(resolved->AdditionalTextEdits.has_value(), !inFull) << Applied(*resolved, &list);
                const auto file = dir / ("case" + std::to_string(number) + ".php");
                // The temporary stream closes at the end of this statement, so the file is
                // complete before PHP reads it.
                std::ofstream(file) << Applied(*resolved, &list);
                files.push_back(file.string());
                names.push_back(name);
                // The runner's line is compared as a quoted string with doubled backslashes, so
                // `Lib\Foo` is expected as `"Lib\\Foo"`.
                expected.push_back(std::string("\"") + Replaced(text::Utf16ToUtf8(kind.Name), "\\", "\\\\") + "\"");
            }

    {
        // The inner block closes the listing, and so flushes it, before the commands below open
        // it.
        std::ofstream listing(dir / "files.list");
        for (const std::string& file : files)
            listing << file << '\n';
    }
    const std::string tools = std::string(QV_SOURCE_DIR) + "/tools/oracles/";
    // Compiled without running, one forked child per file.
    std::istringstream lint(quorvale::testing::ReadCommandOutput(
        "php -d opcache.enable_cli=1 '" + tools + "formatter_lint.php' '" + (dir / "files.list").string() +
        "' 4 </dev/null 2>/dev/null"));
    std::set<std::string> compiled;
    for (std::string line; std::getline(lint, line);)
        if (line.starts_with("OK "))
            compiled.insert(line.substr(3));
    // Then run in one process, the library first.
    std::istringstream run(quorvale::testing::ReadCommandOutput("php '" + tools + "run_programs.php' '" +
                                                                (dir / "files.list").string() +
                                                                "' </dev/null 2>/dev/null"));
    // A line `@ 5` selects the file at index 5 of `files`, and the following `= ` line is stored
    // as its output.
    std::map<std::size_t, std::string> outputs;
    std::size_t current = 0;
    for (std::string line; std::getline(run, line);) {
        if (line.starts_with("@ "))
            current = std::stoul(line.substr(2));
        else if (line.starts_with("= "))
            outputs[current] = line.substr(2);
    }
    // Starts behind the library, which has no expected output. A program that printed nothing gets
    // an empty entry from `outputs[i]` and fails, as no expected text is empty. The source goes
    // into the message because the directory is removed at the end.
    for (std::size_t i = 1; i < files.size(); ++i) {
        std::ifstream in(files[i]);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(compiled.contains(files[i])) << names[i] << "\n" << text.str();
        EXPECT_EQ(outputs[i], expected[i]) << names[i] << "\n" << text.str();
    }
    // Guards against a run that silently checks too little: 13 layouts, 3 kinds and 2 modes make
    // 78 cases, less the 3 skipped ones, plus the library, so 76 files.
    EXPECT_GT(files.size(), 60u);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace quorvale::php::languageserver
