// Writers replacing one stub while readers read it: a reader sees an old or a new stub whole,
// never a torn file, since each writer renames a finished temporary file over the old one.
#include "library/stubs/PackageStubCache.h"
#include "text/Utf.h"

#include "../project/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace quorvale::php::library;

namespace {

class CountingLogger : public quorvale::php::nodes::project::IProjectLogger {
public:
    void Log(bool, std::u16string_view message) const override {
        std::lock_guard lock(mutex_);
        lines.push_back(quorvale::text::Utf16ToUtf8(message));
    }
    mutable std::mutex mutex_;
    mutable std::vector<std::string> lines;
};

LibraryNodeContent Stub(int writer, int round) {
    LibraryNodeContent c;
    c.nodes_v = LibraryNodeContent::CurrentVersion;
    // Large enough that a torn read would show.
    c.Functions = std::vector<quorvale::php::manual::model::Function>(200);
    for (auto& f : *c.Functions)
        f.Name = u"w" + quorvale::text::Utf8ToUtf16(std::to_string(writer) + "_" + std::to_string(round));
    return c;
}

} // namespace

TEST(StubCacheConcurrencyTest, ReadersSeeWholeStubsWhileWritersReplaceThem) {
    quorvale::testing::TempFolder temp;
    PackageStubCache cache(temp.Path() / "cache");
    const StubId id{u"acme/tools", u"1.0.0"};
    LibraryNodeContent first = Stub(9, 0);
    ASSERT_TRUE(cache.TryCacheStub(id, &first));
    CountingLogger logger;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    std::vector<std::jthread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            // At least a few reads each, however slowly the writers go on a loaded machine.
            for (int i = 0; !done.load() || i < 5; ++i) {
                std::shared_ptr<LibraryNodeContent> read;
                if (!cache.TryReadCachedStub(&logger, id, 16, read) || read->Functions->size() != 200 ||
                    read->Functions->front().Name != read->Functions->back().Name)
                    ++torn;
                ++reads;
            }
        });
    }
    {
        std::vector<std::jthread> writers;
        for (int w = 0; w < 3; ++w) {
            writers.emplace_back([&, w] {
                for (int round = 1; round <= 30; ++round) {
                    LibraryNodeContent stub = Stub(w, round);
                    EXPECT_TRUE(cache.TryCacheStub(id, &stub));
                }
            });
        }
    }
    done = true;
    readers.clear();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_TRUE(logger.lines.empty()) << logger.lines.front();
    EXPECT_GE(reads.load(), 15);
    EXPECT_EQ(cache.ClearCache(nullptr), 1); // no temporary file was left behind
}
