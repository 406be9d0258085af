// One walk at a time per visitor, many visitors at a time over one tree.
#include "RefactoringTestSupport.h"

#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/ContextVisitor.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::refactoring {
namespace {

using syntax::ast::DirectVarUse;
using syntax::ast::GlobalCode;

/// Records the variables it meets; at `$probe` it runs `onProbe`.
class RecordingVisitor final : public visitors::ContextVisitor {
public:
    // Passing nullptr gives an empty function, which is tested before the call, so such a visitor
    // just records.
    explicit RecordingVisitor(std::function<void(RecordingVisitor&)> onProbe)
        : ContextVisitor(nullptr), onProbe_(std::move(onProbe)) {}
    // Entries read "name:global" or "name:local" in the order of the walk. A walk appends and does
    // not clear, so a test that walks again empties the list first.
    std::vector<std::string> Seen;
    // The entry is added before the callback runs. A callback that throws therefore still leaves
    // `probe:local` as the last entry, which the failure test relies on.
    void VisitDirectVarUse(DirectVarUse& x) override {
        const std::u16string_view name = x.Variable().View();
        // Each UTF-16 unit is narrowed to one char, which is correct for ASCII names such as those
        // in the test code.
        Seen.push_back(std::string(name.begin(), name.end()) + (IsGlobalVariable(x.Variable()) ? ":global" : ":local"));
        if (name == u"probe" && onProbe_)
            onProbe_(*this);
        ContextVisitor::VisitDirectVarUse(x);
    }

private:
    std::function<void(RecordingVisitor&)> onProbe_;
};

// `$g` becomes global inside f through the statement, `$probe` and `$local` stay local, and
// `$after` shows whether the walk is back in global code once f has ended. The callback at
// `$probe` runs in the middle of f, when there is context to damage.
const char16_t* const Code = u"<?php $top = 1;\nfunction f() { global $g; $probe; $g; $local; }\n$after = 2;";

TEST(FindNodeConcurrencyTest, ASecondWalkOnABusyVisitorFailsAndLeavesTheFirstAlone) {
    auto project = testing::TestProject::Create();
    auto file = project->Add(u"/test/busy.php", Code);
    auto& root = const_cast<GlobalCode&>(file->Root());

    RecordingVisitor undisturbed(nullptr);
    undisturbed.VisitGlobalCode(root, file.get());

    std::string failure;
    bool secondWalked = false;
    // Joining inside the callback holds the first walk at `$probe` until the second attempt is
    // over, so the two overlap without relying on timing. It also makes it valid to read `failure`
    // and `secondWalked` afterwards without a lock.
    RecordingVisitor busy([&](RecordingVisitor& self) {
        // The first walk is in progress on this thread; another thread tries its own.
        std::thread other([&] {
            // The exception has to be caught on this thread, because one that leaves a thread
            // function ends the process.
            try {
                self.VisitGlobalCode(root, file.get());
                secondWalked = true;
            } catch (const InvalidOperationException& error) {
                failure = error.what();
            }
        });
        other.join();
    });
    busy.VisitGlobalCode(root, file.get());

    EXPECT_FALSE(secondWalked);
    EXPECT_EQ(failure, "Another thread is already using this object");
    EXPECT_EQ(busy.Seen, undisturbed.Seen) << "the running walk keeps its context";
    EXPECT_EQ(busy.Seen, (std::vector<std::string>{"top:global", "g:global", "probe:local", "g:global", "local:local",
                                                   "after:global"}));

    // Once the walk ended, the visitor takes the next one.
    busy.Seen.clear();
    busy.VisitGlobalCode(root, file.get());
    EXPECT_EQ(busy.Seen, undisturbed.Seen);
}

TEST(FindNodeConcurrencyTest, AWalkThatFailsReleasesTheVisitor) {
    auto project = testing::TestProject::Create();
    auto file = project->Add(u"/test/throw.php", Code);
    auto& root = const_cast<GlobalCode&>(file->Root());
    RecordingVisitor visitor([](RecordingVisitor&) { throw std::runtime_error("stop"); });
    EXPECT_THROW(visitor.VisitGlobalCode(root, file.get()), std::runtime_error);
    // The flag and the global scopes were cleared on the way out: a new walk
    // starts in global code again.
    RecordingVisitor reference(nullptr);
    reference.VisitGlobalCode(root, file.get());
    visitor.Seen.clear();
    EXPECT_THROW(visitor.VisitGlobalCode(root, file.get()), std::runtime_error);
    // The second walk must again begin with `top:global`. It stops at the probe, so the entries
    // after `probe:local` are missing.
    EXPECT_EQ(visitor.Seen, (std::vector<std::string>{"top:global", "g:global", "probe:local"}));
}

TEST(FindNodeConcurrencyTest, SixteenThreadsSearchOneTree) {
    auto project = testing::TestProject::Create();
    std::u16string code = u"<?php namespace N;\nuse A\\Foo as Bar;\n";
    // The suffix is a letter and a digit, which keeps the 40 names distinct: 0 gives a0, 25 gives
    // z0, 26 gives a1 and 39 gives n1.
    for (int i = 0; i < 40; ++i) {
        const std::u16string n = std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                 std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
        code += u"class C" + n + u" extends Bar { private $p" + n + u";\n /** @param int $x */\n function m" + n +
                u"(int $x) { global $g; foreach ($this->p" + n +
                u" as $v) { if ($v) { break; } } return new Bar(x: $x); } }\n";
    }
    auto file = project->Add(u"/test/shared.php", code);

    // The expected answers are computed on one thread, one for each offset. Aliases are resolved
    // at even offsets and kept at odd ones. The choice depends on the offset alone, so a worker
    // repeats exactly the same request.
    std::vector<std::shared_ptr<const implementation::NodeInfo>> expected;
    auto provider = RefactoringTypeProvider::Create(project->Tables());
    for (int32_t at = 0; at < static_cast<int32_t>(code.size()); ++at)
        expected.push_back(visitors::FindNodeVisitor::FindNodeAt(file, at, provider.get(), at % 2 == 0));

    constexpr int threads = 16;
    // The latch holds each worker until all sixteen have arrived, so the searches overlap and do
    // not run one after another as threads are created.
    std::latch start(threads);
    // Each thread writes to its own element, so the counters need no lock, and they are read after
    // the joins.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            // Each request makes its own provider over the thread's own graph.
            auto own = RefactoringTypeProvider::Create(project->Tables());
            // Starting at the thread's number shifts the workers against each other. Thread 15
            // leaves out the first 15 offsets.
            for (int32_t at = t; at < static_cast<int32_t>(code.size()); ++at) {
                auto found = visitors::FindNodeVisitor::FindNodeAt(file, at, own.get(), at % 2 == 0);
                const auto& want = expected[static_cast<std::size_t>(at)];
                // Two empty results are equal. Otherwise both must exist and agree in kind, name,
                // span, scope and class list. The pointers are not compared, because each search
                // makes its own record.
                const bool same =
                    (!found && !want) ||
                    (found && want && found->NodeKind() == want->NodeKind() &&
                     found->ElementName() == want->ElementName() && found->ElementSpan() == want->ElementSpan() &&
                     found->Scope() == want->Scope() && found->TypeNameList() == want->TypeNameList());
                if (!same)
                    ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    for (auto& worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[static_cast<std::size_t>(t)], 0) << "thread " << t;
    int found = 0;
    for (const auto& info : expected)
        found += info ? 1 : 0;
    // Without this floor the test would also pass if every search returned nothing, since empty
    // results match each other.
    EXPECT_GT(found, static_cast<int>(code.size()) / 3)
        << "many carets name something: " << found << " of " << code.size();
}

} // namespace
} // namespace quorvale::php::refactoring
