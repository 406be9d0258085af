// Completion producers over a real framework, warm: the files of the folder
// (default /usr/share/php/Illuminate) and the built-in library in one
// project, each file parsed whole; at up to 200 places per situation the
// editor's text is changed as the user would have it, completion is asked
// once to warm the tables, the class graph and the routine's analysis, then
// `CompleteNodes` with the item list's names (`ResolveDisplayText`) is timed.
// Situations: "$this->", "$var->", "Class::", "new ", "str_" and "$" typed at
// a statement start, a bare statement start, "use ". Reports p50 and p95 per
// call and the median number of items.
//
// usage: complete_nodes_bench [FOLDER]   QV_BENCH_FILES limits the files.

#include "BenchFiles.h"
#include "CompletionSites.h"
#include "FlowTestSupport.h"
#include "codesense/parser/ParserFactory.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::codesense;
namespace fs = std::filesystem;
using quorvale::php::codesense::bench::At;
using Clock = std::chrono::steady_clock;
using completion::testing::Site;
using completion::testing::SiteKind;

namespace {

constexpr std::size_t PerSituation = 200;

struct File {
    std::u16string Code;
    std::shared_ptr<const nodes::GlobalCodeNode> Node;
};

/// One caret: the edit that makes the editor's text, and where the caret is.
struct Place {
    std::size_t File;
    int32_t Start, End; // the deleted range of the file's text
    std::u16string Inserted;
};

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? argv[1] : "/usr/share/php/Illuminate";
    const std::vector<fs::path> paths = quorvale::php::codesense::bench::PhpFilesOf(folder);

    auto project = controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    std::vector<File> files;
    std::map<std::string, std::vector<Place>> situations;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!quorvale::text::IsValidUtf8(content))
            continue;
        File file{quorvale::text::Utf8ToUtf16(content), nullptr};
        file.Node = project->Add(quorvale::text::Utf8ToUtf16(path.string()), file.Code);
        if (!file.Node)
            continue;
        parser::TokensBuffer buffer(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, file.Code, 0),
                                    syntax::LanguageFeatures::PhpLevel84);
        const auto tokens = buffer.AllTokens();
        const std::size_t index = files.size();
        for (const Site& site : completion::testing::FindSites(tokens, file.Code)) {
            std::string name;
            switch (site.Kind) {
            case SiteKind::Arrow: {
                // The receiver: the variable just before "->".
                const int32_t arrow = buffer.FindTokenIndex(site.Start) - 1;
                const auto receiver = arrow > 0 ? tokens[static_cast<std::size_t>(arrow - 1)] : parser::TokenInfo{};
                if (receiver.Token != syntax::Tokens::T_VARIABLE)
                    continue;
                const bool self = file.Code.compare(static_cast<std::size_t>(receiver.Span.Start()), 5, u"$this") == 0 &&
                                  receiver.Span.Length() == 5;
                name = self ? "$this->" : "$var->";
                break;
            }
            case SiteKind::DoubleColon:
                name = "Class::";
                break;
            case SiteKind::New:
                name = "new ";
                break;
            case SiteKind::Use:
                name = "use ";
                break;
            }
            situations[name].push_back({index, site.Start, site.End, {}});
        }
        // Statement starts inside method bodies: after ";" and a line break.
        int32_t depth = 0;
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i].Token == syntax::Tokens::T_LBRACE)
                ++depth;
            else if (tokens[i].Token == syntax::Tokens::T_RBRACE)
                --depth;
            const bool lineEnd =
                tokens[i].Token == syntax::Tokens::T_SEMI && tokens[i + 1].Token == syntax::Tokens::T_WHITESPACE &&
                file.Code.find(u'\n', static_cast<std::size_t>(tokens[i + 1].Span.Start())) <
                    static_cast<std::size_t>(tokens[i + 1].Span.End());
            if (depth < 2 || !lineEnd)
                continue;
            const int32_t at = tokens[i + 1].Span.End();
            situations["statement start"].push_back({index, at, at, u""});
            situations["$"].push_back({index, at, at, u"$"});
            situations["str_"].push_back({index, at, at, u"str_"});
        }
        files.push_back(std::move(file));
    }
    const auto tables = project->Tables();
    std::printf("%zu files\n", files.size());
    std::printf("%-16s %8s %10s %10s %8s\n", "situation", "places", "p50 ms", "p95 ms", "items");

    completion::NodeItemList2 list;
    for (const char* name : {"$this->", "$var->", "Class::", "new ", "str_", "statement start", "$", "use "}) {
        const std::vector<Place>& all = situations[name];
        const std::size_t step = std::max<std::size_t>(1, all.size() / PerSituation);
        std::vector<double> millis;
        std::vector<double> counts;
        for (std::size_t i = 0; i < all.size() && millis.size() < PerSituation; i += step) {
            const Place& place = all[i];
            const File& file = files[place.File];
            std::u16string typed = file.Code;
            typed.replace(static_cast<std::size_t>(place.Start), static_cast<std::size_t>(place.End - place.Start),
                          place.Inserted);
            const int32_t offset = place.Start + static_cast<int32_t>(place.Inserted.size());
            parser::TokensBuffer buffer(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, typed, 0),
                                        syntax::LanguageFeatures::PhpLevel84);
            auto info = parser::ParserFactory::FindNodeAt(file.Node.get(), place.Start, buffer, offset,
                                                          parser::RecognitionFlags::AfterElement |
                                                              parser::RecognitionFlags::Completion);
            if (!info)
                continue;
            auto run = [&] {
                completion::NodeSequence nodes = completion::NodeCompletion::CompleteNodes(tables, info);
                list.ResolveDisplayText(&nodes, info.get(), false, 1, false);
                return list.Items().size();
            };
            (void)run(); // warm
            const auto start = Clock::now();
            const std::size_t items = run();
            millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            counts.push_back(static_cast<double>(items));
        }
        std::sort(millis.begin(), millis.end());
        std::sort(counts.begin(), counts.end());
        std::printf("%-16s %8zu %10.2f %10.2f %8.0f\n", name, millis.size(), At(millis, 0.5), At(millis, 0.95),
                    At(counts, 0.5));
    }
    return 0;
}
