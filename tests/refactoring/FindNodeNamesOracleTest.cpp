// The element finder against PHP-Parser's NameResolver on real code: at the
// first character, the middle and the end of every class reference, type
// declaration, function call, constant use and declared class or function
// that tools/oracles/resolved_names.php lists, the element has the kind the
// name is (Type, Function, Constant), the resolver's name, and the simple-name
// flag exactly where the resolver lists a global fallback. Inside whitespace
// and plain comments there is nothing. The corpus: the Laravel framework and
// 500-file samples of MediaWiki and WordPress.
#include "CorpusFiles.h"
#include "OracleCorpus.h"
#include "OracleAvailability.h"
#include "RefactoringTestSupport.h"
#include "ScriptOutput.h"

#include "refactoring/visitors/FindNodeVisitor.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace quorvale::php::refactoring {
namespace {

namespace fs = std::filesystem;
using ::quorvale::languageserver::protocol::NodeKind;

const fs::path Script = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "resolved_names.php";

struct Listed {
    char Kind;    // C class, F function, K constant, D declared class or function
    // Counted in bytes of the UTF-8 file, so it must be converted before it is used as an offset
    // into the UTF-16 text.
    int64_t Byte; // where the name is written
    std::string Name;
    // True when the script lists a global name to fall back to; it writes "-" when there is none.
    bool HasFallback;
};

struct PhpFile {
    // Stays false unless the script reports the file as read, and the comparison then leaves the
    // file out.
    bool Read = false;
    std::vector<Listed> Names;
};

// Binary mode keeps line endings as they are, so the byte offsets from PHP still fit. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Handles the files from `first` to `first + count`. The callbacks index `out` with the file
// number they receive, so `out` must already have its full size. Shards that do not overlap write
// to different elements and need no lock.
void RunPhp(const std::vector<std::string>& files, std::size_t first, std::size_t count, const fs::path& list,
            std::vector<PhpFile>& out) {
    ::quorvale::testing::RunPhpListScript(
        Script, files, first, count, list, [&](std::size_t file, bool read) { out[file].Read = read; },
        [&](std::size_t file, char kind, std::istringstream& fields) {
            // The offset starts at -1 and keeps that value if the line has no more fields. The
            // comparison skips negative offsets.
            Listed name{kind, -1, {}, false};
            std::string fallback;
            fields >> name.Byte >> name.Name >> fallback;
            name.HasFallback = fallback != "-";
            out[file].Names.push_back(std::move(name));
        });
}

using testing::Utf16Offsets;

// The backslash counts as part of the name, so a qualified name is taken in one piece. Units from
// 0x80 up are accepted because PHP allows those bytes in identifiers; this includes surrogate
// halves, so a character outside the basic plane does not end the name.
bool IsNameUnit(char16_t c) {
    return c == u'\\' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z') || c >= 0x80;
}

struct Outcome {
    // False means that the file was left out, which is different from a file compared without
    // differences.
    bool Compared = false;
    std::size_t Names = 0, Blanks = 0;
    std::vector<std::string> Differences;
};

// Both flags are masked out before the kind is turned into text, so Constant+SimpleName compares
// as "Constant". The simple-name flag is checked separately.
std::string KindOf(NodeKind kind) {
    const auto bits = static_cast<int32_t>(kind) & ~static_cast<int32_t>(NodeKind::IsSimpleName | NodeKind::IsAlias);
    return testing::KindText(static_cast<NodeKind>(bits));
}

// Checks one file in two passes: first the carets on the listed names, then the offsets inside
// blanks. It uses a project of its own and shares no mutable state with other calls, so many files
// can be compared in parallel.
Outcome Compare(const std::string& path, const PhpFile& php) {
    Outcome outcome;
    const std::string bytes = ReadFile(path);
    if (!php.Read || !text::IsValidUtf8(bytes))
        return outcome;
    const std::u16string code = text::Utf8ToUtf16(bytes);
    std::shared_ptr<testing::TestProject> project = testing::TestProject::Create();
    std::shared_ptr<const nodes::GlobalCodeNode> file;
    // A file that cannot be added is left out and not counted as a difference. The lower bound on
    // compared files in the test keeps this from hiding a general failure.
    try {
        file = project->Add(text::Utf8ToUtf16(path), code);
    } catch (const std::exception&) {
        return outcome;
    }
    outcome.Compared = true;
    // Keeps at most four differences for a file, so that one misread construct does not flood the
    // report.
    const auto differ = [&](std::string text) {
        if (outcome.Differences.size() < 4)
            outcome.Differences.push_back(std::move(text));
    };
    const std::vector<int32_t> offsets = Utf16Offsets(bytes);
    for (const Listed& name : php.Names) {
        if (name.Byte < 0 || static_cast<std::size_t>(name.Byte) >= bytes.size())
            continue;
        // The table turns a byte offset into a UTF-16 offset. After a single é, which is two bytes
        // but one unit, byte 10 becomes unit 9.
        const int32_t start = offsets[static_cast<std::size_t>(name.Byte)];
        int32_t end = start;
        while (end < static_cast<int32_t>(code.size()) && IsNameUnit(code[static_cast<std::size_t>(end)]))
            ++end;
        ++outcome.Names;
        const std::string written = text::Utf16ToUtf8(code.substr(start, end - start));
        // For `Foo` at 10 the carets are 10, 11 and 13. The last one is just after the final
        // letter, where the name must still be found.
        for (const int32_t at : {start, start + (end - start) / 2, end}) {
            auto found = visitors::FindNodeVisitor::FindNodeAt(file, at, nullptr, true);
            const std::string where = std::to_string(at) + " " + name.Kind + " " + written;
            if (!found) {
                differ(where + ": nothing, PHP-Parser has " + name.Name);
                // One difference for a name is enough; the remaining carets would mostly repeat
                // it.
                break;
            }
            const std::string kind = KindOf(found->NodeKind());
            // Kind D covers both declared classes and functions, and the list does not say which,
            // so either answer is accepted.
            const bool kindMatches = name.Kind == 'C'   ? kind == "Type"
                                     : name.Kind == 'F' ? kind == "Function"
                                     : name.Kind == 'K' ? kind == "Constant"
                                                        : kind == "Type" || kind == "Function";
            const std::string ours = text::Utf16ToUtf8(found->ElementName().value_or(u""));
            const bool simple = (found->NodeKind() & NodeKind::IsSimpleName) != NodeKind::Unknown;
            // The fallback is compared for functions and constants alone, since PHP has no global
            // fallback for class names.
            if (!kindMatches || ours != name.Name ||
                (name.Kind != 'C' && name.Kind != 'D' && simple != name.HasFallback)) {
                differ(where + ": we have " + testing::KindText(found->NodeKind()) + " " + ours + ", PHP-Parser has " +
                       name.Name + (name.HasFallback ? " (with fallback)" : ""));
                break;
            }
        }
    }
    // The text is split into tokens again to find the blanks. Doc comments have a token type of
    // their own and are not tested here, because names inside them are elements.
    codesense::parser::TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0),
                                           syntax::LanguageFeatures::PhpLevel84);
    for (const auto& token : buffer.AllTokens()) {
        if (token.Token != syntax::Tokens::T_WHITESPACE && token.Token != syntax::Tokens::T_COMMENT)
            continue;
        // Both edges are left out, as a caret there touches the neighbouring token and may rightly
        // find it. A blank from 7 to 10 is tested at 8 and 9, and a single space not at all.
        for (int32_t at = token.Span.Start() + 1; at < token.Span.End(); ++at) {
            ++outcome.Blanks;
            if (auto found = visitors::FindNodeVisitor::FindNodeAt(file, at, nullptr, true)) {
                differ(std::to_string(at) + " inside " +
                       (token.Token == syntax::Tokens::T_COMMENT ? "a comment" : "white space") + ": " +
                       testing::Describe(found.get(), code));
                // Leaves this token after its first hit; the following blanks are still checked.
                break;
            }
        }
    }
    return outcome;
}

/// Every file of the framework, then every n-th file of each sampled folder.
std::vector<std::string> Corpus() { return ::quorvale::testing::IlluminateAndSamples(); }

TEST(FindNodeNamesOracleTest, NamesAndBlanksAgreeWithPhpParser) {
    if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    if (std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    const std::vector<std::string> files = Corpus();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");

    // hardware_concurrency may return 0 when the number is unknown, so at least one thread is
    // guaranteed.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / "names";
    // Clearing the folder keeps lists from an earlier run out of this one.
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<PhpFile> php(files.size());
    // The shared counter hands out each index once, so a free worker takes the next job whatever
    // the others are doing. The jthreads join when the vector is destroyed, so the call returns
    // after the last job is done. The second use below depends on this, as it reads what the first
    // one wrote.
    const auto parallel = [&](std::size_t count, auto&& job) {
        std::atomic<std::size_t> next{0};
        std::vector<std::jthread> workers;
        for (unsigned t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < count;)
                    job(i);
            });
    };
    // Capped at the number of files, so that no shard is empty.
    const std::size_t shards = std::min<std::size_t>(files.size(), threads * 4);
    parallel(shards, [&](std::size_t s) {
        // Multiplying before dividing spreads the remainder and leaves neither gap nor overlap: 10
        // files in 4 shards give 0-2, 2-5, 5-7 and 7-10, each end excluded.
        const std::size_t first = files.size() * s / shards, last = files.size() * (s + 1) / shards;
        RunPhp(files, first, last - first, work / ("list" + std::to_string(s) + ".txt"), php);
    });
    std::vector<Outcome> outcomes(files.size());
    parallel(files.size(), [&](std::size_t i) { outcomes[i] = Compare(files[i], php[i]); });

    std::size_t compared = 0, names = 0, blanks = 0, differing = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Outcome& o = outcomes[i];
        compared += o.Compared;
        names += o.Names;
        blanks += o.Blanks;
        if (o.Differences.empty())
            continue;
        // The count goes on past 25, but the details of later files are not printed.
        if (++differing <= 25) {
            std::string all;
            for (const auto& d : o.Differences)
                all += "\n    " + d;
            ADD_FAILURE() << files[i] << ":" << all;
        }
    }
    // More than half of the files must really have been compared; otherwise skipped files alone
    // could make the test pass.
    EXPECT_GT(compared, files.size() / 2);
    EXPECT_EQ(differing, 0u) << "of " << compared << " files compared";
    std::cout << "[ names ] " << files.size() << " files, " << compared << " compared, " << names << " names, "
              << blanks << " blank offsets, " << differing << " with differences\n";
}

} // namespace
} // namespace quorvale::php::refactoring
