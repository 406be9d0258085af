// The caret recognition over two real code bases: every token of a sample of
// files with the flags of completion, signature help and hover answers
// without an error, and at every object operator the member record names the
// receiver that PHP's own tokens show (blanks dropped, argument lists and
// index brackets emptied). The differences are counted by construct and
// written to the build folder (the list as last seen is
// tests/codesense/data/receiver-differences.md); the plain chains of
// variables, names, member accesses, calls and index brackets must agree.
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "FoundNode.h"
#include "codesense/parser/AstNodeText.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> PhpFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".php")
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct PhpReceiver {
    std::string Construct;
    std::string Text;
};

/// Per file, the receivers PHP's tokens show, in operator order.
std::vector<std::vector<PhpReceiver>> PhpReceivers(const std::vector<fs::path>& files) {
    const fs::path list = fs::path(QV_BINARY_DIR) / "caret-sweep-files.txt";
    {
        std::ofstream out(list);
        for (const auto& file : files)
            out << file.string() << "\n";
    }
    const std::string script = std::string(QV_SOURCE_DIR) + "/tests/codesense/data/receivers.php";
    const std::string output =
        quorvale::testing::ReadCommandOutput("php " + script + " < " + list.string() + " 2>/dev/null");
    std::vector<std::vector<PhpReceiver>> receivers(files.size());
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string file, number, construct, text;
        std::getline(fields, file, '\t');
        std::getline(fields, number, '\t');
        std::getline(fields, construct, '\t');
        std::getline(fields, text);
        const auto index = static_cast<std::size_t>(std::stoul(file));
        if (index < receivers.size())
            receivers[index].push_back({construct, text});
    }
    return receivers;
}

bool IsObjectOperator(syntax::Tokens token) {
    return token == syntax::Tokens::T_OBJECT_OPERATOR || token == syntax::Tokens::T_NULLSAFE_OBJECT_OPERATOR;
}

TEST(CaretSweepOracleTest, FrameworkCodeIsRecognisedAsPhpSeesIt) {
    const fs::path illuminate = "/usr/share/php/Illuminate";
    const fs::path wordpress = "/usr/share/wordpress";
    if (!fs::exists(illuminate) || !fs::exists(wordpress))
        QV_ORACLE_UNAVAILABLE("the Laravel framework or WordPress is not installed");
    std::vector<fs::path> files = PhpFiles(illuminate);
    const std::vector<fs::path> more = PhpFiles(wordpress);
    files.insert(files.end(), more.begin(), more.end());
    const auto receivers = PhpReceivers(files);
    std::size_t listed = 0;
    for (const auto& perFile : receivers)
        listed += perFile.size();
    if (listed == 0)
        QV_ORACLE_UNAVAILABLE("php is not installed");

    // Every token only in every fortieth file: the sweep of all files takes
    // minutes; the operators are checked in every file. QV_CARET_SWEEP_EVERY=1
    // sweeps every file.
    std::size_t SweepEvery = 40;
    if (const char* every = std::getenv("QV_CARET_SWEEP_EVERY"); every && std::atoi(every) > 0)
        SweepEvery = static_cast<std::size_t>(std::atoi(every));
    std::size_t calls = 0, errors = 0, operators = 0, wrongRecords = 0, dynamicMembers = 0, skippedFiles = 0;
    std::map<std::string, std::size_t> differences;
    std::map<std::string, std::vector<std::string>> examples;
    std::vector<std::string> errorTexts;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::u16string code = text::Utf8ToUtf16(ReadFile(files[f]));
        testing::FoundNode found(code);
        const nodes::GlobalCodeNode* file = found.File();
        if (!file) {
            ++skippedFiles; // the tree is what the editor last parsed; none here
            continue;
        }
        TokensBuffer& buffer = found.Buffer();
        const auto tokens = buffer.AllTokens();
        std::vector<std::pair<int32_t, syntax::Tokens>> sites;
        for (const TokenInfo& token : tokens)
            sites.emplace_back(token.Span.End(), token.Token);
        const bool sweep = f % SweepEvery == 0;
        std::size_t operatorIndex = 0;
        for (const auto& [end, kind] : sites) {
            const bool member = IsObjectOperator(kind);
            if (!sweep && !member)
                continue;
            for (int32_t flags : {10, 2, 1}) {
                if (!sweep && flags != 10)
                    continue;
                ++calls;
                std::shared_ptr<const ICodeSenseNodeInfo> info;
                try {
                    info = ParserFactory::FindNodeAt(file, end, buffer, end, flags);
                } catch (const std::exception& error) {
                    if (++errors <= 5)
                        errorTexts.push_back(files[f].string() + " @" + std::to_string(end) + ": " + error.what());
                    continue;
                }
                if (!member || flags != 10)
                    continue;
                ++operators;
                if (!info || static_cast<int32_t>(info->NodeKind()) != 522 ||
                    info->Usage() != (NodeUsage::Member | NodeUsage::InstanceMember)) {
                    // A caret just before "$name" or "{" of a dynamic member
                    // stands at the start of that token, where completion has
                    // nothing to cut: those give the empty context.
                    const syntax::Tokens next = buffer[buffer.FindTokenIndex(end)].Token;
                    if (next == syntax::Tokens::T_VARIABLE || next == syntax::Tokens::T_LBRACE ||
                        next == syntax::Tokens::T_DOLLAR) {
                        ++dynamicMembers;
                    } else {
                        // A receiver the grammar does not model: counted with
                        // the differences, by PHP's construct.
                        ++wrongRecords;
                        const std::string construct =
                            "no member record, " + (operatorIndex < receivers[f].size()
                                                        ? receivers[f][operatorIndex].Construct
                                                        : std::string("?"));
                        ++differences[construct];
                        auto& list = examples[construct];
                        const int32_t from = std::max(0, end - 30);
                        if (list.size() < 3)
                            list.push_back("`" +
                                           text::Utf16ToUtf8(std::u16string_view(code).substr(
                                               static_cast<std::size_t>(from), static_cast<std::size_t>(end - from))) +
                                           "`");
                    }
                    continue;
                }
                const auto& expected = receivers[f];
                if (operatorIndex >= expected.size()) {
                    ++differences["(operator count)"];
                    continue;
                }
                const PhpReceiver& php = expected[operatorIndex];
                const auto text = info->IsMemberOf() ? AstNodeText::GetText(info->IsMemberOf()) : std::nullopt;
                const std::string ours = text::Utf16ToUtf8(text.value_or(u""));
                if (ours != php.Text) {
                    ++differences[php.Construct];
                    auto& list = examples[php.Construct];
                    if (list.size() < 3)
                        list.push_back("PHP `" + php.Text + "`, caret grammar `" + ours + "`");
                }
            }
            if (member)
                ++operatorIndex;
        }
    }
    for (const auto& text : errorTexts)
        ADD_FAILURE() << text;
    EXPECT_EQ(errors, 0u);

    std::ostringstream report;
    report << "# Receivers before \"->\": the caret grammar against PHP 8.2's tokens\n\n"
           << files.size() << " files (Laravel framework and WordPress), " << operators << " object operators, "
           << calls << " recognitions, " << skippedFiles << " files without a tree; " << dynamicMembers
           << " operators before a dynamic member name (\"->$name\", \"->{...}\") give the empty context.\n\n"
           << "| construct | differences | examples |\n|---|---|---|\n";
    std::size_t total = 0;
    for (const auto& [construct, count] : differences) {
        total += count;
        std::string list;
        for (std::string example : examples[construct]) {
            std::replace(example.begin(), example.end(), '\n', ' ');
            list += (list.empty() ? "" : "; ") + example;
        }
        report << "| " << construct << " | " << count << " | " << list << " |\n";
    }
    report << "\n" << total << " differences.\n";
    std::ofstream(fs::path(QV_BINARY_DIR) / "receiver-differences.md") << report.str();
    std::cout << report.str();
    // Plain chains of variables, names, calls and index brackets are modelled.
    EXPECT_LT(wrongRecords, operators / 1000) << "member records missing";
    EXPECT_EQ(differences["plain"] + differences["no member record, plain"], 0u)
        << "; " << (examples["plain"].empty() ? "" : examples["plain"].front());
}

} // namespace
} // namespace quorvale::php::codesense::parser
