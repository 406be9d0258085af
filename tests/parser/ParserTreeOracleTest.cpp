// Whole trees of real code: every corpus file that PHP 8.2 accepts parses
// into a root without errors, every element below the root has the element
// that holds it as its parent, and every element lies inside the entire span
// of its parent.
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "ParserTestSupport.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <typeinfo>
#include <vector>

namespace quorvale::php::syntax::testing {
namespace {

namespace fs = std::filesystem;

// Dereferencing the node makes typeid report its dynamic class, so the pointer must not be null. A
// name ending in "ast::NamespaceDecl" is cut to "NamespaceDecl"; the 5 is the length of "ast::".
std::string ClassOf(const ast::LangElement* node) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer is given std::free as its
    // deleter. If demangling fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(*node).name();
    std::size_t ast = name.rfind("ast::");
    return ast == std::string::npos ? name : name.substr(ast + 5);
}

// The brackets show a half-open range: a span that starts at 3 and ends at 8 reads "[3,8)".
std::string SpanText(Span span) {
    return span.IsValid() ? "[" + std::to_string(span.Start()) + "," + std::to_string(span.End()) + ")" : "invalid";
}

class FirstError final : public IErrorSink<Span> {
public:
    using IErrorSink<Span>::Error;
    void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) override {
        // Warnings and other lesser reports do not count as a failed parse. After the first error
        // the rest are dropped, since later ones are often only its consequences.
        if (Found || (info.Severity() != ErrorSeverity::Error && info.Severity() != ErrorSeverity::FatalError))
            return;
        Found = true;
        Message = std::to_string(info.Id()) + " at " + std::to_string(span.Start()) + ": " +
                  text::Utf16ToUtf8(info.Format(args));
    }
    bool Found = false;
    std::string Message;
};

/// The faults of one tree: children whose parent link or span is wrong.
struct TreeFaultList {
    std::vector<std::string> Shown; // the first few, with their spans
    std::vector<std::string> Kinds; // each as "child under parent: what"
};

// Walks the tree with an explicit stack, so deeply nested code cannot exhaust the call stack. It
// goes on after a fault and gathers further ones from the same tree.
TreeFaultList TreeFaults(ast::GlobalCode* root) {
    TreeFaultList result;
    auto& faults = result.Shown;
    auto fault = [&](const ast::LangElement* child, const ast::LangElement* parent, const std::string& what) {
        std::string kind = ClassOf(child) + " under " + ClassOf(parent) + ": " + what;
        // A kind is kept once per tree, so the totals at the end of the test count files and not
        // elements. Unlike Shown, this list is not cut at five.
        if (std::find(result.Kinds.begin(), result.Kinds.end(), kind) == result.Kinds.end())
            result.Kinds.push_back(kind);
        if (faults.size() < 5)
            faults.push_back(ClassOf(child) + " " + SpanText(child->Span()) + " under " + ClassOf(parent) + " " +
                             SpanText(SyntaxFacts::EntireSpan(parent)) + ": " + what);
    };
    // This fault has no kind, but it fills Shown, and Shown is what marks a file as faulty.
    if (root->ContainingElement() != nullptr)
        faults.push_back("the root has a parent");
    helpers::TraverseChildrenVisitor visitor;
    // Each entry: an element and the nearest valid entire span at or above it.
    struct Entry {
        ast::LangElement* Node;
        Span Bound;
    };
    std::vector<Entry> stack{{root, SyntaxFacts::EntireSpan(root)}};
    std::vector<ast::LangElement*> children;
    while (!stack.empty()) {
        // The entry is copied because pop_back destroys the original and the later pushes may move
        // the stack's storage.
        Entry entry = stack.back();
        stack.pop_back();
        children.clear();
        visitor.CollectChildren(entry.Node, &children);
        auto* ns = dynamic_cast<ast::NamespaceDecl*>(entry.Node);
        for (ast::LangElement* child : children) {
            // The collected list may hold null entries, which have no parent or span to check.
            if (!child)
                continue;
            if (child->ContainingElement() != entry.Node)
                fault(child, entry.Node,
                      child->ContainingElement() ? "parent is " + ClassOf(child->ContainingElement()) : "no parent");
            // The child's plain span is compared with the bound built from entire spans. An
            // invalid span on either side skips the comparison, not the walk below the child.
            Span span = child->Span();
            // The body of `namespace N;` is the statements that follow it, up
            // to the next namespace: it is not inside the declaration's span.
            bool exempt = ns && ns->IsUnbracketed() && child == ns->Body();
            if (!exempt && span.IsValid() && entry.Bound.IsValid() &&
                (span.Start() < entry.Bound.Start() || span.End() > entry.Bound.End()))
                fault(child, entry.Node, "outside its parent's entire span");
            // A child without a valid entire span passes its parent's bound down. Below a parent
            // at [10,50), the children of such an element are still held to [10,50).
            Span own = SyntaxFacts::EntireSpan(child);
            stack.push_back({child, exempt || !own.IsValid() ? entry.Bound : own});
        }
    }
    return result;
}

struct FileResult {
    bool Parsed = false; // a root and no error
    std::string Error;
    TreeFaultList Faults;
};

// Reads and parses one file and returns only strings and flags, so the result outlives the tree.
// It shares no state with other calls, which lets the test run it on several threads.
FileResult Check(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FirstError sink;
    FileResult result;
    std::unique_ptr<CodeSourceUnit> unit;
    // Check runs inside worker threads, where an exception that escaped would terminate the whole
    // test program. Here it becomes the result of one file.
    try {
        unit = CodeSourceUnit::ParseCode(text::Utf8ToUtf16(bytes), text::Utf8ToUtf16(path), nullptr, &sink,
                                         LanguageFeatures::PhpLevel82, LexicalStates::INITIAL, 0);
    } catch (const std::exception& e) {
        result.Error = std::string("exception: ") + e.what();
        return result;
    }
    if (!unit->Ast()) {
        result.Error = sink.Found ? sink.Message : "no tree";
        return result;
    }
    // The tree is examined even when the sink holds an error, so a file may be both unparsed and
    // faulty.
    result.Faults = TreeFaults(unit->Ast());
    result.Parsed = !sink.Found;
    result.Error = sink.Message;
    return result;
}

TEST(ParserTreeOracleTest, CorpusTreesAreCompleteWithParentsAndSpans) {
    auto files = ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical);
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    // The status is non-zero both when php cannot be started and when the class is missing.
    if (std::system("php -r 'exit(class_exists(\"PhpToken\") ? 0 : 1);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI with PhpToken is not installed");

    // The vector has its full size before the threads start, and each index is handed out once, so
    // the workers write to separate elements without a lock.
    std::vector<FileResult> results(files.size());
    std::atomic<std::size_t> next{0};
    {
        // The threads are joined when this scope ends, so the results are complete before the code
        // below reads them.
        std::vector<std::jthread> workers;
        // hardware_concurrency may return 0, and the maximum then still gives one worker.
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            workers.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < files.size();)
                    results[i] = Check(files[i]);
            });
    }

    // Files that we reject are excused when PHP rejects them too (deliberately
    // broken test inputs, or syntax of a newer PHP).
    std::vector<std::string> rejected;
    // Maps a position in the rejected list back to the file's index, because PHP's verdicts follow
    // the shorter list.
    std::vector<std::size_t> rejectedIndex;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!results[i].Parsed) {
            rejected.push_back(files[i]);
            rejectedIndex.push_back(i);
        }
    fs::path work = fs::path(QV_BINARY_DIR) / "parser-oracle" / "trees";
    fs::remove_all(work);
    // PhpVerdicts writes its list into this folder, so it has to exist before the call.
    fs::create_directories(work);
    std::vector<Verdict> php = rejected.empty() ? std::vector<Verdict>() : PhpVerdicts(rejected, work);

    // The shown counter is shared by both loops, so at most 20 files are printed in all. The other
    // counters go on beyond that limit.
    int32_t shown = 0, unparsed = 0, faulty = 0, excused = 0;
    for (std::size_t k = 0; k < rejected.size(); ++k) {
        // A FATAL verdict is not accepted either, so a file that ends the PHP process is excused
        // too.
        if (!php[k].Accepted) {
            ++excused;
            continue;
        }
        ++unparsed;
        if (++shown <= 20)
            ADD_FAILURE() << rejected[k] << ": " << results[rejectedIndex[k]].Error << " (PHP 8.2 accepts it)";
    }
    std::map<std::string, int32_t> kinds;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (results[i].Faults.Shown.empty())
            continue;
        ++faulty;
        // Each file adds at most one to a kind, and the ordered map prints the kinds sorted by
        // name.
        for (const auto& kind : results[i].Faults.Kinds)
            ++kinds[kind];
        if (++shown <= 20) {
            std::string all;
            for (const auto& f : results[i].Faults.Shown)
                all += "\n    " + f;
            ADD_FAILURE() << files[i] << ":" << all;
        }
    }
    // These checks use the full counts, so files beyond the printed 20 still show in the totals.
    EXPECT_EQ(unparsed, 0) << "of " << files.size() << " files, PHP 8.2 accepts these but they give no clean tree";
    EXPECT_EQ(faulty, 0) << "of " << files.size() << " files, trees with wrong parents or spans";
    std::cout << "[ trees ] " << files.size() << " files: " << files.size() - rejected.size() << " clean trees, "
              << unparsed << " rejected that PHP accepts, " << excused << " rejected by PHP too, " << faulty
              << " with parent or span faults\n";
    for (const auto& [kind, count] : kinds)
        std::cout << "    " << count << " files: " << kind << "\n";
}

} // namespace
} // namespace quorvale::php::syntax::testing
