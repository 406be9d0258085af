// The code actions of every line of 200 framework files, each line selected
// whole: every action's edits, applied alone, leave a file PHP compiles; no
// action's edits overlap; every kind is one the server advertises, a sub-kind
// of one, or the empty kind.
#include "CodeActionsSupport.h"
#include "services/codeactions/CodeActionsResolver.h"

#include "../../OracleAvailability.h"
#include "../../parser/ParserTestSupport.h"
#include "../PlainTextSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::languageserver::codeactions {
namespace {

namespace fs = std::filesystem;
using testing::Document;
using testing::U8;

constexpr const char* FrameworkRoot = "/usr/share/php/Illuminate";
// Exactly this many paths must come back from the sampling, or the test fails instead of quietly
// checking less.
constexpr std::size_t SampleSize = 200;
/// At most this many applied actions are compiled, spread over all of them.
constexpr std::size_t MostVariants = 3000;

/// The kinds the initialize answer advertises.
bool IsAdvertisedKind(std::u16string_view kind) {
    // Both an absent kind, which the caller passes as the empty string, and the empty kind of the
    // "Do not show" actions end here.
    if (kind.empty())
        return true;
    // "refactor.inline" passes because a dot stands at index 8, right after "refactor";
    // "refactoring" has an "i" there and is refused.
    for (std::u16string_view advertised : {u"source", u"quickfix", u"refactor"})
        if (kind == advertised ||
            (kind.starts_with(advertised) && kind.size() > advertised.size() && kind[advertised.size()] == u'.'))
            return true;
    return false;
}

// One action applied to one file. File is an index into the sample, and because the originals are
// written first it also finds the original's verdict.
struct Variant {
    std::size_t File = 0;
    int32_t Line = 0;
    std::string Id;
    std::string Title;
    std::string Code;
};

TEST(CodeActionsCorpusOracleTest, EveryActionOfEveryLineAppliedAloneCompiles) {
    if (!fs::exists(FrameworkRoot))
        GTEST_SKIP() << FrameworkRoot << " is missing";
    const std::vector<std::string> sample = services::testing::EvenSample(FrameworkRoot, SampleSize);
    ASSERT_EQ(sample.size(), SampleSize);
    std::vector<std::string> originals;
    std::vector<Variant> variants;
    std::size_t actions = 0;
    for (std::size_t f = 0; f < sample.size(); ++f) {
        std::ifstream in(sample[f], std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        originals.push_back(read.str());
        Document document;
        // Has to precede Open, which looks for "$0" while it takes the text in; called later, the
        // mark would already be cut out.
        document.KeepCaretMarks();
        document.SetVersion(u"8.2");
        // The level of the PHP that compiles the results.
        document.Open(quorvale::text::Utf8ToUtf16(read.str()),
                      u"/w/f" + quorvale::text::Utf8ToUtf16(std::to_string(f)) + u".php", false,
                      php::syntax::LanguageFeatures::PhpLevel82);
        // Neighbouring lines can offer the same action with the same result. The pair of title and
        // result is compiled once per file, while differently titled actions stay apart.
        std::set<std::string> seen;
        for (int32_t line = 0; line < document.LineCount(); ++line) {
            CodeActionsRequest request = document.LineRequest(line);
            request.SupportsCommand = [](std::u16string_view) { return true; };
            CodeActionsBag bag(std::move(request));
            CodeActionsResolver::ResolveAstActions(bag);
            for (const protocol::CodeAction& action : bag.GetCodeActions()) {
                ++actions;
                const std::string title = U8(action.title.value_or(u""));
                EXPECT_TRUE(IsAdvertisedKind(action.kind.value_or(u"")))
                    << sample[f] << ":" << line << " " << title << " has kind " << U8(action.kind.value_or(u""));
                // Command-only actions have nothing to compile, but by now they are counted and
                // their kind is checked.
                if (!action.edit || !action.edit->Changes)
                    continue;
                // No two edits of one action overlap.
                std::vector<std::pair<int32_t, int32_t>> spans;
                for (const auto& [uri, list] : *action.edit->Changes)
                    for (const protocol::TextEdit& edit : *list) {
                        const auto span = document.SpanOfRange(edit.Range);
                        spans.emplace_back(span.Start(), span.End());
                    }
                std::sort(spans.begin(), spans.end());
                // After sorting by start it is enough to compare neighbours. Edits may touch: 5 to
                // 9 and 9 to 12 pass, 5 to 9 and 8 to 12 fail.
                for (std::size_t i = 1; i < spans.size(); ++i)
                    EXPECT_LE(spans[i - 1].second, spans[i].first)
                        << sample[f] << ":" << line << " " << title << ": edits overlap";
                std::string applied = document.Applied(action);
                if (!seen.insert(title + "\n" + applied).second)
                    continue;
                variants.push_back({f, line, U8(action.Info.Id.value_or(u"")), title, std::move(applied)});
            }
        }
    }
    // Keeps the test from passing when hardly any edits were offered and so hardly anything gets
    // compiled.
    ASSERT_GT(variants.size(), 100u) << "of " << actions << " actions";
    std::vector<Variant> chosen;
    const std::size_t count = std::min(variants.size(), MostVariants);
    // Multiplying before dividing spreads the picks: of 7000 variants, 3000 are taken at 0, 2, 4,
    // 7 and so on. With 3000 or fewer, count equals the size and all of them are taken.
    for (std::size_t i = 0; i < count; ++i)
        chosen.push_back(variants[i * variants.size() / count]);

    const fs::path dir = fs::temp_directory_path() / ("qv-action-oracle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<std::string> paths;
    std::vector<std::size_t> family;
    // Appends to paths and family together so that they stay parallel. The stream is a temporary,
    // closed at the end of its statement, so the file is written out before PHP reads it.
    const auto write = [&](const std::string& name, const std::string& code, std::size_t of) {
        paths.push_back((dir / name).string());
        std::ofstream(paths.back(), std::ios::binary) << code;
        family.push_back(of);
    };
    // Originals go first, which fixes the layout of the verdicts: with 200 originals, original f
    // is at f and variant v at 200 + v.
    for (std::size_t f = 0; f < originals.size(); ++f)
        write("o" + std::to_string(f) + ".php", originals[f], f);
    for (std::size_t v = 0; v < chosen.size(); ++v)
        write("v" + std::to_string(v) + ".php", chosen[v].Code, chosen[v].File);
    const std::vector<php::syntax::testing::Verdict> verdicts =
        php::syntax::testing::PhpCompileVerdicts(paths, dir, php::syntax::testing::Php82, family);
    fs::remove_all(dir);
    ASSERT_EQ(verdicts.size(), paths.size());
    std::size_t failed = 0;
    // A variant counts as failed when PHP accepts its original but not the variant; a file PHP
    // refuses anyway proves nothing about the action. The increment comes last in the chain, so
    // failures beyond 20 are still counted but not printed.
    for (std::size_t v = 0; v < chosen.size(); ++v)
        if (!verdicts[originals.size() + v].Accepted && verdicts[chosen[v].File].Accepted && ++failed <= 20)
            ADD_FAILURE() << sample[chosen[v].File] << ":" << chosen[v].Line << " " << chosen[v].Id << " \""
                          << chosen[v].Title << "\" leaves a file PHP refuses";
    EXPECT_EQ(failed, 0u);
    std::cout << "actions " << actions << ", distinct applied " << variants.size() << ", compiled " << chosen.size()
              << "\n";
}

} // namespace
} // namespace quorvale::languageserver::codeactions
