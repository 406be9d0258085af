// Every class-like, function and constant that PHP-Parser finds as a
// statement of a file (or of its namespaces) of the corpus (/usr/share/php,
// and WordPress and MediaWiki, which declare names more than once) is found
// through the tables of one project holding all those files, with the
// default manual books as a reference, and merged where it is declared more
// than once (tools/oracles/project_declarations.php prints PHP-Parser's side).
#include "../CorpusFiles.h"
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "ProjectTablesSupport.h"

#include "project/tables/ProjectAnalysis.h"
#include "text/Utf.h"
#include "types/MergedClass.h"
#include "types/MergedConstant.h"
#include "types/MergedFunction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <unordered_map>

namespace quorvale::php::nodes::project::testing {
namespace {

namespace fs = std::filesystem;
namespace merged = controlflow::analysis::tables;

const fs::path Script = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "project_declarations.php";

struct PhpFile {
    bool Read = false;
    /// (kind, name): T class-like, F function, K constant.
    std::vector<std::pair<char, std::string>> Declarations;
};

/// PHP-Parser's declarations of the files of one list, one PHP process.
void RunPhp(const std::vector<std::string>& files, std::size_t first, std::size_t count, const fs::path& list,
            std::vector<PhpFile>& out) {
    ::quorvale::testing::RunPhpListScript(
        Script, files, first, count, list, [&](std::size_t file, bool read) { out[file].Read = read; },
        [&](std::size_t file, char kind, std::istringstream& fields) {
            std::string name;
            fields >> name;
            out[file].Declarations.emplace_back(kind, name);
        });
}

template <class F>
void ParallelFor(std::size_t count, unsigned threads, F work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;)
                work(i);
        });
}

/// The number of parts of a merged declaration, 1 for a single one, 0 for none.
template <class Merged, class T>
std::size_t PartsOf(const std::shared_ptr<const T>& found) {
    if (!found)
        return 0;
    std::span<const std::shared_ptr<const T>> parts;
    return Merged::IsMerged(found.get(), parts) ? parts.size() : 1;
}

TEST(ProjectTablesCorpusOracleTest, EveryTopLevelDeclarationIsFoundAndMerged) {
    if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    if (std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    std::vector<std::string> files = ::quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");

    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    fs::path work = fs::path(QV_BINARY_DIR) / "project-oracle";
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<PhpFile> php(files.size());
    std::size_t shards = std::min<std::size_t>(files.size(), threads * 2);
    ParallelFor(shards, threads, [&](std::size_t s) {
        std::size_t first = files.size() * s / shards, last = files.size() * (s + 1) / shards;
        RunPhp(files, first, last - first, work / ("list" + std::to_string(s) + ".txt"), php);
    });

    auto project = TestContainer::Create(u"share-php");
    project->SetReferences({DefaultBooksReference()});
    // Parsed and stored from several threads at once, as a workspace loads.
    std::vector<char> stored(files.size(), 0);
    ParallelFor(files.size(), threads, [&](std::size_t i) {
        std::ifstream in(files[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text::IsValidUtf8(bytes))
            return;
        std::u16string code = text::Utf8ToUtf16(bytes);
        auto node = ParseFile(code, text::Utf8ToUtf16(files[i]));
        if (!node)
            return;
        project->UpdateNode(node, std::u16string_view(code), ContainerUpdateFlags::None);
        stored[i] = 1;
    });

    // How often each name is declared, by kind, over the files both sides
    // read; names are keyed as the tables key them, ignoring case.
    struct Key {
        char Kind;
        syntax::QualifiedName QName;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return std::hash<syntax::QualifiedName>()(k.QName) ^ static_cast<std::size_t>(k.Kind);
        }
    };
    std::unordered_map<Key, std::size_t, KeyHash> counts;
    std::unordered_map<char, std::size_t> byKind;
    std::size_t compared = 0, skipped = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!php[i].Read || !stored[i]) {
            ++skipped;
            continue;
        }
        ++compared;
        for (const auto& [kind, name] : php[i].Declarations)
            ++counts[Key{kind, Name(text::Utf8ToUtf16(name))}];
    }

    auto* analysis = dynamic_cast<containers::ProjectAnalysis*>(project->Analysis());
    ASSERT_NE(analysis, nullptr);
    const auto& view = *analysis->View();
    std::size_t missing = 0, unmerged = 0, many = 0, withReference = 0;
    for (const auto& [key, count] : counts) {
        ++byKind[key.Kind];
        std::size_t parts = 0;
        if (key.Kind == 'T')
            parts = PartsOf<merged::MergedClass>(view.GetClass(key.QName));
        else if (key.Kind == 'F')
            parts = PartsOf<merged::MergedFunction>(view.GetFunction(key.QName));
        else if (view.GetConstant(key.QName))
            // A constant a book knows answers from the book alone: the
            // project's own tables show the merge.
            parts = PartsOf<merged::MergedConstant>(project->GetConstant(key.QName));
        many += count > 1;
        withReference += parts > count;
        if (parts == 0) {
            if (++missing <= 20)
                ADD_FAILURE() << key.Kind << " " << text::Utf16ToUtf8(key.QName.ToString()) << " not found";
        } else if (parts < count) {
            if (++unmerged <= 20)
                ADD_FAILURE() << key.Kind << " " << text::Utf16ToUtf8(key.QName.ToString()) << ": " << parts
                              << " parts for " << count << " declarations";
        }
    }
    EXPECT_GT(compared, files.size() / 2);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(unmerged, 0u);
    std::cout << "[ project tables ] " << files.size() << " files, " << compared << " compared, " << skipped
              << " skipped (unread by PHP-Parser or without a tree); " << byKind['T'] << " class-likes, " << byKind['F']
              << " functions, " << byKind['K'] << " constants; " << many << " declared more than once, "
              << withReference << " merged with a declaration of the books\n";
}

} // namespace
} // namespace quorvale::php::nodes::project::testing
