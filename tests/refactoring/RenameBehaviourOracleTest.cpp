// A six-file program renamed one symbol at a time (reference search, then
// each reference's rename text): PHP prints after each rename what it
// printed before.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "RefactoringTestSupport.h"

#include "refactoring/NodeReferenceExtensions.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindKeywordVisitor.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace quorvale::php::refactoring {
namespace {

namespace fs = std::filesystem;

/// "NS" stands for each variant's own namespace, so that every variant runs
/// in one PHP process.
struct ProgramFile {
    // Doubles as the file's name in a variant's folder and, after "/fixture/", as its path in the
    // test project. The require_once lines of main.php spell the same names, so renaming an entry
    // means changing those lines too.
    const char* Name;
    const char16_t* Code;
};

constexpr ProgramFile Program[] = {
    {"shape.php", u"<?php\nnamespace NS;\ninterface Shape { public function area(): float; public function name(): string; }\n"},
    {"circle.php",
     u"<?php\nnamespace NS;\nclass Circle implements Shape {\n"
     u"    public function __construct(private float $radius) {}\n"
     u"    public function area(): float { return APPROX_PI * $this->radius ** 2; }\n"
     u"    public function name(): string { return 'circle'; }\n}\n"},
    {"square.php",
     u"<?php\nnamespace NS;\nclass Square implements Shape {\n"
     u"    public function __construct(public float $side) {}\n"
     u"    public function area(): float { return $this->side * $this->side; }\n"
     u"    public function name(): string { return 'square'; }\n}\n"},
    {"describe.php",
     u"<?php\nnamespace NS;\nconst APPROX_PI = 3.14;\n"
     u"function describe(Shape $shape, int $digits = 2): string {\n"
     u"    $label = $shape->name();\n    return $label . ' ' . number_format($shape->area(), $digits);\n}\n"},
    {"registry.php",
     u"<?php\nnamespace NS;\nclass Registry {\n    /** @var Shape[] */\n    private array $shapes = [];\n"
     u"    public function add(Shape $shape): static { $this->shapes[] = $shape; return $this; }\n"
     u"    /** @return Shape[] */\n    public function all(): array { return $this->shapes; }\n"
     u"    public static function make(): self { return new Registry(); }\n}\n"},
    {"main.php",
     u"<?php\nnamespace NS\\Main;\nrequire_once __DIR__ . '/shape.php';\nrequire_once __DIR__ . '/circle.php';\n"
     u"require_once __DIR__ . '/square.php';\nrequire_once __DIR__ . '/describe.php';\n"
     u"require_once __DIR__ . '/registry.php';\n"
     u"use NS\\Registry;\nuse NS\\Circle;\nuse function NS\\describe;\nuse const NS\\APPROX_PI;\n"
     u"$registry = Registry::make()->add(new Circle(radius: 2))->add(new \\NS\\Square(side: 3));\n"
     u"foreach ($registry->all() as $shape) {\n    echo describe($shape, digits: 1), \"\\n\";\n}\n"
     u"echo APPROX_PI, ' ', \\NS\\APPROX_PI, ' ', \\defined('NS\\APPROX_PI') ? 'defined' : 'missing', \"\\n\";\n"
     u"echo \\function_exists('NS\\describe') ? 'function' : 'none', \"\\n\";\n"
     u"$named = <<<TXT\n    NS\\describe\n    TXT;\necho \\function_exists($named) ? 'heredoc' : 'none', \"\\n\";\n"},
};

// One rename: where to put the caret in the unrenamed program and what to call the element found
// there.
struct RenameCase {
    const char* Name;
    // Index into Program.
    std::size_t File;
    /// The caret is on the first letter after this text's first occurrence.
    const char16_t* After;
    // Written without a dollar sign, for variables, parameters and properties as well.
    const char16_t* NewName;
};

// Entry k runs as variant k + 1, since variant 0 is the unrenamed program. Each After text must
// occur in the chosen file, and its first occurrence must stand right before the name meant. The
// new names must not already occur in the program, or a clash could change what it prints.
constexpr RenameCase Renames[] = {
    {"a class", 4, u"class ", u"ShapeList"},
    {"a function", 3, u"function ", u"summarize"},
    {"a constant", 3, u"const ", u"ROUGH_PI"},
    {"a variable", 3, u"    $", u"text"},
    {"a parameter", 3, u"Shape $", u"figure"},
    {"an interface method with two implementations", 0, u"function ", u"surface"},
    {"a promoted property passed by name", 1, u"private float $", u"size"},
    {"a public promoted property passed by name", 2, u"public float $", u"edge"},
    {"a static factory method", 4, u"static function ", u"create"},
    {"a parameter passed by name", 3, u"int $", u"precision"},
};

std::u16string Code(std::size_t file, std::u16string_view ns) {
    std::u16string code = Program[file].Code;
    // The search restarts at the beginning after each replacement, so the loop ends only because
    // ns itself does not contain "NS".
    for (std::size_t at; (at = code.find(u"NS")) != std::u16string::npos;)
        code.replace(at, 2, ns);
    return code;
}

/// The program's files after renaming the element at the case's caret.
std::vector<std::u16string> Renamed(const RenameCase& rename, std::u16string_view ns, std::string& failure) {
    auto project = testing::TestProject::Create();
    std::vector<std::shared_ptr<const nodes::project::IFileInfo>> files;
    std::vector<std::u16string> codes;
    for (std::size_t i = 0; i < std::size(Program); ++i) {
        // codes, files and Program share one index, which is how edits found in a project file
        // reach the right text below.
        codes.push_back(Code(i, ns));
        files.push_back(project->Add(u"/fixture/" + text::Utf8ToUtf16(Program[i].Name), codes.back()));
    }
    auto provider = RefactoringTypeProvider::Create(project->Tables());
    const std::u16string& home = codes[rename.File];
    // The offset lies between the first and second letter of the name. With namespace Qv1, "class
    // " in registry.php begins at 21, so the caret is 21 + 6 + 1 = 28, just after the R of
    // Registry.
    const int32_t caret = static_cast<int32_t>(home.find(rename.After) + std::u16string_view(rename.After).size() + 1);
    auto info = visitors::FindNodeVisitor::FindNodeAt(std::static_pointer_cast<const nodes::GlobalCodeNode>(files[rename.File]),
                                                      caret, provider.get(), true);
    // The unchanged texts still go back, one for each program file, so the caller can write and
    // run the variant; the failure text is what reports the problem.
    if (!info) {
        failure = "nothing at the caret";
        return codes;
    }
    std::vector<std::vector<std::pair<syntax::Span, std::u16string>>> edits(files.size());
    // A reference is matched to its text by the identity of its file object. One for which
    // GenerateRename gives no text leaves the code as it is.
    for (const NodeReference& reference : RefactoringFactory::FindReferencesAt(files, provider.get(), info.get()))
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].get() == static_cast<const nodes::project::IFileInfo*>(reference.File().get()))
                if (auto text = NodeReferenceExtensions::GenerateRename(reference, info->NodeKind(), rename.NewName))
                    edits[i].emplace_back(reference.Span(), *text);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The spans are offsets into the unrenamed text. Applying them from the last to the first
        // keeps the remaining ones valid: when $label becomes $text, shortening the later use does
        // not move the earlier one.
        std::sort(edits[i].begin(), edits[i].end(),
                  [](const auto& a, const auto& b) { return a.first.Start() > b.first.Start(); });
        for (const auto& [span, text] : edits[i])
            codes[i].replace(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()), text);
    }
    return codes;
}

// Writes variant 0 unrenamed and one variant for each rename, runs them all in one call, then
// compares each output with that of variant 0.
TEST(RenameBehaviourOracleTest, TheProgramPrintsTheSameAfterEachRename) {
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null").empty())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    visitors::RegisterKeywordAndLabelSearches();
    visitors::RegisterMemberSearches();
    // The process id keeps test processes running at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("qv-rename-behaviour-" + std::to_string(::getpid()));
    std::vector<std::string> mains;
    std::vector<std::vector<std::u16string>> variants;
    // Runs one past the number of renames, because variant v uses Renames[v - 1].
    for (std::size_t v = 0; v <= std::size(Renames); ++v) {
        // PHP refuses to declare the same class or function twice in a process, so the variants
        // can share one only with different namespaces.
        const std::u16string ns = u"Qv" + text::Utf8ToUtf16(std::to_string(v));
        std::vector<std::u16string> codes;
        if (v == 0) {
            for (std::size_t i = 0; i < std::size(Program); ++i)
                codes.push_back(Code(i, ns));
        } else {
            std::string failure;
            codes = Renamed(Renames[v - 1], ns, failure);
            // Does not stop the test, so the other renames are still checked.
            EXPECT_EQ(failure, "") << Renames[v - 1].Name;
        }
        // Each variant has a folder of its own because main.php loads its neighbours through
        // __DIR__.
        const fs::path folder = dir / ("v" + std::to_string(v));
        fs::create_directories(folder);
        for (std::size_t i = 0; i < codes.size(); ++i)
            std::ofstream(folder / Program[i].Name, std::ios::binary) << text::Utf16ToUtf8(codes[i]);
        mains.push_back((folder / "main.php").string());
        variants.push_back(std::move(codes));
    }
    std::map<std::size_t, std::string> outputs =
        quorvale::testing::RunProgramList(
            "php", fs::path(QV_SOURCE_DIR) / "tools/oracles/run_programs.php", dir / "programs.list", mains);
    // Comes before the assertion, which leaves the test when it fails and would otherwise leave
    // the folder behind.
    fs::remove_all(dir);
    // The lookups by outputs[v] below would quietly create an empty string for a missing key.
    ASSERT_EQ(outputs.size(), mains.size());
    // Each variant prints its own namespace; the rest must agree.
    const auto plain = [](std::string text, std::size_t v) {
        const std::string ns = "Qv" + std::to_string(v);
        for (std::size_t at; (at = text.find(ns)) != std::string::npos;)
            text.replace(at, ns.size(), "NS");
        return text;
    };
    const std::string before = plain(outputs[0], 0);
    // Guards against outputs that agree only because the program broke. The circle's area is 3.14
    // * 2 ** 2 = 12.56, printed with one digit as 12.6; "heredoc" appears only if the name inside
    // the heredoc resolves to the function.
    EXPECT_NE(before.find("circle 12.6"), std::string::npos) << before;
    EXPECT_NE(before.find("heredoc"), std::string::npos) << before;
    EXPECT_EQ(before.find("[diagnostic]"), std::string::npos) << before;
    for (std::size_t v = 1; v <= std::size(Renames); ++v) {
        EXPECT_EQ(plain(outputs[v], v), before) << Renames[v - 1].Name;
        // The rename changed something.
        bool changed = false;
        // The comparison text is built with the variant's own namespace, so that the namespace
        // alone does not count as a change.
        for (std::size_t i = 0; i < variants[v].size(); ++i)
            changed |= variants[v][i] != Code(i, u"Qv" + text::Utf8ToUtf16(std::to_string(v)));
        EXPECT_TRUE(changed) << Renames[v - 1].Name;
    }
}

} // namespace
} // namespace quorvale::php::refactoring
