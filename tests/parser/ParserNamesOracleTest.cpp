// Name resolution on real code against PHP-Parser's NameResolver: every class
// reference, function call, constant use and declared class or function of
// the corpus resolves to the same name, and an unqualified function or
// constant inside a namespace has the same namespaced candidate and the same
// global fallback (tools/oracles/resolved_names.php prints PHP-Parser's side).
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace quorvale::php::syntax {
namespace {

namespace fs = std::filesystem;

const fs::path Script = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "resolved_names.php";

/// One resolved name: kind (C class, F function, K constant, D declaration)
/// and UTF-16 offset of where it is written, mapped to "name fallback".
using Names = std::map<std::pair<char, int32_t>, std::string>;

// One entry per corpus file, at the same index as its path. Names stay in a list here because
// their positions are still byte offsets; they become map keys only once the text is at hand to
// convert them.
struct PhpFile {
    bool Read = false; // PHP-Parser read the file
    std::vector<std::pair<std::pair<char, int64_t>, std::string>> ByByte;
};

// Binary mode keeps the bytes as they are on disk, which the byte offsets from PHP depend on. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// PHP-Parser's names for the files of one list, one PHP process.
void RunPhp(const std::vector<std::string>& files, std::size_t first, std::size_t count, const fs::path& list,
            std::vector<PhpFile>& out) {
    ::quorvale::testing::RunPhpListScript(
        Script, files, first, count, list, [&](std::size_t file, bool read) { out[file].Read = read; },
        [&](std::size_t file, char kind, std::istringstream& fields) {
            // The three fields are split at whitespace, so a missing fallback needs a visible
            // placeholder to compare equal with the "-" that our side writes. The index is used on
            // the whole of `out`, not relative to `first`, so shards fill different elements.
            int64_t offset = -1;
            std::string name, fallback;
            fields >> offset >> name >> fallback;
            out[file].ByByte.push_back({{kind, offset}, name + " " + fallback});
        });
}

/// PHP-Parser's byte offsets as UTF-16 offsets of the same text.
Names ToUtf16(const PhpFile& php, const std::string& bytes) {
    Names names;
    // Sorted distinct offsets let one pass over the bytes answer them all. For "aé😀b" the
    // characters start at bytes 0, 1, 3 and 7, which map to units 0, 1, 2 and 4.
    std::vector<int64_t> offsets;
    for (const auto& entry : php.ByByte)
        offsets.push_back(entry.first.second);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::map<int64_t, int32_t> mapped;
    int32_t units = 0;
    std::size_t next = 0;
    // The bound is inclusive so that an offset equal to the file size, just past the last byte, is
    // mapped too.
    for (std::size_t b = 0; b <= bytes.size() && next < offsets.size(); ++b) {
        while (next < offsets.size() && offsets[next] == static_cast<int64_t>(b))
            mapped[offsets[next++]] = units;
        if (b < bytes.size()) {
            auto c = static_cast<unsigned char>(bytes[b]);
            // A lead byte starts a character; four-byte sequences take two units.
            if ((c & 0xC0) != 0x80)
                units += c >= 0xF0 ? 2 : 1;
        }
    }
    // Offsets beyond the text have no mapping and go under -1. When two entries share kind and
    // offset the later one wins, unlike `emplace` in OurNames, which keeps the first.
    for (const auto& [key, value] : php.ByByte)
        names[{key.first, mapped.count(key.second) ? mapped[key.second] : -1}] = value;
    return names;
}

std::string Text(const QualifiedName& name) {
    return text::Utf16ToUtf8(name.ToString());
}

// Gives the "name fallback" form that RunPhp builds, with "-" when there is no global fallback, so
// both sides compare as plain strings.
std::string Pair(const TranslatedQualifiedName& name) {
    return Text(name.Name().QualifiedName()) + " " + (name.FallbackName() ? Text(*name.FallbackName()) : "-");
}

/// true, false and null written as constants: literals for both sides.
bool IsLiteralWord(const ast::GlobalConstUse& constant) {
    // Tests the name as written, before namespace resolution. A name with namespace parts, such as
    // N\true, is an ordinary constant and is not skipped.
    const QualifiedName& name = constant.FullName().UntranslatedName();
    if (!name.Namespaces().empty())
        return false;
    std::u16string word(name.Name().View());
    // PHP accepts these words in any case, so TRUE must match as well. `tolower` is defined only
    // for unsigned char values and EOF, hence other code units pass through unchanged.
    for (char16_t& c : word)
        c = c < 128 ? static_cast<char16_t>(std::tolower(c)) : c;
    return word == u"true" || word == u"false" || word == u"null";
}

/// Our names, collected like PHP-Parser's.
Names OurNames(ast::GlobalCode* root) {
    Names names;
    helpers::TraverseChildrenVisitor visitor;
    // An explicit stack instead of recursion, so deeply nested code cannot exhaust the thread's
    // call stack. A parent is recorded before its children, and since `emplace` never overwrites,
    // the first name found for a kind and offset stays.
    std::vector<ast::LangElement*> stack{root}, children;
    while (!stack.empty()) {
        ast::LangElement* node = stack.back();
        stack.pop_back();
        if (auto* translated = dynamic_cast<ast::TranslatedTypeRef*>(node)) {
            // Before the reference as written, which starts at the same place.
            // self, parent and static resolved through the class context are
            // not the name resolver's business: PHP-Parser keeps them.
            if (!dynamic_cast<ast::ReservedTypeRef*>(translated->AsWritten()))
                names.emplace(std::pair{'C', translated->Span().Start()}, Text(translated->ClassName()) + " -");
            else
                names.emplace(std::pair{'C', translated->Span().Start()}, std::string());
        } else if (auto* type = dynamic_cast<ast::ClassTypeRef*>(node)) {
            // Has no effect where a translated reference has already claimed this offset, be it
            // with a name or with the empty placeholder.
            names.emplace(std::pair{'C', type->Span().Start()}, Text(type->ClassName()) + " -");
        } else if (auto* call = dynamic_cast<ast::DirectFcnCall*>(node);
                   call && !call->IsMemberOf() && !dynamic_cast<ast::DirectFcnCall::CloneFcnCall*>(node)) {
            // Member calls are left out because a method name is not resolved against the
            // namespace. The key is the start of the name, not of the whole call.
            names.emplace(std::pair{'F', call->NameSpan().Start()}, Pair(call->FullName()));
        } else if (auto* constant = dynamic_cast<ast::GlobalConstUse*>(node); constant && !IsLiteralWord(*constant)) {
            names.emplace(std::pair{'K', constant->Span().Start()}, Pair(constant->FullName()));
        } else if (auto* declared = dynamic_cast<ast::NamedTypeDecl*>(node)) {
            names.emplace(std::pair{'D', declared->Name().Span().Start()}, Text(declared->QualifiedName()) + " -");
        } else if (auto* function = dynamic_cast<ast::FunctionDecl*>(node)) {
            std::string name = text::Utf16ToUtf8(function->Name().Name().View());
            if (auto* ns = ast::LookupContainingElement<ast::NamespaceDecl>(function);
                ns && ns->QualifiedName().HasValue()) {
                // A namespace name may be held as its parts with an empty base name.
                std::string prefix = Text(ns->QualifiedName().QualifiedName());
                // Both forms of a namespace end up alike: "A\B" gains a separator and "A\B\"
                // already has one, so function f becomes "A\B\f" either way.
                if (!prefix.empty() && prefix.back() != '\\')
                    prefix += '\\';
                name = prefix + name;
            }
            names.emplace(std::pair{'D', function->Name().Span().Start()}, name + " -");
        }
        children.clear();
        visitor.CollectChildren(node, &children);
        // The traits after `insteadof` are names the walk does not visit.
        if (auto* precedence = dynamic_cast<ast::TraitsUse::TraitAdaptationPrecedence*>(node))
            children.insert(children.end(), precedence->InsteadOf().begin(), precedence->InsteadOf().end());
        // Pushed in reverse so that the first child is popped first and the walk follows child
        // order. Null children are dropped here, which is why the loop above can use `node`
        // unchecked.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it)
                stack.push_back(*it);
    }
    // Drops the placeholders of self, parent and static. They have to last until the walk is over,
    // or a class name met later at the same offset would be recorded.
    std::erase_if(names, [](const auto& entry) { return entry.second.empty(); });
    return names;
}

// The offset shown counts UTF-16 units, not bytes. `at` throws for a letter outside the table, so
// a new kind needs an entry here too.
std::string Where(const std::pair<char, int32_t>& key) {
    static const std::map<char, const char*> kinds = {
        {'C', "class"}, {'F', "function"}, {'K', "constant"}, {'D', "declaration"}};
    return std::string(kinds.at(key.first)) + " at " + std::to_string(key.second);
}

// Compared and Unparsed are never both set. Neither is set when PHP-Parser did not read the file
// or its bytes are not valid UTF-8.
struct FileOutcome {
    bool Compared = false;
    bool Unparsed = false;
    std::size_t Names = 0;
    std::vector<std::string> Differences;
};

FileOutcome Compare(const std::string& path, const PhpFile& php) {
    FileOutcome outcome;
    std::string bytes = ReadFile(path);
    if (!php.Read || !text::IsValidUtf8(bytes))
        return outcome;
    std::unique_ptr<CodeSourceUnit> unit;
    // An exception leaves `unit` null and so counts as a file without a tree. Escaping from a
    // worker thread it would terminate the whole test program.
    try {
        unit = CodeSourceUnit::ParseCode(text::Utf8ToUtf16(bytes), text::Utf8ToUtf16(path), nullptr, nullptr,
                                         LanguageFeatures::PhpLevel82, LexicalStates::INITIAL, 0);
    } catch (const std::exception&) {
    }
    if (!unit || !unit->Ast()) {
        outcome.Unparsed = true;
        return outcome;
    }
    outcome.Compared = true;
    Names theirs = ToUtf16(php, bytes);
    Names ours = OurNames(unit->Ast());
    outcome.Names = theirs.size();
    // Keeps three differences and one "..." mark; from the fifth on they are dropped. Ten
    // differences thus leave four strings.
    auto differ = [&](std::string text) {
        if (outcome.Differences.size() < 3)
            outcome.Differences.push_back(std::move(text));
        else if (outcome.Differences.size() == 3)
            outcome.Differences.push_back("...");
    };
    for (const auto& [key, name] : theirs) {
        auto it = ours.find(key);
        if (it == ours.end())
            differ(Where(key) + ": PHP-Parser has " + name + ", we have none");
        else if (it->second != name)
            differ(Where(key) + ": PHP-Parser has " + name + ", we have " + it->second);
    }
    // Looks only for extra keys, since unequal names were already reported by the loop above.
    for (const auto& [key, name] : ours)
        if (!theirs.count(key))
            differ(Where(key) + ": we have " + name + ", PHP-Parser has none");
    return outcome;
}

// Runs `work` once for each index below `count`, handing indexes out through a shared counter so
// that a free thread takes the next one. The jthread destructors join, so all work is done on
// return, and `next`, declared before `workers`, outlives the threads using it.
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

TEST(ParserNamesOracleTest, ResolvedNamesEqualPhpParsers) {
    if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    if (std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    auto files = ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical);
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");

    // `hardware_concurrency` may return 0 when the number is unknown; with no threads ParallelFor
    // would do nothing.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    fs::path work = fs::path(QV_BINARY_DIR) / "parser-oracle" / "names";
    fs::remove_all(work);
    fs::create_directories(work);
    // Sized before the threads start: each writes only its own elements, so no lock is needed as
    // long as the vector is not resized.
    std::vector<PhpFile> php(files.size());
    // Contiguous shards, one PHP process each; several per thread even out
    // the slow files.
    std::size_t shards = std::min<std::size_t>(files.size(), threads * 4);
    ParallelFor(shards, threads, [&](std::size_t s) {
        // Each shard ends where the next begins, so no file is lost or taken twice. Ten files in
        // four shards split at 0, 2, 5, 7 and 10.
        std::size_t first = files.size() * s / shards, last = files.size() * (s + 1) / shards;
        RunPhp(files, first, last - first, work / ("list" + std::to_string(s) + ".txt"), php);
    });

    std::vector<FileOutcome> outcomes(files.size());
    // Needs the complete results in `php`, which holds because the first ParallelFor has joined
    // its threads.
    ParallelFor(files.size(), threads, [&](std::size_t i) { outcomes[i] = Compare(files[i], php[i]); });

    std::size_t compared = 0, unparsed = 0, differing = 0, names = 0, unread = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileOutcome& o = outcomes[i];
        compared += o.Compared;
        unparsed += o.Unparsed;
        unread += !php[i].Read;
        names += o.Names;
        if (o.Differences.empty())
            continue;
        // Details are printed for the first 20 differing files only, but the count goes on for the
        // final check.
        if (++differing <= 20) {
            std::string all;
            for (const auto& d : o.Differences)
                all += "\n    " + d;
            ADD_FAILURE() << files[i] << ":" << all;
        }
    }
    // Without this, a run in which nearly every file was skipped would pass with no differences.
    EXPECT_GT(compared, files.size() / 2) << "PHP-Parser read " << files.size() - unread << " of " << files.size();
    EXPECT_EQ(unparsed, 0u) << "files without a tree (the tree oracle test lists them)";
    EXPECT_EQ(differing, 0u) << "of " << compared << " files compared";
    std::cout << "[ names ] " << files.size() << " files, " << compared << " compared (" << names << " names), "
              << unparsed << " without a tree, " << unread << " not read by PHP-Parser, " << differing
              << " with differences\n";
}

} // namespace
} // namespace quorvale::php::syntax
