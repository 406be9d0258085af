// Forms whose acceptance depends on the PHP version, at each level we ship,
// against `php -l`'s parser of that version (Debian's 8.2 and php-wasm's 7.4 to 8.5).
#include "OracleAvailability.h"
#include "ParserTestSupport.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/FatalErrors.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace quorvale::php::syntax::testing {
namespace {

namespace fs = std::filesystem;

struct Form {
    const char* Code;
};

const Form Forms[] = {
    // A heredoc inside an interpolation: the enclosing heredoc's label closes it again.
    {"<?php\n$a = ['x' => 1];\necho \"{$a[<<<X\nx\nX]}\";"},
    {"<?php\necho <<<A\n{$a[<<<B\nb\nB]} tail\nA;\n"},
    {"<?php\necho <<<A\n${a[<<<B\nb\nB]}\nA;\n"},
    {"<?php\necho <<<A\n{$a[<<<'B'\nb\nB]}\nA;\n"},
    {"<?php\necho `{$a[<<<B\nb\nB]}`;"},
    {"<?php\necho <<<A\n  {$a[<<<A\n    inner\n    A]} {$b[<<<C\n  {$c[<<<D\nd\nD]}\n  C]}\n  A;\necho 1;\n"},
    {"<?php\necho <<<A\n{$a[<<<B\nb\nB]}\nB\nA;\n"},
    // PHP 8.5: `final` on a promoted constructor parameter, attributes on global constants.
    {"<?php\nclass C { public function __construct(final public int $x) {} }"},
    {"<?php\nclass C { public function __construct(final int $x, public final readonly int $y = 1) {} }"},
    {"<?php\nfunction f(final $x) {}"},
    {"<?php\n#[A]\nconst X = 1;"},
    {"<?php\n/** doc */\n#[A] #[B(1)]\nconst X = 1, Y = 2;"},
    {"<?php\nnamespace N {\n  #[A]\n  const X = 1;\n}"},
    {"<?php\nfunction f() {\n  #[A]\n  const X = 1;\n}"},
    // PHP 8.5: the (void) cast, a statement or a for expression and never an
    // operand; before, "(void)" is a constant in parentheses.
    {"<?php\n(void) f();"},
    {"<?php\n( VOID ) $a = 1;"},
    {"<?php\nfor ((void) f(), (void) g();; (void) h(), $i++) {}"},
    {"<?php\necho (void);"},
    {"<?php\n(void)(1);"},
    {"<?php\necho (void) f();"},
    {"<?php\n$x = (void) f();"},
    {"<?php\nf((void) $a);"},
    // PHP 8.4: member access, item and call on a `new` without parentheses.
    {"<?php\nnew A()->m();"},
    {"<?php\nnew A()::X;"},
    {"<?php\n$v = new A()['k'];"},
    {"<?php\nnew A()();"},
    {"<?php\nnew class {}->m();"},
    {"<?php\n$x = new A(1)\n  ?->m();"},
    {"<?php\n$x = new A->m();"},
    {"<?php\n$x = (new A())->m();"},
    // Negative string offsets in an interpolation (7.1).
    {"<?php\necho \"$a[-1] $a[-0] $a[0]\";"},
};

struct Oracle {
    const char* Version;
    /// Debian's CLI rather than php-wasm.
    bool Debian = false;
};

const Oracle Oracles[] = {{"7.4"}, {"8.0"}, {"8.1"}, {"8.2"}, {"8.2", true}, {"8.3"}, {"8.4"}, {"8.5"}};

struct Ours {
    bool Accepted = false;
    int32_t Line = 0;
};

Ours ParseAt(const std::string& utf8, LanguageFeatures level) {
    RecordingSink sink;
    std::u16string source = text::Utf8ToUtf16(utf8);
    auto unit = CodeSourceUnit::ParseCode(source, u"levels.php", nullptr, &sink, level);
    Ours ours;
    ours.Accepted = unit->Ast() != nullptr;
    for (const ErrorRecord& e : sink.Errors)
        if (e.Id == FatalErrors::syntax_error.Id()) {
            ours.Line =
                1 + static_cast<int32_t>(std::count(source.begin(), source.begin() + e.Position.Start(), u'\n'));
            break;
        }
    return ours;
}

TEST(ParserLevelsOracleTest, EachFormParsesAtTheLevelsPhpAcceptsIt) {
    if (PhpWasmCommand("8.5").empty() || std::system("node --version >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    fs::path work = fs::path(QV_BINARY_DIR) / "parser-oracle" / "levels";
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> files;
    for (std::size_t i = 0; i < std::size(Forms); ++i) {
        fs::path file = work / ("f" + std::to_string(i) + ".php");
        std::ofstream(file, std::ios::binary) << Forms[i].Code;
        files.push_back(file.string());
    }
    std::vector<bool> accepted(std::size(Forms)), refused(std::size(Forms));
    for (const Oracle& oracle : Oracles) {
        std::vector<Verdict> php = PhpVerdicts(files, work, oracle.Debian ? Php82 : PhpWasmCommand(oracle.Version));
        const LanguageFeatures level = *LanguageLevelOf(oracle.Version);
        for (std::size_t i = 0; i < std::size(Forms); ++i) {
            const Form& form = Forms[i];
            const std::string where =
                std::string(oracle.Debian ? "Debian's " : "php-wasm ") + oracle.Version + ": " + form.Code;
            ASSERT_FALSE(php[i].Kind.empty()) << "no verdict from " << where;
            ASSERT_NE(php[i].Kind, "OTHER") << php[i].Message << " from " << where;
            Ours ours = ParseAt(form.Code, level);
            accepted[i] = accepted[i] || php[i].Accepted;
            refused[i] = refused[i] || !php[i].Accepted;
            EXPECT_EQ(ours.Accepted, php[i].Accepted) << where << "\nPHP: " << php[i].Kind << " " << php[i].Message;
            if (!ours.Accepted && !php[i].Accepted) {
                EXPECT_EQ(ours.Line, php[i].Line) << where << "\nPHP: " << php[i].Message;
            }
        }
    }
    const auto acceptedSomewhere = std::count(accepted.begin(), accepted.end(), true);
    const auto refusedSomewhere = std::count(refused.begin(), refused.end(), true);
    // The table holds forms on both sides of a version line, not only forms every version agrees on.
    EXPECT_GE(acceptedSomewhere, 20);
    EXPECT_GE(refusedSomewhere, 15);
}

} // namespace
} // namespace quorvale::php::syntax::testing
