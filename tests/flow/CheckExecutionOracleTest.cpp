// The diagnostic pass against PHP 8.2 running the fixtures of
// tests/flow/checks: each fixture function is called with argument sets that
// cover its branches (tools/oracles/check_runs.php, one PHP run for the
// list), and the fixtures under checks/compile are compiled with `php -l`.
// Each reported diagnostic of the codes below must show on its line as the
// warning or error PHP gives for it; conversely every "Undefined variable"
// warning on a read that no path assigns must be reported. A read that some
// other path assigns is marked "some path assigns" on its line.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "CheckCorpusSupport.h"
#include "IntrinsicFlowSupport.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace quorvale::php::controlflow::analysis {
namespace {

namespace fs = std::filesystem;

// Joined by literal concatenation, so QV_SOURCE_DIR has to be defined as a string literal.
const fs::path FixtureFolder = QV_SOURCE_DIR "/tests/flow/checks";

/// What PHP says for a code: the kinds of event ('W' warning, 'T' throwable
/// when the line runs, 'L' `php -l` error) and the text.
struct Shows {
    // Each letter of Kinds is an accepted Event kind, so "TL" takes either a throwable or a lint
    // error. Pattern is searched for anywhere in the event's text unless it starts with ^. The
    // patterns for throwables mostly begin with the class name, because the runner puts it in
    // front of the message.
    const char* Code;
    const char* Kinds;
    const char* Pattern;
};

// A diagnostic whose code has no row here is skipped by the comparison, so a new check is held
// against PHP only once it gets a row. PHP0415 and PHP0414 share their opening words; the quote
// after "constant" tells a plain constant from a class constant, which PHP prints unquoted with
// "::".
constexpr Shows ShownAs[] = {
    {"PHP1412", "W", "^Undefined variable \\$"},
    {"PHP0405", "T", "^TypeError: .*Return value must be of type .*, none returned"},
    {"PHP2426", "L", "A never-returning function must not return"},
    {"PHP1404", "T", "^TypeError: .*never-returning function must not implicitly return"},
    {"PHP0408", "T", "^TypeError: .*Return value must be of type .*, .* returned"},
    {"PHP0406", "T", "^TypeError: .*Argument #\\d+ .* must be of type .*, .* given"},
    {"PHP0423", "T", "^ArgumentCountError: Too few arguments"},
    {"PHP0417", "T", "^Error: Call to undefined function"},
    {"PHP0418", "T", "^Error: Call to undefined method"},
    {"PHP0413", "T", "^Error: Class \".*\" not found"},
    {"PHP0415", "T", "^Error: Undefined constant \""},
    {"PHP0414", "T", "^Error: Undefined constant [^\"]*::"},
    {"PHP1416", "T", "^Error: (Cannot access (private|protected)|Call to (private|protected))"},
    {"PHP2436", "T", "^Error: Cannot modify readonly property"},
    {"PHP1413", "T", "^Error: Non-static method .* cannot be called statically"},
    {"PHP2401", "T", "^Error: Cannot instantiate abstract class"},
    {"PHP2402", "T", "^Error: Cannot instantiate interface"},
    {"PHP2410", "T", "^Error: Cannot instantiate trait"},
    {"PHP2427", "T", "^Error: Cannot instantiate enum"},
    {"PHP1402", "T", "^Error: (Can only throw objects|Cannot throw objects)"},
    {"PHP2428", "L", "Cannot use \\[\\] for reading"},
    {"PHP2406", "TL", "Using \\$this when not in object context"},
    {"PHP2404", "L", "Cannot re-assign \\$this"},
    {"PHP2422", "T", "^Error: Unknown named parameter"},
    {"PHP2423", "L", "Cannot use positional argument after named argument"},
    {"PHP2424", "TL", "Named parameter .* overwrites previous argument"},
    {"PHP1405", "L", "\\$GLOBALS can only be modified"},
    {"PHP1406", "L", "Cannot acquire reference to \\$GLOBALS"},
};

// A throwable can carry several lines, and a diagnostic on any one of them matches. A lint event
// has exactly one.
struct Event {
    char Kind = 0;
    std::set<int32_t> Lines;
    std::string Text;
};

using Events = std::map<std::string, std::vector<Event>>;

// Does not descend into subfolders, so listing the fixture folder leaves out the fixtures under
// compile, which must be linted and not run. The order of a directory iterator is unspecified,
// hence the sort.
std::vector<std::string> PhpFiles(const fs::path& folder) {
    std::vector<std::string> files;
    // The canonical string is the key that joins everything later: the same path goes to PHP,
    // comes back in its output as the key of Events, and is stored in Reported::File. A different
    // spelling of it would make the lookups miss.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".php")
            files.push_back(fs::weakly_canonical(entry.path()).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Each name gets a leading space, so the result can be appended directly to a command or to "for f
// in".
std::string Quoted(const std::vector<std::string>& files) {
    std::string list;
    for (const auto& file : files)
        list += " '" + file + "'";
    return list;
}

/// "W <file>:<line> <text>" and "T <file>:<line>,<line> <text>" of the runner.
void ReadRuns(const std::string& output, Events& events) {
    // For example, "T /x/a.php:12,7 TypeError: m" gives kind T, the place "/x/a.php:12,7", the
    // lines {7, 12} and the text "TypeError: m", stored under "/x/a.php".
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // "# <file>" starts each fixture, events or not.
        if (line.rfind("# ", 0) == 0)
            events[line.substr(2)];
        // Output that is not an event, such as text echoed by a fixture, is passed over.
        if (line.size() < 3 || (line[0] != 'W' && line[0] != 'T') || line[1] != ' ')
            continue;
        const std::size_t space = line.find(' ', 2);
        const std::string place = line.substr(2, space - 2);
        // The last colon separates the line numbers, so a colon inside the path does no harm.
        const std::size_t colon = place.rfind(':');
        Event event{line[0], {}, space == std::string::npos ? "" : line.substr(space + 1)};
        std::istringstream numbers(place.substr(colon + 1));
        for (std::string number; std::getline(numbers, number, ',');)
            event.Lines.insert(std::stoi(number));
        events[place.substr(0, colon)].push_back(std::move(event));
    }
}

/// "PHP Fatal error:  <text> in <file> on line <n>" of `php -l`.
void ReadLint(const std::string& output, Events& events) {
    // The prefix "PHP " is optional because php writes the message with it to the error log and
    // without it to the display. Should both appear, the event is stored twice, which changes
    // nothing for tests that ask only whether one exists.
    static const std::regex fatal("(?:PHP )?Fatal error: +(.*) in (.*) on line (\\d+)");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, fatal))
            events[m[2].str()].push_back({'L', {std::stoi(m[3].str())}, m[1].str()});
}

struct Reported {
    std::string File;
    std::string Code;
    int32_t Line = 0;
    std::string Message;
};

std::vector<Reported> CheckFixtures(const std::vector<std::string>& files, std::vector<std::string>& failures) {
    std::vector<Reported> reported;
    for (const auto& file : files) {
        // A project of its own for each fixture keeps the declarations of one file from resolving
        // names in another, just as PHP lints each file by itself.
        auto project = testing::LibraryFlowProject::Create();
        // Must agree with the PHP version whose behaviour the results are compared with.
        testing::SetPhpVersion(*project, u"8.2");
        std::ifstream in(file, std::ios::binary);
        const std::u16string code = text::Utf8ToUtf16(
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        if (!project->Add(text::Utf8ToUtf16(file), code)) {
            ADD_FAILURE() << file << " does not parse";
            continue;
        }
        try {
            for (const auto& error : testing::CheckEveryRoutine(project->Units().back(), project->Tables()))
                reported.push_back({file, testing::CodeOf(error),
                                    error.Span().IsValid() ? testing::LineOf(code, error.Span().Start()) : 0,
                                    text::Utf16ToUtf8(error.ToString())});
        } catch (const std::exception& failure) {
            // Kept for a test of its own instead of failing here, so the other fixtures are still
            // checked.
            failures.push_back(fs::path(file).filename().string() + ": " + failure.what());
        }
        project->Dispose();
    }
    return reported;
}

// Line n of the file is at index n - 1.
std::vector<std::string> SourceLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// PHP and the analysis run once for the whole suite; the tests only compare the stored results,
// and so do not depend on their order.
class CheckExecutionOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // state_ stays null here, which is what SetUp looks for before a test body can dereference
        // it.
        if (!testing::PhpAvailable())
            return;
        state_ = new Runs;
        state_->Runs = PhpFiles(FixtureFolder);
        state_->Compiled = PhpFiles(FixtureFolder / "compile");
        ReadRuns(testing::RunPhp("'" QV_SOURCE_DIR "/tools/oracles/check_runs.php'" + Quoted(state_->Runs)),
                 state_->Seen);
        // Lint runs once per file in a shell loop, with standard error merged in so that the
        // message is caught on either stream.
        ReadLint(quorvale::testing::ReadCommandOutput("for f in" + Quoted(state_->Compiled) +
                                                      "; do php -n -l \"$f\"; done 2>&1"),
                 state_->Seen);
        std::vector<std::string> all = state_->Runs;
        all.insert(all.end(), state_->Compiled.begin(), state_->Compiled.end());
        state_->Diagnostics = CheckFixtures(all, state_->Failures);
    }
    static void TearDownTestSuite() {
        delete state_;
        state_ = nullptr;
    }
    void SetUp() override {
        if (!state_)
            QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    }

    // The first member has the name of the struct itself, which C++ permits only while the struct
    // declares no constructor.
    struct Runs {
        std::vector<std::string> Runs;
        std::vector<std::string> Compiled;
        Events Seen;
        std::vector<Reported> Diagnostics;
        std::vector<std::string> Failures;
    };
    static inline Runs* state_ = nullptr;
};

TEST_F(CheckExecutionOracleTest, TheRunnerSawEveryFixture) {
    // A fixture that did not load or lint would make every check below vacuous.
    for (const auto& file : state_->Runs)
        EXPECT_TRUE(state_->Seen.contains(file)) << file << ": the runner did not reach it";
    // ReadLint adds an entry only for a fatal error, so a file that lints without one is absent
    // from Seen. Fixtures ending in "_statement.php" are allowed to be absent.
    for (const auto& file : state_->Compiled)
        EXPECT_TRUE(state_->Seen.contains(file) || file.ends_with("_statement.php"))
            << file << ": php -l found nothing";
}

TEST_F(CheckExecutionOracleTest, EveryFixtureIsCheckedWithoutFailure) {
    // A fixture whose check throws loses all of its diagnostics.
    for (const auto& failure : state_->Failures)
        ADD_FAILURE() << failure;
}

TEST_F(CheckExecutionOracleTest, EveryReportedDiagnosticShowsOnItsLine) {
    std::map<std::string, std::size_t> confirmed;
    for (const auto& diagnostic : state_->Diagnostics) {
        const auto shows = std::find_if(std::begin(ShownAs), std::end(ShownAs),
                                        [&](const Shows& s) { return diagnostic.Code == s.Code; });
        if (shows == std::end(ShownAs))
            continue;
        const std::regex pattern(shows->Pattern);
        bool seen = false;
        // For PHP1412 the text "Undefined variable $x" yields the needle '$x' with its quotes, so
        // a report about $xs on the same line does not count. strchr would also find the
        // terminating zero of Kinds, so an event must have its letter set, as both readers do.
        if (const auto events = state_->Seen.find(diagnostic.File); events != state_->Seen.end())
            for (const auto& event : events->second)
                if (std::strchr(shows->Kinds, event.Kind) && event.Lines.contains(diagnostic.Line) &&
                    std::regex_search(event.Text, pattern) &&
                    // The variable PHP names is the one reported.
                    (diagnostic.Code != "PHP1412" ||
                     diagnostic.Message.find("'$" + event.Text.substr(event.Text.find('$') + 1) + "'") !=
                         std::string::npos))
                    seen = true;
        EXPECT_TRUE(seen) << fs::path(diagnostic.File).filename().string() << ":" << diagnostic.Line << " "
                          << diagnostic.Code << " " << diagnostic.Message << ": PHP 8.2 shows nothing like it there";
        // Adding 0 still creates the entry. A code that was reported but not confirmed is thus
        // missing from the gaps file and is printed with a count of 0.
        confirmed[diagnostic.Code] += seen ? 1 : 0;
    }
    // The codes no fixture gets reported: the checks not built yet, or
    // fixtures missing.
    std::ofstream gaps(std::string(QV_BINARY_DIR) + "/checks-execution-gaps.txt");
    for (const Shows& shows : ShownAs)
        if (!confirmed.contains(shows.Code))
            gaps << shows.Code << "\n";
    for (const Shows& shows : ShownAs)
        std::printf("%s %zu confirmed\n", shows.Code, confirmed.contains(shows.Code) ? confirmed[shows.Code] : 0);
}

TEST_F(CheckExecutionOracleTest, EveryUndefinedVariableWarningOnAnUnassignedReadIsReported) {
    std::size_t warnings = 0;
    for (const auto& file : state_->Runs) {
        const auto lines = SourceLines(file);
        const auto events = state_->Seen.find(file);
        if (events == state_->Seen.end())
            continue;
        // One read can warn once for each argument set that reaches it; each pair of line and
        // variable is counted once.
        std::set<std::pair<int32_t, std::string>> seen;
        for (const auto& event : events->second) {
            if (event.Kind != 'W' || event.Text.rfind("Undefined variable $", 0) != 0)
                continue;
            const int32_t line = *event.Lines.begin();
            // The range is tested before indexing, since the line comes from PHP's output and not
            // from this file list.
            if (line >= 1 && line <= static_cast<int32_t>(lines.size()) &&
                lines[static_cast<std::size_t>(line - 1)].find("some path assigns") != std::string::npos)
                continue;
            // Keeps the dollar sign, so the search below looks for '$x' in quotes, as the message
            // prints it.
            const std::string name = event.Text.substr(event.Text.find('$'));
            if (!seen.insert({line, name}).second)
                continue;
            ++warnings;
            const bool reported =
                std::any_of(state_->Diagnostics.begin(), state_->Diagnostics.end(), [&](const Reported& diagnostic) {
                    return diagnostic.File == file && diagnostic.Code == "PHP1412" && diagnostic.Line == line &&
                           diagnostic.Message.find("'" + name + "'") != std::string::npos;
                });
            EXPECT_TRUE(reported) << fs::path(file).filename().string() << ":" << line << " PHP warns \""
                                  << event.Text << "\", not reported";
        }
    }
    // Without this the test would pass when no warning is left to compare; at least 5 distinct
    // reads are required.
    EXPECT_GT(warnings, 4u) << "the fixtures lost their unassigned reads";
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
