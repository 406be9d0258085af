// The insert edits of inlay hints over real framework code, every hint on:
// each edit, applied alone, leaves the file one that `php -l` accepts.
#include "services/InlayHintProviderImpl.h"

#include "PlainTextSupport.h"

#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/SpanUtils.h"
#include "text/LineBreaks.h"
#include "text/Utf.h"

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

constexpr const char* FrameworkRoot = "/usr/share/php/Illuminate";
constexpr std::size_t SampleSize = 200;
/// At most this many edits are linted, spread over all of them.
constexpr std::size_t MostEdits = 2500;

struct Edit {
    std::size_t File = 0;
    int32_t Offset = 0;
    std::u16string Text;
};

TEST(InlayInsertOracleTest, EachInsertEditAloneLeavesAFileThatPhpAccepts) {
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION, PHP_MINOR_VERSION;' 2>/dev/null") != "82")
        QV_ORACLE_UNAVAILABLE("php 8.2 is not installed");
    if (!fs::is_directory(FrameworkRoot))
        QV_ORACLE_UNAVAILABLE("the framework's files are not installed");
    php::controlflow::analysis::FlowAnalysis::Install();
    php::controlflow::analysis::State::SetVisitorFactory(nullptr);

    const std::vector<std::string> sample = testing::EvenSample(FrameworkRoot, SampleSize);
    ASSERT_EQ(sample.size(), SampleSize);
    auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    std::vector<std::u16string> codes;
    std::vector<std::shared_ptr<const php::nodes::GlobalCodeNode>> files;
    for (std::size_t i = 0; i < SampleSize; ++i) {
        std::ifstream in(sample[i], std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        codes.push_back(quorvale::text::Utf8ToUtf16(read.str()));
        files.push_back(project->Add(quorvale::text::Utf8ToUtf16(sample[i]), codes.back()));
    }

    const InlayHintProviderImpl provider;
    std::vector<Edit> edits;
    std::size_t hints = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::shared_ptr<const php::syntax::ILineBreaks> lines(php::syntax::LineBreaks::Create(codes[f]));
        const testing::PlainText plain(lines);
        const protocol::Range whole(protocol::Position(0, 0), protocol::Position(lines->Count() + 1, 0));
        for (const protocol::InlayHint& hint :
             provider.GetInlayHints(*files[f], php::syntax::Span(0, static_cast<int32_t>(codes[f].size())), plain,
                                    whole, 0x1FF, {}, true)) {
            ++hints;
            if (!hint.textEdits)
                continue;
            ASSERT_EQ(hint.textEdits->size(), 1u);
            const protocol::TextEdit& edit = hint.textEdits->front();
            EXPECT_EQ(edit.Range.Start, edit.Range.End);
            EXPECT_EQ(edit.NewText, std::optional<std::u16string>(hint.label));
            edits.push_back(Edit{f, utils::SpanUtils::GetPos(edit.Range.Start.Line, edit.Range.Start.Character, *lines),
                                 edit.NewText.value_or(u"")});
        }
    }
    ASSERT_GT(edits.size(), 500u) << "of " << hints << " hints";
    std::vector<Edit> chosen;
    for (std::size_t i = 0; i < std::min(edits.size(), MostEdits); ++i)
        chosen.push_back(edits[i * edits.size() / std::min(edits.size(), MostEdits)]);

    // Each variant is a file of its own; the untouched files are linted too,
    // so a file PHP refuses anyway is left out.
    const fs::path dir = fs::temp_directory_path() / ("qv-inlay-insert-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto write = [&dir](const std::string& name, const std::u16string& code) {
        std::ofstream(dir / name, std::ios::binary) << quorvale::text::Utf16ToUtf8(code);
    };
    for (std::size_t f = 0; f < files.size(); ++f)
        write("o" + std::to_string(f) + ".php", codes[f]);
    for (std::size_t e = 0; e < chosen.size(); ++e) {
        std::u16string code = codes[chosen[e].File];
        code.insert(static_cast<std::size_t>(chosen[e].Offset), chosen[e].Text);
        write("e" + std::to_string(e) + ".php", code);
    }
    // A refused file makes `php -l` exit 255, which would stop xargs and
    // leave the rest unlinted: the wrapper hides the status.
    const std::string refused = quorvale::testing::ReadCommandOutput(
        "cd " + dir.string() +
        " && ls | xargs -P 8 -n 1 sh -c 'php -d error_reporting=0 -l \"$0\"; exit 0' 2>/dev/null | "
        "grep '^Errors parsing' | sed 's/^Errors parsing //'");
    fs::remove_all(dir);
    std::vector<bool> originalRefused(files.size());
    std::vector<std::size_t> failed;
    std::istringstream lines(refused);
    for (std::string name; std::getline(lines, name);) {
        const std::size_t number = std::stoul(name.substr(1));
        if (name[0] == 'o')
            originalRefused[number] = true;
        else
            failed.push_back(number);
    }
    std::size_t failures = 0;
    for (const std::size_t e : failed) {
        if (originalRefused[chosen[e].File])
            continue;
        ++failures;
        if (failures <= 20)
            ADD_FAILURE() << sample[chosen[e].File] << " at " << chosen[e].Offset << ": inserting \""
                          << quorvale::text::Utf16ToUtf8(chosen[e].Text) << "\" breaks the file";
    }
    EXPECT_EQ(failures, 0u);
    std::cout << "hints " << hints << ", with edits " << edits.size() << ", linted " << chosen.size() << "\n";
}

} // namespace
} // namespace quorvale::languageserver::services
