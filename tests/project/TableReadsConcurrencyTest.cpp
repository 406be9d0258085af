// Eight threads read a project's own tables and its combined view while a
// writer replaces, removes and adds files: every answer is one of the states
// the writer published (never a torn or freed one), a name that stays
// declared is never missing, and nothing races (run under the thread
// sanitiser too). Files kept without their tree are read while their trees
// are let go and parsed again.
#include "ProjectTablesSupport.h"

#include "nodes/TreeCache.h"
#include "nodes/TypeNode.h"
#include "project/tables/ProjectAnalysis.h"
#include "text/ReadEpochs.h"
#include "types/MergedClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::nodes::project::testing {
namespace {

constexpr int Readers = 8;

/// Lets the writer start only once every reader reads, so that the two
/// overlap however the threads are scheduled.
class StartLatch {
public:
    void Arrive() { arrived_.fetch_add(1, std::memory_order_acq_rel); }
    void WaitForReaders() const {
        while (arrived_.load(std::memory_order_acquire) < Readers)
            std::this_thread::yield();
    }

private:
    std::atomic<int> arrived_{0};
};

std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

/// The declaration a lookup answered, as the tree holds it.
const void* Identity(const tables::ITableType* type) {
    return type;
}
const void* Identity(const TypeNode* type) {
    return static_cast<const tables::ITableType*>(type);
}

class TableReadsConcurrencyTest : public ::testing::Test {
protected:
    void SetUp() override { budget_ = TreeCache::Instance().Budget(); }
    void TearDown() override {
        TreeCache::Instance().SetBudget(budget_);
        TreeCache::Instance().Clear();
    }

private:
    std::size_t budget_ = 0;
};

TEST_F(TableReadsConcurrencyTest, ReadersSeeOnlyPublishedStatesWhileFilesAreReplaced) {
    auto package = TestContainer::Create(u"package");
    package->Add(u"/vendor/moving.php", u"<?php class Moving {} function moving() {}");
    for (int i = 0; i < 20; ++i)
        package->Add(Text("/vendor/p" + std::to_string(i) + ".php"),
                     Text("<?php namespace Pkg; class P" + std::to_string(i) + " {}"));
    auto project = TestContainer::Create();
    project->SetReferences({package});
    constexpr int StableFiles = 40;
    for (int i = 0; i < StableFiles; ++i)
        project->Add(Text("/w/s" + std::to_string(i) + ".php"),
                     Text("<?php namespace Stable; class C" + std::to_string(i) + " {} function f" + std::to_string(i) +
                          "() {} const K" + std::to_string(i) + " = 1; $g" + std::to_string(i) + " = 1;"));
    auto* analysis = dynamic_cast<containers::ProjectAnalysis*>(project->Analysis());
    ASSERT_NE(analysis, nullptr);
    const auto& view = *analysis->View();

    // Parsed up front: the writer only stores nodes. Each version's class is
    // a declaration of its own, so an answer tells which version it is.
    constexpr int Versions = 4;
    std::vector<std::shared_ptr<const GlobalCodeNode>> versions;
    for (int v = 0; v < Versions; ++v)
        versions.push_back(
            ParseFile(Text("<?php class Moving { function m" + std::to_string(v) + "() {} } function moving() {}"),
                      u"/w/moving.php"));
    constexpr int Grown = 300;
    std::vector<std::shared_ptr<const GlobalCodeNode>> growth;
    for (int i = 0; i < Grown; ++i)
        growth.push_back(ParseFile(Text("<?php namespace Grow; class G" + std::to_string(i) + " {}"),
                                   Text("/w/g" + std::to_string(i) + ".php")));

    std::atomic<int> published{0}; // growth files stored so far, never removed
    std::atomic<bool> done{false};
    StartLatch latch;
    std::thread writer([&] {
        latch.WaitForReaders();
        for (int round = 0; round < Grown; ++round) {
            if (round % 5 == 4)
                project->RemoveNode(u"/w/moving.php");
            else
                project->UpdateNode(versions[round % Versions], std::u16string_view(u"<?php"),
                                    ContainerUpdateFlags::None);
            // New keys make the tables grow under the readers.
            project->UpdateNode(growth[round], std::u16string_view(u"<?php"), ContainerUpdateFlags::None);
            published.store(round + 1, std::memory_order_release);
        }
        done = true;
    });

    std::atomic<long> merged{0}, alone{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < Readers; ++r)
        readers.emplace_back([&, r] {
            const containers::ProjectContainer& own = *project;
            int at = r * 7;
            latch.Arrive();
            do {
                const int stored = published.load(std::memory_order_acquire);
                const std::string i = std::to_string(at % StableFiles);
                const auto stableClass = Name(Text("Stable\\C" + i));
                auto mine = own.GetClass(stableClass);
                ASSERT_NE(mine, nullptr) << "a class no writer touches is always found";
                EXPECT_EQ(mine->QualifiedName(), stableClass);
                EXPECT_NE(view.GetClass(stableClass), nullptr);
                EXPECT_NE(own.GetFunction(Name(Text("Stable\\f" + i))), nullptr);
                EXPECT_NE(view.GetConstant(Name(Text("Stable\\K" + i))), nullptr);
                EXPECT_NE(view.GetGlobalVar(syntax::VariableName(Text("g" + i))), nullptr);
                EXPECT_NE(view.GetClass(Name(Text("Pkg\\P" + std::to_string(at % 20)))), nullptr);
                if (stored > 0) {
                    const auto grown = Name(Text("Grow\\G" + std::to_string(at % stored)));
                    auto type = own.GetClass(grown);
                    ASSERT_NE(type, nullptr) << "a published file stays found while the tables grow";
                    EXPECT_EQ(type->QualifiedName(), grown);
                }

                // The project's own Moving is absent or exactly one version.
                if (auto moving = own.GetClass(Name(u"Moving"))) {
                    int matches = 0;
                    for (const auto& version : versions)
                        matches += Identity(moving.get()) == Identity(version->Types()[0].get());
                    EXPECT_EQ(matches, 1) << "an answer is one of the published declarations";
                }
                // Through the view the package's Moving is always there,
                // merged with the project's when the project declares one.
                auto combined = view.GetClass(Name(u"Moving"));
                ASSERT_NE(combined, nullptr);
                std::span<const std::shared_ptr<const tables::ITableType>> parts;
                if (controlflow::analysis::tables::MergedClass::IsMerged(combined.get(), parts)) {
                    EXPECT_EQ(parts.size(), 2u);
                    merged.fetch_add(1, std::memory_order_relaxed);
                } else {
                    alone.fetch_add(1, std::memory_order_relaxed);
                }
                EXPECT_NE(view.GetFunction(Name(u"moving")), nullptr);
                ++at;
            } while (!done.load());
        });
    writer.join();
    for (auto& reader : readers)
        reader.join();
    EXPECT_GT(merged.load() + alone.load(), 0);
    // Once the writer is done, every growth file answers.
    for (int i = 0; i < Grown; i += 37)
        EXPECT_NE(project->GetClass(Name(Text("Grow\\G" + std::to_string(i)))), nullptr) << i;
}

TEST_F(TableReadsConcurrencyTest, FilesWithoutTreesAnswerWhileTheirTreesAreLetGoAndReplaced) {
    auto project = TestContainer::Create();
    constexpr int Files = 6, Versions = 3;
    // Every version of file i declares Lazy\Li with one method naming the
    // version; a replacement swaps one tree-free file for another.
    std::vector<std::vector<std::shared_ptr<const TextFile>>> files(Files);
    for (int i = 0; i < Files; ++i)
        for (int v = 0; v < Versions; ++v) {
            auto [file, tree] = TextFile::Make(Text("/w/lazy" + std::to_string(i) + ".php"),
                                               Text("<?php namespace Lazy; class L" + std::to_string(i) +
                                                    " { function v" + std::to_string(v) + "() {} }"));
            if (v == 0)
                project->UpdateNode(file, std::u16string_view(file->Code()), ContainerUpdateFlags::None);
            files[i].push_back(file);
            // The tree goes here: lookups parse the file again.
        }
    // Room for two trees: most lookups parse again.
    TreeCache::Instance().SetBudget(2 * LazyFileNode::TreeBytes(*ParseFile(files[0][0]->Code(), u"/w/lazy0.php")));
    TreeCache::Instance().Clear();

    std::atomic<bool> done{false};
    StartLatch latch;
    std::thread writer([&] {
        latch.WaitForReaders();
        for (int round = 0; round < 200; ++round) {
            const auto& file = files[round % Files][1 + round % (Versions - 1)];
            project->UpdateNode(file, std::u16string_view(file->Code()), ContainerUpdateFlags::None);
            if (round % 10 == 0)
                TreeCache::Instance().Clear();
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < Readers; ++r)
        readers.emplace_back([&, r] {
            int at = r;
            latch.Arrive();
            do {
                const auto name = Name(Text("Lazy\\L" + std::to_string(at % Files)));
                auto type = project->GetClass(name);
                ASSERT_NE(type, nullptr) << "a replaced file's class is never missing in between";
                EXPECT_EQ(type->QualifiedName(), name);
                int methods = 0;
                for (int v = 0; v < Versions; ++v)
                    methods += type->GetMethod(syntax::Name(Text("v" + std::to_string(v)))) != nullptr;
                EXPECT_EQ(methods, 1) << "the answer is one version's declaration, whole";
                ++at;
            } while (!done.load());
        });
    writer.join();
    for (auto& reader : readers)
        reader.join();
}

/// How many of the methods `prefix`0 .. `prefix`(count - 1) the type has:
/// one for a whole declaration of one version.
int VersionsOf(const tables::ITableType& type, const std::string& prefix, int count) {
    int found = 0;
    for (int v = 0; v < count; ++v)
        found += type.GetMethod(syntax::Name(Text(prefix + std::to_string(v)))) != nullptr;
    return found;
}

/// Runs `write` once every reader reads, and `read(at)` on each reader over
/// and over until the writer is done; `at` is the reader's own, starting at
/// its index.
void WhileWriting(const std::function<void()>& write, const std::function<void(int& at)>& read) {
    std::atomic<bool> done{false};
    StartLatch latch;
    std::thread writer([&] {
        latch.WaitForReaders();
        write();
        done = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < Readers; ++r)
        readers.emplace_back([&, r] {
            int at = r;
            latch.Arrive();
            do
                read(at);
            while (!done.load());
        });
    writer.join();
    for (auto& reader : readers)
        reader.join();
}

TEST_F(TableReadsConcurrencyTest, LentDeclarationsStayWholeWhileTheWriterFreesWhatItReplaced) {
    auto package = TestContainer::Create(u"package");
    package->Add(u"/vendor/moving.php", u"<?php class Moving { function p() {} }");
    auto project = TestContainer::Create();
    project->SetReferences({package});
    constexpr int StableFiles = 20, Versions = 4, Rounds = 300;
    for (int i = 0; i < StableFiles; ++i)
        project->Add(Text("/w/s" + std::to_string(i) + ".php"),
                     Text("<?php namespace Stable; class C" + std::to_string(i) + " {}"));
    const auto view = project->Tables();

    // Each round stores a tree made for it alone and lets go of it: what
    // the tables replace is then freed as soon as no reader holds it.
    auto write = [&] {
        for (int round = 0; round < Rounds; ++round) {
            if (round % 5 == 4) {
                project->RemoveNode(u"/w/moving.php");
                continue;
            }
            const std::string method = "m" + std::to_string(round % Versions);
            project->UpdateNode(
                ParseFile(Text("<?php class Moving { function " + method + "() {} }"), u"/w/moving.php"),
                std::u16string_view(u"<?php"), ContainerUpdateFlags::None);
        }
    };
    WhileWriting(write, [&](int& at) {
        text::ReadEpochs::ReadScope reading;
        const tables::ITableType* own = project->LendClass(Name(u"Moving"));
        const tables::ITableType* combined = view->LendClass(Name(u"Moving"));
        ASSERT_NE(combined, nullptr) << "the package's class is always there";
        // Held across more reads while the writer goes on.
        for (int i = 0; i < 8; ++i, ++at)
            ASSERT_NE(view->LendClass(Name(Text("Stable\\C" + std::to_string(at % StableFiles)))), nullptr);
        if (own) {
            EXPECT_EQ(own->QualifiedName(), Name(u"Moving"));
            EXPECT_EQ(VersionsOf(*own, "m", Versions), 1) << "a lent class is one version, whole";
        }
        EXPECT_NE(combined->GetMethod(syntax::Name(u"p")), nullptr);
        EXPECT_LE(VersionsOf(*combined, "m", Versions), 1);
    });
}

TEST_F(TableReadsConcurrencyTest, LentDeclarationsOfFilesWithoutTreesOutliveTheCacheClearing) {
    auto project = TestContainer::Create();
    constexpr int Files = 4, Versions = 3, Rounds = 200;
    auto store = [&](int i, int v) {
        auto [file, tree] = TextFile::Make(Text("/w/lazy" + std::to_string(i) + ".php"),
                                           Text("<?php namespace Lazy; class L" + std::to_string(i) + " { function v" +
                                                std::to_string(v) + "() {} }"));
        project->UpdateNode(file, std::u16string_view(file->Code()), ContainerUpdateFlags::None);
    };
    for (int i = 0; i < Files; ++i)
        store(i, 0);
    TreeCache::Instance().Clear();

    // The files are replaced by new ones (the old node freed once no reader
    // holds it) and the cache of trees made again is cleared under the
    // readers, so a lent declaration's tree often has no holder but the read.
    auto write = [&] {
        for (int round = 0; round < Rounds; ++round) {
            store(round % Files, round % Versions);
            TreeCache::Instance().Clear();
        }
    };
    WhileWriting(write, [&](int& at) {
        text::ReadEpochs::ReadScope reading;
        const auto name = Name(Text("Lazy\\L" + std::to_string(at++ % Files)));
        const tables::ITableType* type = project->LendClass(name);
        ASSERT_NE(type, nullptr) << "a replaced file's class is never missing in between";
        // Another file's tree is made meanwhile, and the cache cleared.
        EXPECT_NE(project->LendClass(Name(Text("Lazy\\L" + std::to_string(at % Files)))), nullptr);
        std::this_thread::yield();
        EXPECT_EQ(type->QualifiedName(), name);
        EXPECT_EQ(VersionsOf(*type, "v", Versions), 1) << "the lent class is one version's, whole";
    });
}

} // namespace
} // namespace quorvale::php::nodes::project::testing
