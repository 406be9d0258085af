// The unused-variable check against Debian's phpmd (rules UnusedLocalVariable
// and UnusedFormalParameter, tools/oracles/phpmd_unused.xml), one phpmd run
// over the check fixtures and the 500 corpus files of
// tests/flow/UnusedVariablesSample.txt. Each variable one side reports and the
// other not is put in a class; the classes and every difference are
// committed in tests/flow/UnusedVariablesPhpmd.tsv. The test fails when the
// agreement falls below 90 % of the committed one or a class grows more than
// 10 % (plus one); QV_RENEW_PHPMD_DIFFERENCES="<reason>" rewrites the file.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "CheckCorpusSupport.h"
#include "IntrinsicFlowSupport.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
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

// The path lies in the source tree, so a renewal rewrites the committed file itself, and a plain
// run reads its baseline from that same place.
const std::string DifferencesPath = QV_SOURCE_DIR "/tests/flow/UnusedVariablesPhpmd.tsv";

/// A variable as both sides name it: file, line of the report, name without "$".
struct Place {
    std::string File;
    int32_t Line = 0;
    std::string Name;
    auto operator<=>(const Place&) const = default;
};

// Returns the fixtures first, then the sample in the order of its list. Both sides get this one
// vector, so the paths in it are the spelling by which their reports are matched. A sample that
// cannot be opened adds nothing and shows up only in the size check of the test.
std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(QV_SOURCE_DIR "/tests/flow/checks"))
        if (entry.path().extension() == ".php")
            files.push_back(fs::weakly_canonical(entry.path()).string());
    // A directory iterator gives its entries in no specified order. Sorting here, before the
    // sample is appended, keeps the order of the files the same from run to run.
    std::sort(files.begin(), files.end());
    std::ifstream in(QV_SOURCE_DIR "/tests/flow/UnusedVariablesSample.txt");
    // Blank lines, "#" comments and paths that do not exist on this machine are passed over. The
    // test for an empty line has to come first, since line[0] is read right after it.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && fs::exists(line))
            files.push_back(line);
    return files;
}

// Runs phpmd once over all files and reads its text report line by line. The paths are joined by
// commas inside one pair of single quotes, so a path may hold neither character.
std::set<Place> Phpmd(const std::vector<std::string>& files) {
    std::string list;
    for (const auto& file : files)
        list += (list.empty() ? "" : ",") + file;
    const std::string output = quorvale::testing::ReadCommandOutput(
        "phpmd '" + list + "' text '" QV_SOURCE_DIR "/tools/oracles/phpmd_unused.xml' 2>&1");
    static const std::regex row("^(\\S+):(\\d+)\\s+Unused\\w+\\s+Avoid unused [\\w ]+ such as '\\$(\\w+)'");
    std::set<Place> places;
    std::istringstream in(output);
    // Standard error is mixed into the output, so lines that are no report row are expected here
    // and simply do not match. The set folds a variable reported twice on one line into one place.
    for (std::string line; std::getline(in, line);)
        if (std::smatch m; std::regex_search(line, m, row))
            places.insert({m[1].str(), std::stoi(m[2].str()), m[3].str()});
    return places;
}

struct Ours {
    std::set<Place> Places;
    std::map<std::string, std::vector<std::string>> Lines;
    /// Files whose check threw: left out of the comparison (the execution
    /// and corpus oracles report the failure).
    std::set<std::string> Failed;
};

// Adds every file to one project before the first routine is checked, so the tables handed to the
// checks are those of the whole set. Reports are turned into the form Phpmd() returns, which lets
// the test compare the two sets directly.
Ours Check(const std::vector<std::string>& files) {
    Ours ours;
    auto project = testing::LibraryFlowProject::Create();
    testing::SetPhpVersion(*project, u"8.2");
    std::map<std::u16string, std::u16string> texts;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream lines(bytes);
        for (std::string line; std::getline(lines, line);)
            ours.Lines[file].push_back(line);
        // The lines are stored before this test on purpose: phpmd may still report something in a
        // file our side does not take, and its class is then looked up from those lines.
        if (!text::IsValidUtf8(bytes))
            continue;
        std::u16string code = text::Utf8ToUtf16(bytes);
        // The text is kept because the spans of the errors are offsets into it. It is moved only
        // after Add has been given it, as the move takes the content out of the variable.
        if (project->Add(text::Utf8ToUtf16(file), code))
            texts[text::Utf8ToUtf16(file)] = std::move(code);
    }
    for (const auto& unit : project->Units()) {
        const std::u16string& code = texts[std::u16string(unit->FilePath())];
        std::vector<errors::CommonError> errors;
        // One file whose check throws must not end the whole run. The vector is assigned only when
        // the call returns, so a failed file adds no places at all, and its entry in Failed keeps
        // phpmd's reports there from counting as differences.
        try {
            errors = testing::CheckEveryRoutine(unit, project->Tables());
        } catch (const std::exception& failure) {
            ours.Failed.insert(text::Utf16ToUtf8(unit->FilePath()));
            std::printf("not compared, the check failed: %s: %s\n", text::Utf16ToUtf8(unit->FilePath()).c_str(),
                        failure.what());
            continue;
        }
        for (const auto& error : errors)
            if (testing::CodeOf(error) == "PHP0421" && error.Span().IsValid()) {
                // The argument is the name; the span starts at its "$".
                const auto start = static_cast<std::size_t>(error.Span().Start());
                const auto length = static_cast<std::size_t>(error.Span().Length());
                // For "$foo" at offset 10 the span has length 4, and the name is the 3 characters
                // from offset 11. A span that reaches past the text gives an empty name, which can
                // match no phpmd row since the pattern asks for at least one word character.
                std::u16string name = start + length <= code.size() ? code.substr(start + 1, length - 1) : u"";
                ours.Places.insert({text::Utf16ToUtf8(unit->FilePath()), testing::LineOf(code, error.Span().Start()),
                                    text::Utf16ToUtf8(name)});
            }
    }
    // The places, lines and paths in the result are strings of their own, so nothing returned
    // refers to the project after this.
    project->Dispose();
    return ours;
}

/// Why one side reports a variable the other does not, guessed from the
/// source: the skips of our check first, then what phpmd counts as a use.
std::string ClassOf(const Place& place, bool ours, const std::vector<std::string>& lines) {
    // A line number outside the file gives an empty line instead of an invalid index. None of the
    // searches below then matches, so unless its name decides first, a phpmd report ends up as
    // "never assigned".
    const std::string line =
        place.Line >= 1 && place.Line <= static_cast<int32_t>(lines.size()) ? lines[place.Line - 1] : "";
    const std::string variable = "$" + place.Name;
    std::size_t mentions = 0;
    // Counts the variable in the whole file, not just in its routine. The character after the name
    // must not continue it: "$ab = $a + $a;" holds two mentions of "$a", not three. The cast is
    // needed because isalnum is undefined for negative char values.
    for (const auto& text : lines)
        for (std::size_t at = text.find(variable); at != std::string::npos; at = text.find(variable, at + 1))
            if (at + variable.size() >= text.size() ||
                !(std::isalnum(static_cast<unsigned char>(text[at + variable.size()])) ||
                  text[at + variable.size()] == '_'))
                ++mentions;
    std::string lower = place.Name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The first match wins, so the order is part of the result: "function f(&$a)" is a skip by
    // reference, not a parameter. The returned texts are also the keys in the committed file. A
    // reworded one counts as a new class, for which no difference is allowed until the file is
    // renewed.
    if (!ours) {
        if (place.Name == "scope" || lower.find("workaround") != std::string::npos)
            return "our skip: $scope or a workaround name";
        if (line.find("&" + variable) != std::string::npos)
            return "our skip: by reference";
        if (line.find(variable + " = new ") != std::string::npos)
            return "our skip: an object that may have a destructor";
        if (line.find("function") != std::string::npos || line.find("fn") != std::string::npos)
            return "phpmd only: parameter";
        if (line.find(" as ") != std::string::npos)
            return "phpmd only: foreach variable";
        if (line.find("catch") != std::string::npos)
            return "phpmd only: caught exception";
        // Covers "list(", the first item of a short list and later items: in "[$a, $b] = f();" the
        // variable $b is found by ", $b". This has to stay behind the parameter test, because
        // "function f($a, $b)" holds ", $b" as well.
        if (line.find("list(") != std::string::npos || line.find("[" + variable) != std::string::npos ||
            line.find(", " + variable) != std::string::npos)
            return "phpmd only: list item";
        if (line.find(variable + " =") == std::string::npos && line.find(variable + "=") == std::string::npos)
            return "phpmd only: never assigned (a read or check only)";
        return "phpmd only: other";
    }
    if (line.find("function") != std::string::npos || line.find("fn") != std::string::npos)
        return "ours only: parameter (phpmd skips overrides, interfaces and some methods)";
    // Any second mention in the file is enough, and this comes before the foreach test. The
    // foreach class below therefore holds only variables that the file names once.
    if (mentions > 1)
        return "ours only: assigned again before any read, or read only by itself";
    if (line.find(" as ") != std::string::npos)
        return "ours only: foreach variable";
    return "ours only: other";
}

TEST(UnusedVariablesPhpmdOracleTest, DifferencesStayInTheirClasses) {
    if (std::system("phpmd --version > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("phpmd is not installed (scripts/install-deps)");
    const auto files = Files();
    // This floor and the next one stop the test before it compares against missing input. The
    // floor of 400 leaves room for some corpus paths that do not exist on this machine.
    ASSERT_GT(files.size(), 400u) << "the sample of corpus files is missing";
    const auto theirs = Phpmd(files);
    ASSERT_GT(theirs.size(), 50u) << "phpmd reported almost nothing: did it run?";
    const Ours ours = Check(files);

    std::size_t agreed = 0;
    std::map<std::string, std::vector<std::string>> classes;
    for (const auto& place : theirs) {
        // Only phpmd's side needs this filter, since Check() records no place for a file that
        // failed.
        if (ours.Failed.contains(place.File))
            continue;
        if (ours.Places.contains(place)) {
            ++agreed;
            continue;
        }
        // The lookup throws if phpmd spells a path differently from Files(), so such a mismatch
        // cannot pass as an ordinary difference.
        classes[ClassOf(place, false, ours.Lines.at(place.File))].push_back(place.File + ":" +
                                                                           std::to_string(place.Line) + " $" +
                                                                           place.Name);
    }
    for (const auto& place : ours.Places)
        if (!theirs.contains(place))
            classes[ClassOf(place, true, ours.Lines.at(place.File))].push_back(
                place.File + ":" + std::to_string(place.Line) + " $" + place.Name);

    // Each row starts with a cell that names its kind, and cells are split by tabs. Only the
    // "agreed" and "class" rows are read back below; the others are there for the reader. The map
    // and the sets are ordered, so an unchanged result gives an unchanged table.
    std::ostringstream table;
    table << "agreed\t" << agreed << "\nphpmd\t" << theirs.size() << "\nours\t" << ours.Places.size() << "\n";
    for (const auto& [name, places] : classes)
        table << "class\t" << name << "\t" << places.size() << "\n";
    for (const auto& [name, places] : classes)
        for (const auto& place : places)
            table << "difference\t" << name << "\t" << place << "\n";
    std::printf("phpmd %zu, ours %zu, agreed %zu\n", theirs.size(), ours.Places.size(), agreed);

    // A variable that is set but empty does not renew anything. With a reason given, the test
    // writes the file and returns before any comparison, so a renewal run says nothing about
    // growth.
    if (const char* reason = std::getenv("QV_RENEW_PHPMD_DIFFERENCES"); reason && *reason) {
        char date[32];
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
        std::ofstream out(DifferencesPath);
        // These lines start with "#", so their first cell is neither "agreed" nor "class" and the
        // reader below passes over them.
        out << "# Unused variables: our check against phpmd's UnusedLocalVariable and UnusedFormalParameter over\n"
               "# tests/flow/checks and tests/flow/UnusedVariablesSample.txt; every difference by class.\n"
            << "# renewed " << date << ": " << reason << "\n"
            << table.str();
        return;
    }
    std::size_t committedAgreed = 0;
    std::map<std::string, std::size_t> committed;
    std::ifstream in(DifferencesPath);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        // The kind and the number of cells must both fit. The "difference" rows have three cells
        // too and are told apart by the first one alone.
        if (cells.size() == 2 && cells[0] == "agreed")
            committedAgreed = std::stoul(cells[1]);
        else if (cells.size() == 3 && cells[0] == "class")
            committed[cells[1]] = std::stoul(cells[2]);
    }
    ASSERT_FALSE(committed.empty() && committedAgreed == 0) << DifferencesPath << " could not be read";
    EXPECT_GE(static_cast<double>(agreed), 0.9 * static_cast<double>(committedAgreed))
        << "fewer variables agree with phpmd than " << DifferencesPath << " says";
    // Walks the classes of this run only, so a class that shrank or vanished passes and just
    // growth fails.
    for (const auto& [name, places] : classes) {
        const auto base = committed.find(name);
        // The division drops the remainder: a committed 25 allows 25 + 2 + 1 = 28, and a committed
        // 5 allows 6. A class the file does not list allows 0, so its first difference fails. A
        // class exists only once something was pushed into it, which makes front() valid below.
        const std::size_t allowed = base == committed.end() ? 0 : base->second + base->second / 10 + 1;
        EXPECT_LE(places.size(), allowed) << name << ": " << places.size() << " differences, e.g. "
                                          << places.front();
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
