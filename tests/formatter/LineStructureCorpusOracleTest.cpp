// The chain as it stands, in every code style, over the corpus: no result is
// refused by the edit check or the token check; PHP 8.2 compiles every output
// whose input it compiles, and its token_get_all sees the same significant
// tokens; format-off regions keep their bytes; a second run changes almost
// nothing; and with IndentHeredoc (PER) every heredoc keeps its value by
// PHP-Parser, while at language level 7.2 no closing marker moves.
//
// CI runs a fixed subset of about 500 files; QV_FORMATTER_FULL_CORPUS=1 runs
// every file (see the code map for the command). The corpus holds no
// format-off region, so excerpts of its files with regions added
// (tests/formatter/fixtures/format-off) run with it.
#include "CorpusFiles.h"
#include "FormatterTestSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "syntax/lexer/Lexer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace quorvale::testing::formatter {
namespace {

namespace fs = std::filesystem;
using php::formatter::PhpFormatter;
using php::formatter::helpers::EditHelper;
using php::formatter::helpers::TokenExtensions;
using namespace php::formatter::settings;

// Used as an array size and as a loop bound whose values are cast back to CodeStyle, so the styles
// must be numbered from 0 without gaps, with Count last.
constexpr int StyleCount = static_cast<int>(CodeStyle::Count);
constexpr int Per = static_cast<int>(CodeStyle::PER);
/// An output equal to its input.
constexpr int32_t Unchanged = -1;
/// No output: refused, or not parsed again.
constexpr int32_t None = -2;

// The numbers cover every file, while Refusals and FormatOffFailures stop at a few entries to keep
// the log short. Files counts inputs that parsed, and Refused also includes outputs that could not
// be parsed again.
struct StyleTotals {
    int Files = 0, Refused = 0, Unstable = 0, FormatOffRegions = 0;
    std::vector<std::string> Refusals, UnstableExamples, FormatOffFailures;
};

// Filled once by Corpus() and then read by the tests. Inputs, OutputOf and HasHeredoc share one
// index, so they must have the same length.
struct Results {
    fs::path Dir;
    std::vector<std::string> Inputs;
    /// Inputs from here on are the format-off fixtures.
    std::size_t FixturesFrom = 0;
    /// Written outputs, each content once per input.
    std::vector<std::string> Outputs;
    // For each input and style, either an index into Outputs or one of the two negative constants.
    // A value of 3 means Outputs[3], the file 3.php; readers test for zero or more to pick out the
    // changed outputs.
    std::vector<std::array<int32_t, StyleCount>> OutputOf;
    std::vector<bool> HasHeredoc;
    std::array<StyleTotals, StyleCount> Totals;
    // Both numbers are complete, while MovedMarkers72 names the first five files at most.
    int HeredocFiles72 = 0, Moved72 = 0;
    std::vector<std::string> MovedMarkers72;
    double Seconds = 0;
};

// Span::Invalid() asks for the whole file. Callers make sure that Root() is not null first.
std::u16string Format(const Document& document, const std::shared_ptr<IFormatSettings>& settings) {
    return PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), settings, Span::Invalid()).Text;
}

std::shared_ptr<IFormatSettings> StyleSettings(int style) {
    return FormatSettingExtensions2::With(std::make_shared<FormatSettings>(), CodeStyle(style));
}

// Binary mode keeps CR and LF as the formatter left them. The stream is a temporary, so the file
// is closed by the end of the statement and complete when PHP reads it.
void WriteUtf8(const fs::path& path, std::u16string_view text) {
    std::ofstream(path, std::ios::binary) << Utf8(text);
}

// The spans are offsets into text, and the END token is not part of the result. The language level
// matches the one CheckFile parses with, so both see the same tokens.
std::vector<std::pair<php::syntax::Tokens, Span>> Lex(std::u16string_view text) {
    std::vector<std::pair<php::syntax::Tokens, Span>> tokens;
    php::syntax::Lexer lexer(text, {}, nullptr, php::syntax::LanguageFeatures::PhpLevel84);
    for (php::syntax::Tokens token; (token = lexer.GetNextToken()) != php::syntax::Tokens::END;)
        tokens.emplace_back(token, lexer.TokenPosition());
    return tokens;
}

/// From each line comment that turns formatting off up to the next that turns
/// it on (or the end): the text formatting must leave alone. The white space
/// before the "on" comment leads to formatted code and is not part of it.
std::vector<std::u16string_view> FormatOffRegions(std::u16string_view code) {
    // The regions are views into code, so the caller must keep that string alive and unchanged
    // while it uses them.
    std::vector<std::u16string_view> regions;
    // Tells whether the last directive in a comment is of the wanted kind. A comment with an off
    // line followed by an on line therefore carries on and not off; one without a directive
    // carries neither.
    auto carries = [&](std::u16string_view comment, bool on) {
        bool found = false;
        for (std::size_t start = 0; start < comment.size();) {
            // Without a further line break the search gives npos, which min turns into the end of
            // the comment. CRLF yields an empty line between its two characters, which matches no
            // directive.
            std::size_t end = std::min(comment.find_first_of(u"\r\n", start), comment.size());
            std::u16string_view line = comment.substr(start, end - start);
            bool isOn = TokenExtensions::IsCommentDirective(line, u"@php-format on") ||
                        TokenExtensions::IsCommentDirective(line, u"@formatter:on");
            bool isOff = !isOn && (TokenExtensions::IsCommentDirective(line, u"@php-format off") ||
                                   TokenExtensions::IsCommentDirective(line, u"@formatter:off"));
            if (isOn || isOff)
                found = isOn == on;
            start = end + 1;
        }
        return found;
    };
    // npos means that formatting is on. Any other value is where the open region began.
    std::size_t offAt = std::u16string_view::npos;
    for (const auto& [token, span] : Lex(code)) {
        // Going by tokens rather than by a text search means that the same words in a string or in
        // inline HTML open no region.
        if (token != php::syntax::Tokens::T_COMMENT)
            continue;
        std::u16string_view comment =
            code.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
        // A second off inside an open region, or an on without one, changes nothing, so regions
        // never nest or overlap.
        if (offAt == std::u16string_view::npos && carries(comment, false)) {
            offAt = static_cast<std::size_t>(span.Start());
        } else if (offAt != std::u16string_view::npos && carries(comment, true)) {
            // The off comment lies before this one, so Start() is at least 1 and the subtraction
            // cannot wrap. With the on comment at 31, blank characters at 29 and 30 and code
            // ending at 28, the search returns 28 and the region ends before 29.
            std::size_t end = code.find_last_not_of(u" \t\r\n", static_cast<std::size_t>(span.Start()) - 1) + 1;
            regions.push_back(code.substr(offAt, end - offAt));
            offAt = std::u16string_view::npos;
        }
    }
    // A region that is never closed runs to the end of the file.
    if (offAt != std::u16string_view::npos)
        regions.push_back(code.substr(offAt));
    return regions;
}

std::vector<std::string> FormatOffFixtures() {
    std::vector<std::string> files;
    for (const auto& entry :
         fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "tests" / "formatter" / "fixtures" / "format-off"))
        if (entry.path().extension() == ".php")
            files.push_back(entry.path().string());
    // A directory is listed in no fixed order; sorting gives the fixtures the same place in Inputs
    // on each run.
    std::sort(files.begin(), files.end());
    return files;
}

/// The code with every "off" directive made unreadable, at the same offsets:
/// what the formatter would see if it ignored the directives.
std::u16string WithoutOffDirectives(std::u16string code) {
    for (std::u16string_view directive : {u"@php-format off", u"@formatter:off"})
        for (std::size_t at = 0; (at = code.find(directive, at)) != std::u16string::npos; at += directive.size())
            code[at + directive.size() - 1] = u'X';
    return code;
}

/// Each closing marker's line up to the end of its label.
std::vector<std::u16string> ClosingMarkers(std::u16string_view code) {
    std::vector<std::u16string> markers;
    for (const auto& [token, span] : Lex(code)) {
        if (token != php::syntax::Tokens::T_END_HEREDOC)
            continue;
        auto end = static_cast<std::size_t>(span.Start() + span.Length());
        // The token may begin with a line break or blanks, so the label is looked for first and
        // its line start is then searched backwards from there. An indented marker thus yields its
        // indentation plus the label, and comparing two such lists shows a changed column.
        std::size_t label = code.find_first_not_of(u" \t\r\n", static_cast<std::size_t>(span.Start()));
        std::size_t lineStart = code.find_last_of(u"\r\n", label == 0 ? 0 : label - 1);
        lineStart = lineStart == std::u16string_view::npos ? 0 : lineStart + 1;
        markers.emplace_back(code.substr(lineStart, end - lineStart));
    }
    return markers;
}

// At most 100 characters, up to 60 of them before the place: at 200 the excerpt starts at 140, and
// below 60 it starts at 0. The caller's position is never past the end of the text, which substr
// requires.
std::string Excerpt(std::u16string_view text, std::size_t at) {
    std::size_t from = at < 60 ? 0 : at - 60;
    return Utf8(text.substr(from, 100));
}

// Takes one input through each style: format, edit check, token check, format-off regions, parse
// again, second run, then the output file. A refusal ends the work for that style alone. The PHP
// tests later work from the files and indexes left here.
void CheckFile(std::size_t index, Results& results) {
    const std::string& path = results.Inputs[index];
    std::u16string code = ReadText(path);
    Document document(code, php::syntax::LanguageFeatures::PhpLevel84);
    auto& outputOf = results.OutputOf[index];
    // Set before anything can fail, so each early exit below leaves None behind and the PHP tests
    // pass that entry over.
    outputOf.fill(None);
    // An input that does not parse counts in no style's Files and is no failure.
    if (!document.Root())
        return;
    std::vector<std::u16string_view> regions = FormatOffRegions(code);
    // Maps each text already written for this input to its index, so styles that agree share one
    // file and PHP checks it once.
    std::unordered_map<std::u16string, int32_t> written;
    for (int style = 0; style < StyleCount; ++style) {
        StyleTotals& t = results.Totals[static_cast<std::size_t>(style)];
        ++t.Files;
        auto refuse = [&](const std::string& why) {
            ++t.Refused;
            if (t.Refusals.size() < 10)
                t.Refusals.push_back(path + ": " + why);
        };
        auto settings = StyleSettings(style);
        std::u16string once = Format(document, settings);
        // The formatted text comes first here but second in VerifyTokens below; swapping them
        // would turn the reported lines around.
        auto edits = EditHelper::EnumerateEdits(once, code, EditHelper::PhpFlags);
        if (edits.Mismatch) {
            refuse("edit check, line " + std::to_string(edits.Mismatch->Line) + ": " +
                   Utf8(edits.Mismatch->FormattedLine));
            continue;
        }
        if (auto mismatch = EditHelper::VerifyTokens(code, once)) {
            refuse("token check, line " + std::to_string(mismatch->Line));
            continue;
        }
        // A region passes if its exact text occurs somewhere in the output, since formatting
        // before it may have shifted its offset. The count goes up before the comparison because a
        // later test checks that the regions got this far.
        for (std::u16string_view region : regions) {
            ++t.FormatOffRegions;
            if (once.find(region) == std::u16string::npos && t.FormatOffFailures.size() < 5)
                t.FormatOffFailures.push_back(path + ": \"" + Utf8(region.substr(0, 80)) + "\"");
        }
        // The second run needs a tree of its own, built from the first output, as the positions in
        // document belong to the input.
        Document again(once, php::syntax::LanguageFeatures::PhpLevel84);
        if (!again.Root()) {
            refuse("the output does not parse");
            continue;
        }
        std::u16string twice = Format(again, settings);
        if (twice != once) {
            ++t.Unstable;
            std::size_t at = 0;
            // Finds the first difference. If one text is the beginning of the other, the loop
            // stops at the shorter one's end.
            while (at < once.size() && at < twice.size() && once[at] == twice[at])
                ++at;
            // Every file, so the causes of a full run can be told; the
            // first few with their text.
            t.UnstableExamples.push_back(t.UnstableExamples.size() < 8
                                             ? path + " at " + std::to_string(at) + ": \"" + Excerpt(once, at) +
                                                   "\" => \"" + Excerpt(twice, at) + "\""
                                             : path + " at " + std::to_string(at));
        }
        // Nothing is written for an unchanged text, as PHP would be comparing the input with
        // itself. This comes after the second run, so unchanged files are tested for stability
        // too.
        if (once == code) {
            outputOf[static_cast<std::size_t>(style)] = Unchanged;
            continue;
        }
        // The index offered is the one the next output would get. If the text is already in the
        // map, emplace leaves the old entry and found points to its index, so two equal styles
        // both record, say, 12.
        auto [found, added] = written.emplace(once, static_cast<int32_t>(results.Outputs.size()));
        if (added) {
            // The file's number is its index in Outputs, so the name has to be formed before
            // push_back.
            fs::path out = results.Dir / (std::to_string(results.Outputs.size()) + ".php");
            WriteUtf8(out, once);
            results.Outputs.push_back(out.string());
        }
        outputOf[static_cast<std::size_t>(style)] = found->second;
    }
    // A plain text search that also matches these characters in a comment or a string. It may let
    // in a file without a heredoc but misses none.
    results.HasHeredoc[index] = code.find(u"<<<") != std::u16string::npos;
    if (results.HasHeredoc[index]) {
        // The level layer sits on top, as the server stacks it.
        auto level72 =
            std::make_shared<FormatSettings>(StyleSettings(Per), false, php::syntax::LanguageFeatures::PhpLevel72);
        ++results.HeredocFiles72;
        // Moved72 goes up for each file whose markers differ, and its new value then limits the
        // list of names to five. The tree is still the one parsed at level 8.4; the settings alone
        // carry 7.2.
        if (ClosingMarkers(Format(document, level72)) != ClosingMarkers(code) && ++results.Moved72 <= 5)
            results.MovedMarkers72.push_back(path);
    }
}

// The corpus is formatted on the first call and the result is kept for the rest of the process, so
// all tests share one costly run and can be started in any order.
Results& Corpus() {
    static Results results = [] {
        Results r;
        std::vector<std::string> files = CorpusFiles();
        // A fixed subset of about 500 files; QV_FORMATTER_FULL_CORPUS=1 runs every file.
        std::size_t stride = std::getenv("QV_FORMATTER_FULL_CORPUS") ? 1 : std::max<std::size_t>(1, files.size() / 500);
        // With 12300 files the stride is 24 and 513 files are taken. Below 500 files the division
        // gives 0, which max raises to 1; a stride of 0 would never end this loop.
        for (std::size_t i = 0; i < files.size(); i += stride)
            r.Inputs.push_back(files[i]);
        // Has to be read before the fixtures are appended, since it marks where they begin. They
        // are added whole, whatever the stride.
        r.FixturesFrom = r.Inputs.size();
        std::vector<std::string> fixtures = FormatOffFixtures();
        r.Inputs.insert(r.Inputs.end(), fixtures.begin(), fixtures.end());
        r.OutputOf.resize(r.Inputs.size());
        r.HasHeredoc.resize(r.Inputs.size());
        // The process id keeps test processes running at the same time out of each other's
        // numbered files.
        r.Dir = fs::temp_directory_path() / ("qv-line-structure-" + std::to_string(::getpid()));
        fs::create_directories(r.Dir);
        auto begin = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < r.Inputs.size(); ++i)
            CheckFile(i, r);
        r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        return r;
    }();
    return results;
}

class LineStructureCorpusOracleTest : public ::testing::Test {
protected:
    // Runs after the last test of the suite, because the tests share the directory. With the error
    // code, a failed removal does not throw.
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(Corpus().Dir, ec);
    }
    void SetUp() override {
        if (CorpusFiles().empty())
            GTEST_SKIP() << "no corpus";
    }
    // Runs a real statement and compares its output, so a php that is present but cannot run
    // counts as missing too.
    static bool HasPhp() { return ReadCommandOutput("php -r 'echo 1;' 2>/dev/null") == "1"; }

    /// Runs an oracle script over a list file and returns its lines.
    static std::vector<std::string> RunScript(const std::string& command, const std::string& name,
                                              const std::vector<std::string>& lines, const std::string& after = "") {
        fs::path list = Corpus().Dir / (name + ".list");
        {
            // The inner block closes the stream, so the list is fully written before the script
            // starts reading it.
            std::ofstream out(list);
            for (const auto& line : lines)
                out << line << '\n';
        }
        std::istringstream output(ReadCommandOutput(command + " " + list.string() + after + " 2>/dev/null"));
        std::vector<std::string> result;
        for (std::string line; std::getline(output, line);)
            result.push_back(line);
        return result;
    }
    static std::string Script(const char* name) { return std::string(QV_SOURCE_DIR) + "/tools/oracles/" + name; }

    /// The pairs (input, output) of a style whose output differs from its input.
    static std::vector<std::pair<std::size_t, std::string>> Changed(int style, bool heredocsOnly = false) {
        const Results& r = Corpus();
        std::vector<std::pair<std::size_t, std::string>> pairs;
        for (std::size_t i = 0; i < r.Inputs.size(); ++i) {
            int32_t out = r.OutputOf[i][static_cast<std::size_t>(style)];
            // Zero or more leaves out both Unchanged and None. The position in the returned list
            // matters: the scripts report results by that number, and the tests use it to find the
            // pair again.
            if (out >= 0 && (!heredocsOnly || r.HasHeredoc[i]))
                pairs.emplace_back(i, r.Inputs[i] + "\t" + r.Outputs[static_cast<std::size_t>(out)]);
        }
        return pairs;
    }
};

TEST_F(LineStructureCorpusOracleTest, EveryStyleIsAcceptedAndStable) {
    const Results& r = Corpus();
    for (int style = 0; style < StyleCount; ++style) {
        const StyleTotals& t = r.Totals[static_cast<std::size_t>(style)];
        // The check on Files avoids dividing by zero when no input parsed.
        std::printf("style=%d files=%d refused=%d unstable=%d (%.2f%%) format-off regions=%d\n", style, t.Files,
                    t.Refused, t.Unstable, t.Files ? 100.0 * t.Unstable / t.Files : 0.0, t.FormatOffRegions);
        EXPECT_EQ(t.Refused, 0) << "style " << style;
        for (const auto& example : t.Refusals)
            ADD_FAILURE() << "style " << style << ": " << example;
        // A second run changes at most one file in 200.
        EXPECT_LE(t.Unstable * 200, t.Files) << "style " << style;
        // These are printed and not failed, because a few are allowed: with 513 files, 2 * 200 =
        // 400 passes and 3 * 200 = 600 does not.
        for (const auto& example : t.UnstableExamples)
            std::printf("  unstable: %s\n", example.c_str());
        for (const auto& failure : t.FormatOffFailures)
            ADD_FAILURE() << "style " << style << ": a format-off region changed: " << failure;
    }
    std::printf("seconds=%.1f\n", r.Seconds);
}

// The format-off check above compares something only where there are
// regions, and only regions some style would change: each fixture has some,
// every region reaches the check in every style, and each region changes in
// at least one style once its directive is unreadable.
TEST_F(LineStructureCorpusOracleTest, FormatOffFixturesHoldRegionsFormattingWouldChange) {
    const Results& r = Corpus();
    ASSERT_LT(r.FixturesFrom, r.Inputs.size()) << "no format-off fixtures";
    int regionCount = 0;
    for (std::size_t i = r.FixturesFrom; i < r.Inputs.size(); ++i) {
        const std::string& path = r.Inputs[i];
        std::u16string code = ReadText(path);
        std::vector<std::u16string_view> regions = FormatOffRegions(code);
        EXPECT_FALSE(regions.empty()) << path;
        regionCount += static_cast<int>(regions.size());
        std::u16string ignored = WithoutOffDirectives(code);
        // If a directive were still readable here, its region would stay protected and the
        // comparison below would prove nothing.
        ASSERT_TRUE(FormatOffRegions(ignored).empty()) << path;
        Document document(ignored, php::syntax::LanguageFeatures::PhpLevel84);
        ASSERT_TRUE(document.Root()) << path;
        std::vector<std::u16string> outputs;
        for (int style = 0; style < StyleCount; ++style)
            outputs.push_back(Format(document, StyleSettings(style)));
        // The region is a view into code, so the distance between the two data pointers is its
        // offset, and the same offset and length cut the matching text out of ignored.
        for (std::u16string_view region : regions) {
            std::u16string_view body = std::u16string_view(ignored).substr(
                static_cast<std::size_t>(region.data() - code.data()), region.size());
            bool changed = std::any_of(outputs.begin(), outputs.end(), [&](const std::u16string& out) {
                return out.find(body) == std::u16string::npos;
            });
            EXPECT_TRUE(changed) << path << ": no style changes \"" << Utf8(region.substr(0, 80)) << "\"";
        }
    }
    // At least, not exactly, because the corpus inputs would add regions of their own. A fixture
    // refused before the region check makes the number fall short.
    for (int style = 0; style < StyleCount; ++style)
        EXPECT_GE(r.Totals[static_cast<std::size_t>(style)].FormatOffRegions, regionCount) << "style " << style;
}

TEST_F(LineStructureCorpusOracleTest, PhpCompilesEveryOutputWhoseInputItCompiles) {
    if (!HasPhp())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    const Results& r = Corpus();
    std::vector<std::string> lines;
    // An input is listed once, as soon as one style has changed it. Inputs without any written
    // output need no compile result.
    for (std::size_t i = 0; i < r.Inputs.size(); ++i)
        for (int32_t out : r.OutputOf[i])
            if (out >= 0) {
                lines.push_back(r.Inputs[i]);
                break;
            }
    lines.insert(lines.end(), r.Outputs.begin(), r.Outputs.end());
    std::map<std::string, bool> compiles;
    for (const auto& line :
         RunScript("php -d opcache.enable_cli=1 " + Script("formatter_lint.php"), "lint", lines, " 8")) {
        // Cuts at the first space, so a path that contains spaces stays whole.
        auto space = line.find(' ');
        if (space != std::string::npos)
            compiles[line.substr(space + 1)] = line.compare(0, space, "OK") == 0;
    }
    // Equal sizes mean that each path got an answer. Without this, the lookups below would insert
    // false for a missing path, and an unanswered input would silently be passed over.
    ASSERT_EQ(compiles.size(), std::set<std::string>(lines.begin(), lines.end()).size()) << "the lint script stopped";
    for (int style = 0; style < StyleCount; ++style) {
        int checked = 0, failed = 0;
        for (std::size_t i = 0; i < r.Inputs.size(); ++i) {
            int32_t out = r.OutputOf[i][static_cast<std::size_t>(style)];
            // An input that PHP itself refuses says nothing about the formatter, so its outputs
            // are not judged.
            if (out < 0 || !compiles[r.Inputs[i]])
                continue;
            ++checked;
            if (!compiles[r.Outputs[static_cast<std::size_t>(out)]] && ++failed <= 5)
                ADD_FAILURE() << "style " << style << ": php -l refuses the output of " << r.Inputs[i] << " ("
                              << r.Outputs[static_cast<std::size_t>(out)] << ")";
        }
        std::printf("style=%d changed outputs compiled=%d refused=%d\n", style, checked, failed);
    }
}

TEST_F(LineStructureCorpusOracleTest, TokenGetAllSeesTheSameSignificantTokens) {
    if (!HasPhp())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    for (int style = 0; style < StyleCount; ++style) {
        auto pairs = Changed(style);
        std::vector<std::string> lines;
        for (const auto& pair : pairs)
            lines.push_back(pair.second);
        auto output = RunScript("php -d memory_limit=-1 " + Script("formatter_tokens.php"),
                                "tokens-" + std::to_string(style), lines);
        // The script answers one line for each pair, so a shorter output means it ended early and
        // the remaining pairs were not compared.
        EXPECT_EQ(output.size(), pairs.size()) << "style " << style << ": the token script stopped";
        int failed = 0;
        for (const auto& line : output)
            if (line.rfind("OK ", 0) != 0 && ++failed <= 5) {
                // A failing line carries the number of its pair from the sixth character on,
                // counted from 0 as in the list.
                std::size_t n = std::stoul(line.substr(5));
                ADD_FAILURE() << "style " << style << ": " << pairs[n].second << ": " << line;
            }
        std::printf("style=%d token_get_all pairs=%zu differing=%d\n", style, pairs.size(), failed);
    }
}

TEST_F(LineStructureCorpusOracleTest, IndentedHeredocsKeepTheirValues) {
    if (!HasPhp())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    if (!fs::exists("/usr/share/php/PhpParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    auto pairs = Changed(Per, true);
    std::vector<std::string> lines;
    for (const auto& pair : pairs)
        lines.push_back(pair.second);
    auto output = RunScript("php -d memory_limit=-1 " + Script("formatter_heredocs.php"), "heredocs", lines);
    EXPECT_EQ(output.size(), pairs.size()) << "the heredoc script stopped";
    int compared = 0, skipped = 0, values = 0, failed = 0;
    // A line holds a kind and the pair's number, and for OK also how many values were compared. A
    // skipped file is counted apart, so the printed totals show how much was really checked; any
    // other kind is a failure.
    for (const auto& line : output) {
        std::istringstream in(line);
        std::string kind;
        std::size_t n = 0;
        in >> kind >> n;
        if (kind == "SKIP") {
            ++skipped;
        } else if (kind == "OK") {
            int count = 0;
            in >> count;
            ++compared;
            values += count;
        } else if (++failed <= 5) {
            ADD_FAILURE() << "a heredoc value changed: " << pairs[n].second << ": " << line;
        }
    }
    std::printf("PER heredoc files compared=%d (values=%d) skipped by PHP-Parser=%d changed=%d\n", compared, values,
                skipped, failed);
    // These numbers were gathered by CheckFile while the corpus was formatted and do not depend on
    // the script above.
    const Results& r = Corpus();
    std::printf("level 7.2: heredoc files=%d with a moved closing marker=%d\n", r.HeredocFiles72, r.Moved72);
    for (const auto& path : r.MovedMarkers72)
        ADD_FAILURE() << "at level 7.2 a closing marker moved: " << path;
}

} // namespace
} // namespace quorvale::testing::formatter
