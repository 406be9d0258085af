// The completion item list over a large candidate list: `ResolveDisplayText`
// over 20,000 candidates (the classes, functions and constants of the
// built-in library's books and of the classes parsed from a package folder)
// at a simple name in global code, in a namespace, and after a typed
// namespace prefix. Reports p50, p95 and the maximum per call and the
// allocations per call (warm: the item sets come from their pools).
//
// usage: display_text_bench [FOLDER]   (default: /usr/share/php, read until
// there are enough candidates)

#include "../../tests/library/LibraryNodesSupport.h"
#include "../../tests/nodes/DeclNodesSupport.h"
#include "AllocationCounter.h"
#include "codesense/completion/NodeItemList2.h"
#include "codesense/parser/NodeInfo.h"
#include "library/manual/ManualProvider.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "syntax/NamingContext.h"
#include "text/Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::codesense;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using NodePtr = std::shared_ptr<const nodes::INode>;

namespace {

constexpr std::size_t CandidateCount = 20000;

// Sorts the caller's figures in place and picks quantiles by truncated rank: of 50 samples p50 is
// at index 24, p95 at index 46 and the maximum at 49. At least one sample is required, since
// size() - 1 would wrap on an empty vector. `allocations` is the total over the samples.
void Report(const char* name, std::vector<double>& micros, uint64_t allocations, std::size_t items) {
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))]; };
    std::printf("%-28s items %6zu  p50 %8.1f us  p95 %8.1f us  max %8.1f us  allocations/call %8.1f\n", name, items,
                at(0.5), at(0.95), micros.back(),
                static_cast<double>(allocations) / static_cast<double>(micros.size()));
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? argv[1] : "/usr/share/php";

    // Built-in declarations, then the package's classes, interleaved so that
    // both kinds fill the list.
    std::vector<std::shared_ptr<library::LibraryNode>> books;
    std::vector<NodePtr> builtIn;
    for (const std::u16string& name : manual::ManualProvider::GetBookNames()) {
        std::optional<manual::model::Content> content = manual::ManualProvider::GetManual(name);
        if (!content)
            continue;
        auto book = library::testing::BuildLibrary(*content, u"en", true, name);
        // The pointers use the aliasing constructor: each points at a node inside the book but
        // shares ownership of the whole book, so the library lives as long as one of its nodes is
        // held.
        for (const nodes::ITypeNode* type : book->Types())
            builtIn.push_back(NodePtr(book, type));
        for (const nodes::IFunctionNode* function : book->Functions())
            builtIn.push_back(NodePtr(book, function));
        for (const nodes::IConstantNode* constant : book->Constants())
            builtIn.push_back(NodePtr(book, constant));
        // Comes last because the loops above still read `book`. Moving the pointer leaves the
        // library where it is, so the node pointers stay valid.
        books.push_back(std::move(book));
    }
    // Owns all parsed package files. The package pointers share this one owner, so a single one
    // keeps every parsed file alive, and the nodes must stay at their addresses while more files
    // are added.
    auto files = std::make_shared<nodes::testing::ParsedFiles>();
    std::vector<NodePtr> package;
    std::error_code ec;
    std::vector<fs::path> paths;
    // An error turns the iterator into the end iterator, so a missing folder leaves `paths` empty
    // and the list is built from the built-in library alone.
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".php" && it->is_regular_file(ec))
            paths.push_back(it->path());
    // Directory order is unspecified and reading stops early, so sorting is what makes repeated
    // runs pick the same files.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        // Reads until 22,000 declarations are at hand, 2,000 more than the list takes. The test
        // comes before each file, so the last file read may go past that number.
        if (builtIn.size() + package.size() >= CandidateCount + 2000)
            break;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!quorvale::text::IsValidUtf8(bytes))
            continue;
        const nodes::GlobalCodeNode& file =
            files->Add(quorvale::text::Utf8ToUtf16(bytes), quorvale::text::Utf8ToUtf16(path.string()));
        for (const auto& type : file.Types())
            if (const nodes::ITypeNode* node = type->AsType())
                package.push_back(NodePtr(files, node));
        for (const auto& function : file.Functions())
            package.push_back(NodePtr(files, function->AsFunction()));
        for (const auto& constant : file.Constants())
            package.push_back(NodePtr(files, constant->AsConstant()));
    }
    std::vector<NodePtr> candidates;
    // Even positions take a package declaration, odd ones a built-in, and when one side runs out
    // the other fills the rest: p0, p1 and b0 to b3 give p0, b0, p1, b1, b2, b3. Each pass adds
    // one candidate, so the loop ends at 20,000 or when both sides are used up.
    for (std::size_t i = 0, j = 0; candidates.size() < CandidateCount && (i < builtIn.size() || j < package.size());) {
        if (j < package.size() && (candidates.size() % 2 == 0 || i >= builtIn.size()))
            candidates.push_back(package[j++]);
        else if (i < builtIn.size())
            candidates.push_back(builtIn[i++]);
    }
    std::printf("candidates: %zu (%zu built-in declarations, %zu declarations of %s read)\n", candidates.size(),
                builtIn.size(), package.size(), folder.c_str());

    // The same sequence serves all situations, so they differ only in naming context and typed
    // text.
    completion::NodeSequence sequence;
    sequence.Add(candidates);

    syntax::NamingContext global;
    syntax::NamingContext inNamespace(
        syntax::QualifiedName(syntax::Name::EmptyBaseName(), {syntax::Name(u"App"), syntax::Name(u"Http")}, true));
    // With this import the naming context holds a type alias as well as a current namespace.
    inNamespace.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(u"Str"), syntax::AliasKind::Type),
                                                 syntax::QualifiedName::Parse(u"Illuminate\\Support\\Str", true));
    struct Situation {
        const char* Name;
        const syntax::NamingContext* Naming;
        std::u16string Typed;
    };
    const Situation situations[] = {
        {"global code", &global, u""},
        {"namespace App\\Http", &inNamespace, u""},
        {"typed Illuminate\\Support\\", &global, u"Illuminate\\Support\\"},
    };
    completion::NodeItemList2 list;
    for (const Situation& situation : situations) {
        parser::CodeSenseContext context;
        context.Naming = situation.Naming;
        parser::implementation::NodeInfo::Fields fields;
        fields.ElementName = situation.Typed;
        fields.Usage = parser::NodeUsage::Expression;
        fields.NodeKind = nodes::NodeKind::Type;
        const parser::implementation::NodeInfo info(context, std::move(fields));
        // Untimed calls with the same arguments fill the pools first. The allocation counter is
        // read after them, so their allocations are not charged to the timed runs.
        for (int warm = 0; warm < 3; ++warm)
            list.ResolveDisplayText(&sequence, &info, false, 2, false);
        std::vector<double> micros;
        const uint64_t before = quorvale::bench::AllocationCounter::Count();
        for (int run = 0; run < 50; ++run) {
            const auto start = Clock::now();
            list.ResolveDisplayText(&sequence, &info, false, 2, false);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        Report(situation.Name, micros, quorvale::bench::AllocationCounter::Count() - before, list.Items().size());
    }
    return 0;
}
