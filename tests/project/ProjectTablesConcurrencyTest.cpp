// Writers and readers of a project's dynamic properties and of its combined
// view at the same time: every answer is whole, nothing races (run under the
// thread sanitiser too).
#include "ProjectTablesSupport.h"

#include "project/tables/DynamicPropertySet.h"
#include "project/tables/ProjectAnalysis.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace quorvale::php::nodes::project::testing {
namespace {

using containers::DynamicPropertySet;
using containers::DynamicPropertySource;
using controlflow::typeref::TypeRefContext;

std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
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
    auto* analysis = dynamic_cast<containers::ProjectAnalysis*>(project->Analysis());
    ASSERT_NE(analysis, nullptr);
    auto& view = *analysis->View();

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

} // namespace
} // namespace quorvale::php::nodes::project::testing
