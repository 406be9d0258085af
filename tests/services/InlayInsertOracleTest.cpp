// The insert edits of inlay hints over real framework code, every hint on:
// each edit, applied alone, leaves the file one that `php -l` accepts.
#include "services/InlayHintProviderImpl.h"

#include "PlainTextSupport.h"

#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "../flow/FlowTestSupport.h"
#include "../parser/ParserTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/SpanUtils.h"
#include "text/LineBreaks.h"
#include "text/Utf.h"
#include "text/Version.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::languageserver::services {
namespace {

namespace fs = std::filesystem;

// Both tests check that this directory exists before they take their sample from it.
constexpr const char* FrameworkRoot = "/usr/share/php/Illuminate";
// The helper requires exactly this many files and uses the number as its loop bound, so the
// directory must hold at least as many.
constexpr std::size_t SampleSize = 200;
/// At most this many edits are linted, spread over all of them.
constexpr std::size_t MostEdits = 2500;

// File is an index that fits `sample`, `codes` and `files` alike, and Offset is a place in
// codes[File], counted in UTF-16 units. An edit is only valid for the untouched text.
struct Edit {
    std::size_t File = 0;
    int32_t Offset = 0;
    std::u16string Text;
};

/// Hints with edits over the sample parsed at `level` in a project of
/// `environment`'s version, each edit applied alone and compiled by
/// `interpreter` (a PHP of that version), as `php -l` would.
void ExpectEveryEditAccepted(const std::string& name, php::syntax::LanguageFeatures level,
                             std::shared_ptr<const php::nodes::environments::IPhpEnvironment> environment,
                             const std::string& interpreter, std::size_t leastEdits) {
    const std::vector<std::string> sample = testing::EvenSample(FrameworkRoot, SampleSize);
    // The loop below indexes the sample up to SampleSize, so a shorter one has to stop the helper
    // here.
    ASSERT_EQ(sample.size(), SampleSize);
    auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    // Set before any file is added. Without an environment the project keeps the one it was
    // created with.
    if (environment)
        project->SetEnvironment(environment);
    // The texts are kept beside the nodes because they are needed again for the line breaks, for
    // building the variants and for the control files.
    std::vector<std::u16string> codes;
    std::vector<std::shared_ptr<const php::nodes::GlobalCodeNode>> files;
    for (std::size_t i = 0; i < SampleSize; ++i) {
        std::ifstream in(sample[i], std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        codes.push_back(quorvale::text::Utf8ToUtf16(read.str()));
        files.push_back(project->Add(quorvale::text::Utf8ToUtf16(sample[i]), codes.back(), level));
    }

    const InlayHintProviderImpl provider;
    std::vector<Edit> edits;
    std::size_t hints = 0;
    // Hints are asked for only after all files have been added, so a call in one file can be
    // resolved to a declaration in another, whichever was read first.
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::shared_ptr<const php::syntax::ILineBreaks> lines(php::syntax::LineBreaks::Create(codes[f]));
        const testing::PlainText plain(lines);
        // The range's end is not part of it, so it is set beyond the last line; a hint at the very
        // end of a file is then still included.
        const protocol::Range whole(protocol::Position(0, 0), protocol::Position(lines->Count() + 1, 0));
        for (const protocol::InlayHint& hint :
             provider.GetInlayHints(*files[f], php::syntax::Span(0, static_cast<int32_t>(codes[f].size())), plain,
                                    whole, 0x1FF, {}, true)) {
            ++hints;
            if (!hint.textEdits)
                continue;
            // One edit per hint is assumed below, where only the first is taken.
            ASSERT_EQ(hint.textEdits->size(), 1u);
            const protocol::TextEdit& edit = hint.textEdits->front();
            // An empty range means that nothing is replaced, so the edit can be kept as an offset
            // and a text.
            EXPECT_EQ(edit.Range.Start, edit.Range.End);
            EXPECT_EQ(edit.NewText, std::optional<std::u16string>(hint.label));
            edits.push_back(Edit{f, utils::SpanUtils::GetPos(edit.Range.Start.Line, edit.Range.Start.Character, *lines),
                                 edit.NewText.value_or(u"")});
        }
    }
    // Without enough edits the check below would prove little, so the caller states how many there
    // must be at least.
    ASSERT_GT(edits.size(), leastEdits) << "of " << hints << " hints";
    std::vector<Edit> chosen;
    // Spreads the choice evenly by integer division. With 6000 edits the indexes are 0, 2, 4, 7
    // and so on; with no more than 2500 the formula yields i itself, and every edit is taken.
    for (std::size_t i = 0; i < std::min(edits.size(), MostEdits); ++i)
        chosen.push_back(edits[i * edits.size() / std::min(edits.size(), MostEdits)]);

    // Each variant is a file of its own; the untouched files are compiled
    // too, so a file PHP refuses anyway is left out.
    const fs::path dir = fs::temp_directory_path() / ("qv-inlay-insert-" + std::to_string(::getpid()));
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    fs::create_directories(dir);
    std::vector<std::string> paths;
    // Adds to `paths` in the order of the calls, and the verdicts are read by that order later.
    // The stream is a temporary, so the file is closed and complete when the statement ends.
    const auto write = [&dir, &paths](const std::string& name, const std::u16string& code) {
        paths.push_back((dir / name).string());
        std::ofstream(paths.back(), std::ios::binary) << quorvale::text::Utf16ToUtf8(code);
    };
    // The untouched files come first: verdict f belongs to file f, and verdict files.size() + e to
    // variant e. The two loops must keep this order.
    for (std::size_t f = 0; f < files.size(); ++f)
        write("o" + std::to_string(f) + ".php", codes[f]);
    for (std::size_t e = 0; e < chosen.size(); ++e) {
        // A fresh copy for each edit, so that no variant holds another one's insertion and the
        // offsets stay right.
        std::u16string code = codes[chosen[e].File];
        code.insert(static_cast<std::size_t>(chosen[e].Offset), chosen[e].Text);
        write("e" + std::to_string(e) + ".php", code);
    }
    // Each variant declares what its file declares: one family per file.
    std::vector<std::size_t> family;
    // Runs parallel to `paths`: first the untouched files, each with its own number, then each
    // variant with the number of the file it came from.
    for (std::size_t f = 0; f < files.size(); ++f)
        family.push_back(f);
    for (const Edit& edit : chosen)
        family.push_back(edit.File);
    const std::vector<php::syntax::testing::Verdict> verdicts =
        php::syntax::testing::PhpCompileVerdicts(paths, dir, interpreter, family);
    // Done before anything is checked, so the directory is gone even when an assertion below ends
    // the function early.
    fs::remove_all(dir);
    std::size_t usable = 0;
    for (std::size_t f = 0; f < files.size(); ++f)
        usable += verdicts[f].Accepted ? 1 : 0;
    std::vector<std::size_t> failed;
    // A variant counts as broken only if its file compiles without the edit; otherwise the refusal
    // says nothing about the insertion.
    for (std::size_t e = 0; e < chosen.size(); ++e)
        if (!verdicts[files.size() + e].Accepted && verdicts[chosen[e].File].Accepted)
            failed.push_back(e);
    // Describes at most 20 broken edits one by one; the expectation after it counts all of them.
    for (std::size_t i = 0; i < std::min<std::size_t>(failed.size(), 20); ++i)
        ADD_FAILURE() << sample[chosen[failed[i]].File] << " at " << chosen[failed[i]].Offset << ": inserting \""
                      << quorvale::text::Utf16ToUtf8(chosen[failed[i]].Text) << "\" breaks the file";
    EXPECT_EQ(failed.size(), 0u);
    // If PHP refused most of the untouched files, nearly every variant would be left out above and
    // the test would pass without meaning. Of 200 files, at least 51 have to compile.
    ASSERT_GT(usable, files.size() / 4) << "PHP " << name << " compiles too few of the files as they are";
    std::cout << "at " << name << ": files PHP compiles " << usable << " of " << files.size() << ", hints " << hints
              << ", with edits " << edits.size() << ", linted " << chosen.size() << "\n";
}

// The files are parsed at PhpLevel84 but compiled by PHP 8.2, so each inserted text must be
// accepted by that version already.
TEST(InlayInsertOracleTest, EachInsertEditAloneLeavesAFileThatPhpAccepts) {
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION, PHP_MINOR_VERSION;' 2>/dev/null") != "82")
        QV_ORACLE_UNAVAILABLE("php 8.2 is not installed");
    if (!fs::is_directory(FrameworkRoot))
        QV_ORACLE_UNAVAILABLE("the framework's files are not installed");
    // Needed before the helper asks for hints. Each test does this for itself, so either can run
    // alone.
    php::controlflow::analysis::FlowAnalysis::Install();
    php::controlflow::analysis::State::SetVisitorFactory(nullptr);
    ExpectEveryEditAccepted("8.2", php::syntax::LanguageFeatures::PhpLevel84, nullptr, php::syntax::testing::Php82,
                            500);
}

// At 7.4 no named argument, union, `static` or `mixed` may be inserted: the
// same edits, linted by PHP 7.4, in a project whose version is 7.4.
TEST(InlayInsertOracleTest, AtSevenFourEachInsertEditAloneLeavesAFileThatPhp74Accepts) {
    // An empty command means there is no such interpreter. It is tested first, because otherwise
    // the shell would be given a line that starts with the "-r" option.
    const std::string php74 = php::syntax::testing::PhpWasmCommand("7.4");
    if (php74.empty() || quorvale::testing::ReadCommandOutput(
                             php74 + " -r 'echo PHP_MAJOR_VERSION, PHP_MINOR_VERSION;' 2>/dev/null") != "74")
        QV_ORACLE_UNAVAILABLE("PHP 7.4 of php-wasm is not installed");
    if (!fs::is_directory(FrameworkRoot))
        QV_ORACLE_UNAVAILABLE("the framework's files are not installed");
    php::controlflow::analysis::FlowAnalysis::Install();
    php::controlflow::analysis::State::SetVisitorFactory(nullptr);
    // The version is stated twice, as the level the files are parsed at and as the environment of
    // the project. Fewer insertions are possible at 7.4, so the least number of edits is 100
    // instead of 500.
    ExpectEveryEditAccepted("7.4", php::syntax::LanguageFeatures::PhpLevel74,
                            std::make_shared<testing::VersionEnvironment>(u"7.4"), php74, 100);
}

} // namespace
} // namespace quorvale::languageserver::services
