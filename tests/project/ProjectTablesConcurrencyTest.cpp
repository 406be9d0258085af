// Writers and readers of a project's dynamic properties and of its combined
// view at the same time: every answer is whole, nothing races (run under the
// thread sanitiser too).
#include "ProjectTablesSupport.h"

#include "project/tables/DynamicPropertySet.h"
#include "project/tables/ProjectAnalysis.h"
#include "syntax/LargeStackRunner.h"
#include "types/ClassRefGraph.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quorvale::php::nodes::project::testing {
namespace {

using containers::DynamicPropertySet;
using containers::DynamicPropertySource;
using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;
using controlflow::typeref::TypeRefContext;
using syntax::LargeStackRunner;

std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

/// The combined view of a test project's analysis.
containers::ProjectTablesWithReferences& ViewOf(TestContainer& project) {
    auto* analysis = dynamic_cast<containers::ProjectAnalysis*>(project.Analysis());
    if (!analysis)
        throw std::logic_error("a test project has an analysis");
    return *analysis->View();
}

TEST(ProjectTablesConcurrencyTest, GetPropertiesWhileWritersRecordAndFilesGo) {
    DynamicPropertySet set;
    const auto type = Name(u"App\\Model");
    constexpr int Writers = 3, Readers = 3, Rounds = 400, Properties = 24;
    // One property of a file no writer removes: every reader's pass sees one
    // at least, however the threads are scheduled.
    TypeRefContext fixed;
    set.SetProperty({type, syntax::VariableName(u"fixed")}, DynamicPropertySource{u"/w/fixed.php", u"r"}, fixed,
                    fixed.GetIntTypeMask());
    std::atomic<int> running{Writers};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            TypeRefContext analysis;
            const auto masks = {analysis.GetIntTypeMask(), analysis.GetStringTypeMask(), analysis.GetBooleanTypeMask()};
            for (int round = 0; round < Rounds; ++round) {
                const std::u16string file = Text("/w/file" + std::to_string((w * Rounds + round) % 7) + ".php");
                const auto property = syntax::VariableName(Text("p" + std::to_string(round % Properties)));
                set.SetProperty({type, property}, DynamicPropertySource{file, Text("r" + std::to_string(w))}, analysis,
                                *(masks.begin() + round % 3));
                if (round % 5 == 0)
                    set.RemoveProperties(file);
                if (round % 50 == 0)
                    set.Cleanup();
            }
            running.fetch_sub(1);
        });
    std::atomic<long> seen{0};
    for (int r = 0; r < Readers; ++r)
        threads.emplace_back([&] {
            TypeRefContext mine;
            do {
                std::unordered_set<std::u16string> names;
                for (const auto& var : set.GetProperties(type)) {
                    // Each node is a whole snapshot: a name once, some type.
                    EXPECT_TRUE(names.insert(std::u16string(var->Name().View())).second);
                    EXPECT_TRUE(var->GetExpectedType(mine, nullptr, 0).HasTypeBits());
                    seen.fetch_add(1, std::memory_order_relaxed);
                }
                auto one = set.GetProperty({type, syntax::VariableName(u"p1")});
                if (one) {
                    EXPECT_TRUE(one->Mask().HasTypeBits());
                }
            } while (running.load() > 0);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(set.GetProperties(type).size(), static_cast<std::size_t>(Properties) + 1);
    EXPECT_GT(seen.load(), 0);
}

TEST(ProjectTablesConcurrencyTest, LookupsAndGraphsWhileFilesChange) {
    auto project = TestContainer::Create();
    project->Add(u"/w/base.php", u"<?php class Base {} interface Marker {}");
    auto& view = ViewOf(*project);

    // Parsed up front: the writer only swaps nodes.
    std::vector<std::shared_ptr<const GlobalCodeNode>> versions;
    for (int i = 0; i < 4; ++i)
        versions.push_back(ParseFile(Text("<?php class Child extends Base implements Marker { const V = " +
                                          std::to_string(i) + "; } $g = " + std::to_string(i) + ";"),
                                     u"/w/child.php"));
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int round = 0; round < 300; ++round) {
            if (round % 3 == 2)
                project->RemoveNode(u"/w/child.php");
            else
                project->UpdateNode(versions[round % versions.size()], std::u16string_view(u"<?php"),
                                    ContainerUpdateFlags::None);
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            do {
                auto graph = view.SharedGraph();
                if (auto child = view.GetClass(Name(u"Child"))) {
                    EXPECT_EQ(child->BaseClassName().QualifiedName().ToString(), u"Base");
                }
                // A graph answers from the tables as they were when it first
                // met the name: Child is known there, or not at all.
                if ((*graph)[Name(u"Child")].Declaration()) {
                    EXPECT_TRUE(graph->IsSubclassOf(Name(u"Child"), Name(u"Base")));
                }
                EXPECT_NE(view.GetClass(Name(u"Base")), nullptr);
                EXPECT_LE(view.GetSubTypes(Name(u"Base")).size(), 1u);
                if (auto global = view.GetGlobalVar(syntax::VariableName(u"g"))) {
                    TypeRefContext mine;
                    EXPECT_TRUE(global->GetExpectedType(mine, nullptr, 0).HasTypeBits());
                }
            } while (!done.load());
        });
    writer.join();
    for (auto& reader : readers)
        reader.join();
}

// A graph is used by one thread at a time, so it must never go to two
// workers. A worker's deep walks run on threads of their own and share its
// graph; a thread that ended leaves its id to the next, while what it made
// (an analysis waiting for its second pass) still walks its graph.
TEST(ProjectTablesConcurrencyTest, AGraphBelongsToOneWorkerAndItsDeepWalks) {
    auto project = TestContainer::Create();
    project->Add(u"/w/base.php", u"<?php class Base {} class Child extends Base {}");
    auto& view = ViewOf(*project);

    std::thread([&] {
        const auto mine = view.SharedGraph();
        std::shared_ptr<ClassRefGraph> deep;
        LargeStackRunner::Run([&] { deep = view.SharedGraph(); });
        EXPECT_EQ(deep.get(), mine.get());
    }).join();

    // Workers one after another, each keeping what its deep walk made:
    // the next worker's thread may well get the same id.
    constexpr int Rounds = 32;
    std::vector<std::shared_ptr<ClassRefGraph>> kept;
    for (int round = 0; round < Rounds; ++round)
        std::thread([&] { LargeStackRunner::Run([&] { kept.push_back(view.SharedGraph()); }); }).join();
    std::unordered_set<const ClassRefGraph*> distinct;
    for (const auto& graph : kept)
        distinct.insert(graph.get());
    EXPECT_EQ(distinct.size(), kept.size());
}

// Walkers stop in the middle of a walk over their graph, a file change
// replaces the graph version, and each walker asks the view again (as a
// nested analysis would) before it finishes: the graph it holds, with its
// bound nodes, stays whole until it lets go, and goes then.
TEST(ProjectTablesConcurrencyTest, AHeldGraphOutlivesTheVersionThatReplacesIt) {
    auto project = TestContainer::Create();
    project->Add(u"/w/box.php", u"<?php /** @template T */ class Box {} interface Marker {}\n"
                                u"/** @extends Box<int> */ class IntBox extends Box implements Marker {}\n"
                                u"class Leaf extends IntBox {}");
    auto& view = ViewOf(*project);
    constexpr int Walkers = 3, Rounds = 40;
    // Each round has two phases: every walker is inside its walk, then the
    // version has been replaced.
    std::barrier phase(Walkers + 1);
    std::vector<std::thread> walkers;
    for (int w = 0; w < Walkers; ++w)
        walkers.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                std::shared_ptr<ClassRefGraph> held = view.SharedGraph();
                ClassRefGraph& graph = *held;
                std::vector<std::u16string> names;
                std::u16string argument;
                {
                    ClassRefGraph::BaseTypesEnumerator walk(graph, graph[Name(u"Leaf")]);
                    EXPECT_TRUE(walk.MoveNext());
                    names.push_back(walk.Current()->ToString());
                    phase.arrive_and_wait();
                    phase.arrive_and_wait();
                    EXPECT_NE(view.SharedGraph().get(), &graph);
                    while (walk.MoveNext()) {
                        const ClassRefNode* node = walk.Current();
                        names.push_back(node->ToString());
                        if (const auto* bound = node->AsBound(); bound && !bound->TypeArgumentMasks().empty())
                            argument = bound->Context().ToString(bound->TypeArgumentMasks().front());
                    }
                }
                EXPECT_EQ(names, (std::vector<std::u16string>{u"IntBox", u"Box", u"Marker"}));
                EXPECT_EQ(argument, u"int");
                // The old version's graph has no other holder.
                const std::weak_ptr<ClassRefGraph> old = held;
                held.reset();
                EXPECT_TRUE(old.expired());
            }
        });
    for (int round = 0; round < Rounds; ++round) {
        phase.arrive_and_wait();
        project->Add(u"/w/round.php", u"<?php class Round" + Text(std::to_string(round)) + u" {}");
        phase.arrive_and_wait();
    }
    for (auto& walker : walkers)
        walker.join();
}

TEST(ProjectTablesConcurrencyTest, WorkersKeepWalkingGraphsTheirEndedDeepWalksMade) {
    auto project = TestContainer::Create();
    project->Add(u"/w/base.php", u"<?php class Base {} class Child extends Base {}");
    auto& view = ViewOf(*project);

    // Every walk adds nodes: a graph two threads walk at once corrupts its map.
    const auto walk = [](ClassRefGraph& graph, int worker, int round) {
        for (int i = 0; i < 16; ++i)
            graph[Name(Text("Unknown" + std::to_string(worker) + "_" + std::to_string(round) + "_" +
                            std::to_string(i)))];
        EXPECT_TRUE(graph.IsSubclassOf(Name(u"Child"), Name(u"Base")));
    };
    constexpr int Workers = 6, Rounds = 150;
    std::vector<std::vector<std::shared_ptr<ClassRefGraph>>> used(Workers);
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w)
        workers.emplace_back([&, w] {
            for (int round = 0; round < Rounds; ++round) {
                std::shared_ptr<ClassRefGraph> made;
                LargeStackRunner::Run([&] {
                    made = view.SharedGraph();
                    walk(*made, w, round);
                });
                // The deep walk's thread has ended; its work goes on here
                // while the other workers start deep walks of their own.
                walk(*made, w, -round - 1);
                used[w].push_back(std::move(made));
            }
        });
    for (auto& worker : workers)
        worker.join();
    // Kept alive until here, so that no address is reused.
    std::unordered_map<const ClassRefGraph*, int> owner;
    for (int w = 0; w < Workers; ++w)
        for (const auto& graph : used[w]) {
            const auto [it, added] = owner.emplace(graph.get(), w);
            EXPECT_EQ(it->second, w) << "a graph went to workers " << it->second << " and " << w;
        }
    project->Dispose();
}

} // namespace
} // namespace quorvale::php::nodes::project::testing
