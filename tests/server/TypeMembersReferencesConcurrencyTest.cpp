// The counter table published by racing requests, and counters cancelled
// while other threads wait for their counts.
#include "TypeMembersSupport.h"

#include "refactoring/visitors/FindMemberVisitors.h"
#include "support/OperationCanceledException.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace quorvale::php::languageserver {
namespace {

using ::quorvale::languageserver::jsonrpc::OperationCanceledException;
using ::quorvale::languageserver::protocol::NodeKind;
using testing::InlineWorkerFactory;
using testing::OpenFiles;

// Races real threads against one document's counter table and then against one running counter,
// for twenty rounds each, because a single round could pass by luck of scheduling. A barrier lines
// the threads up so that the contended calls begin close together, and results are read after the
// joins. The first test only records the started search, the second walks a long file list on a
// thread of its own and interrupts it.
const char* const A = "file:///w/a.php";

TEST(TypeMembersReferencesConcurrencyTest, RacingRequestsShareOneTableAndOneStartedCounter) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { private function m() {} function f() { $this->m(); } }\n"}});
    auto document = files.Document(A);
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    constexpr int threads = 8;
    for (int round = 0; round < 20; ++round) {
        InlineWorkerFactory factory;
        factory.Run = false;
        // Drops the table of the round before, so the threads race to create the table as well as
        // the counter in it.
        document->DisposeReferencesCounter();
        std::vector<std::shared_ptr<TypeMembersCounter>> got(threads);
        std::barrier start(threads);
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([&, i] {
                start.arrive_and_wait();
                // Each thread writes only its own preallocated slot, so the vector needs no lock;
                // the joins make the writes visible here.
                got[i] = document->GetTypeMembers(type, NodeKind::Method, factory);
            });
        for (std::thread& worker : workers)
            worker.join();
        std::shared_ptr<TypeMembersReferences> table = document->ReferencesCounter();
        ASSERT_NE(table, nullptr);
        for (const auto& counter : got)
            EXPECT_EQ(counter, got[0]) << round;
        EXPECT_EQ(table->TryGetTypeMembers(type->QualifiedName(), NodeKind::Method), got[0]);
        // A thread that loses the race may have built a counter, but starting it would search the
        // workspace twice for one answer.
        EXPECT_EQ(factory.StartedCount(), 1u) << round;
    }
}

TEST(TypeMembersReferencesConcurrencyTest, WaitersOfACancelledOrDisposedCounterAllWakeUp) {
    refactoring::visitors::RegisterMemberSearches();
    OpenFiles files({{A, "<?php class C { function m() {} function f() { $this->m(); } }\n"}});
    auto document = files.Document(A);
    const syntax::ast::TypeDecl* type = files.Type(A, u"C");
    for (int round = 0; round < 20; ++round) {
        // A search long enough to be cancelled while it runs on its own thread.
        std::stop_source stop;
        // The list repeats one node 20,000 times, which makes the walk long without parsing more
        // files.
        TypeMembersCounter::FileList list(20000, files.Node(A));
        auto counter = std::make_shared<TypeMembersCounter>(NodeKind::Method, files.Project().Tables(), list,
                                                            files.Node(A), type, stop.get_token());
        std::thread loop([counter] {
            while (counter->NextAsync()) {
            }
        });
        constexpr int waiters = 4;
        std::atomic<int> cancelled{0}, counted{0};
        // The extra place is for this thread, so the search is not stopped before all four waiters
        // have reached the barrier.
        std::barrier start(waiters + 1);
        std::vector<std::thread> threads;
        for (int i = 0; i < waiters; ++i)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                try {
                    // The name must be one the type declares, here `m` in another case; any other
                    // name is answered with 0 without waiting.
                    counter->GetReferencesCountAsync(u"M", {});
                    counted.fetch_add(1);
                } catch (const OperationCanceledException&) {
                    cancelled.fetch_add(1);
                }
            });
        start.arrive_and_wait();
        // Cancelled through the table's token, or disposed from another thread.
        if (round % 2 == 0)
            stop.request_stop();
        else
            counter->Dispose();
        for (std::thread& thread : threads)
            thread.join();
        loop.join();
        // Every waiter woke up; whoever came after the end of the search saw
        // its total, all others the cancellation.
        EXPECT_EQ(cancelled.load() + counted.load(), waiters);
        EXPECT_TRUE(counter->IsCancelled() || counter->IsCompleted());
        if (counter->IsCancelled()) {
            // A count comes only from a finished search, so a counted waiter here would have been
            // given a partial total.
            EXPECT_EQ(counted.load(), 0);
        }
    }
}

} // namespace
} // namespace quorvale::php::languageserver
