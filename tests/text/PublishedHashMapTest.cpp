// The lock-free map and the read epochs behind it: what a reader found stays
// alive until its scope ends, and is freed once no reader can hold it.
#include "text/PublishedHashMap.h"
#include "text/Exceptions.h"
#include "text/ReadEpochs.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quorvale::text {
namespace {

/// A value that counts the live copies of itself.
struct Tracked {
    explicit Tracked(std::shared_ptr<int> live, int value) : Live(std::move(live)), Value(value) { ++*Live; }
    Tracked(const Tracked& other) : Live(other.Live), Value(other.Value) { ++*Live; }
    ~Tracked() { --*Live; }
    std::shared_ptr<int> Live;
    int Value;
};

TEST(PublishedHashMapTest, SetEraseAndGrowKeepEveryKey) {
    PublishedHashMap<std::u16string, int> map;
    for (int i = 0; i < 1000; ++i)
        map.Set(u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + std::u16string(i / 26 + 1, u'x'), i);
    EXPECT_EQ(map.Size(), 1000u);
    for (int i = 0; i < 1000; i += 2) {
        const std::u16string key =
            u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + std::u16string(i / 26 + 1, u'x');
        map.Set(key, -i);
        EXPECT_TRUE(map.Erase(u"k" + std::u16string(1, static_cast<char16_t>(u'a' + (i + 1) % 26)) +
                              std::u16string((i + 1) / 26 + 1, u'x')));
    }
    map.Publish();
    EXPECT_EQ(map.Size(), 500u);
    EXPECT_FALSE(map.Erase(u"missing"));
    ReadEpochs::ReadScope reading;
    for (int i = 0; i < 1000; ++i) {
        const std::u16string key =
            u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + std::u16string(i / 26 + 1, u'x');
        const int* found = map.Find(key);
        if (i % 2 == 0) {
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, -i);
        } else {
            EXPECT_EQ(found, nullptr) << i;
        }
    }
}

/// A thread that reads inside one scope until it is released: `atStart` runs
/// as the scope begins, `atEnd` when the thread is released, still inside.
class ParkedReader {
public:
    ParkedReader(std::function<void()> atStart, std::function<void()> atEnd)
        : thread_([this, atStart = std::move(atStart), atEnd = std::move(atEnd)] {
              ReadEpochs::ReadScope reading;
              atStart();
              std::unique_lock hold(lock_);
              step_ = 1;
              changed_.notify_all();
              changed_.wait(hold, [&] { return step_ == 2; });
              atEnd();
          }) {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [&] { return step_ == 1; });
    }
    /// Lets the thread leave its scope and waits for it.
    void Release() {
        {
            std::lock_guard hold(lock_);
            step_ = 2;
        }
        changed_.notify_all();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int step_ = 0;
    std::thread thread_;
};

TEST(PublishedHashMapTest, AValueFoundStaysUntilItsReaderLeaves) {
    auto live = std::make_shared<int>(0);
    PublishedHashMap<int, Tracked> map;
    map.Set(1, Tracked(live, 10));
    map.Publish();
    ASSERT_EQ(*live, 1);

    const Tracked* found = nullptr;
    int seen = 0;
    // Replaced and erased meanwhile, the value it found is still there.
    ParkedReader reader([&] { found = map.Find(1); }, [&] { seen = found ? found->Value : -1; });
    map.Set(1, Tracked(live, 20));
    map.Erase(1);
    map.Publish();
    EXPECT_EQ(*live, 2); // the old value waits for the reader
    reader.Release();
    EXPECT_EQ(seen, 10);
    ReadEpochs::Instance().Collect();
    EXPECT_EQ(*live, 0);
}

TEST(PublishedHashMapTest, AReaderThatCameAfterTheChangeDoesNotHoldItBack) {
    auto live = std::make_shared<int>(0);
    PublishedHashMap<int, Tracked> map;
    map.Set(1, Tracked(live, 10));
    map.Publish();
    {
        // This thread reads while the value is replaced: the old one waits.
        ReadEpochs::ReadScope reading;
        map.Set(1, Tracked(live, 20));
        map.Publish();
        EXPECT_EQ(*live, 2);
    }
    ParkedReader later([] {}, [] {});
    ReadEpochs::Instance().Collect();
    EXPECT_EQ(*live, 1);
    later.Release();
}

TEST(PublishedHashMapTest, AValueKeptForAReadLivesUntilTheOutermostScopeEnds) {
    EXPECT_FALSE(ReadEpochs::Reading());
    EXPECT_THROW(ReadEpochs::KeepWhileReading(std::make_shared<int>(1)), InvalidOperationException);
    std::weak_ptr<int> kept;
    {
        ReadEpochs::ReadScope outer;
        {
            ReadEpochs::ReadScope inner;
            auto value = std::make_shared<int>(7);
            kept = value;
            ReadEpochs::KeepWhileReading(std::move(value));
            ReadEpochs::KeepWhileReading(nullptr);
        }
        EXPECT_TRUE(ReadEpochs::Reading());
        EXPECT_FALSE(kept.expired()) << "an inner scope's end keeps what the read was lent";
    }
    EXPECT_TRUE(kept.expired());
    EXPECT_FALSE(ReadEpochs::Reading());
}

} // namespace
} // namespace quorvale::text
