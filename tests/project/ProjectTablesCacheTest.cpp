#include "ContainerSupport.h"
#include "ProjectTablesCacheSupport.h"

#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <thread>

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using F = ContainerUpdateFlags;

namespace {

std::vector<std::u16string> Enumerate(const DeclsCache& cache) {
    std::vector<std::u16string> out;
    for (const Decl& decl : cache.EnumerateNodes())
        out.push_back(decl.Key + u"=" + decl.Value);
    return out;
}

struct Fixture {
    std::shared_ptr<TestProject> project = TestProject::Create();
    DeclsCache cache{project.get()};

    void Update(std::u16string_view path, std::vector<Decl> decls) {
        project->UpdateNode(std::make_shared<DeclsFile>(path, std::move(decls)), u"", F::None);
    }
};

} // namespace

TEST(ProjectTablesCache, NullProject) {
    try {
        DeclsCache cache(nullptr);
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& error) {
        EXPECT_EQ(error.ParamName(), "project");
    }
}

TEST(ProjectTablesCache, InitializeIndexesTheFilesAlreadyThere) {
    auto project = TestProject::Create();
    project->UpdateNode(std::make_shared<DeclsFile>(u"/a.php", std::vector<Decl>{{u"f", u"1"}}), u"", F::None);
    DeclsCache cache(project.get());
    EXPECT_EQ(cache.GetNode(u"f").Value, u"1");
}

TEST(ProjectTablesCache, EmptyFilesAndReindexing) {
    Fixture f;
    // Never indexed and contributing nothing: no change at all.
    f.Update(u"/empty.php", {});
    EXPECT_EQ(f.cache.Version(), 0);

    f.Update(u"/a.php", {{u"f", u"a"}, {u"g", u"a"}});
    f.Update(u"/b.php", {{u"h", u"b"}});
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"h=b", u"f=a", u"g=a"}));
    int32_t version = f.cache.Version();

    // Re-indexed empty: its values and its path go.
    f.Update(u"/a.php", {});
    EXPECT_EQ(f.cache.Version(), version + 1);
    EXPECT_TRUE(f.cache.GetNode(u"f").Key.empty());
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"h=b"}));
    f.Update(u"/a.php", {});
    EXPECT_EQ(f.cache.Version(), version + 1);

    // Indexed again: at the front.
    f.Update(u"/a.php", {{u"f", u"a2"}});
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"f=a2", u"h=b"}));
}

TEST(ProjectTablesCache, UnequalValuesMergeInIndexOrder) {
    Fixture f;
    f.Update(u"/a.php", {{u"C", u"a"}});
    f.Update(u"/b.php", {{u"C", u"b"}});
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"a+b");
    f.project->RemoveNode(u"/a.php");
    // A list that shrank to one value still merges (a merge of one).
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"b");
    EXPECT_EQ(f.cache.lastMergeSize.load(), 1);
    f.project->RemoveNode(u"/b.php");
    EXPECT_TRUE(f.cache.GetNode(u"C").Key.empty());
}

// Equal values under one key are counted: removing one of two files that
// contribute the same value keeps the value for the other.
TEST(ProjectTablesCache, EqualValuesAreCounted) {
    Fixture f;
    f.Update(u"/a.php", {{u"C", u"same"}});
    f.Update(u"/b.php", {{u"C", u"same"}});
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"same");
    EXPECT_EQ(f.cache.lastMergeSize.load(), 0) << "one value is returned without merging";
    f.project->RemoveNode(u"/a.php");
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"same");
    f.project->RemoveNode(u"/b.php");
    EXPECT_TRUE(f.cache.GetNode(u"C").Key.empty());

    // Also inside a list of several values.
    f.Update(u"/a.php", {{u"D", u"x"}});
    f.Update(u"/b.php", {{u"D", u"y"}});
    f.Update(u"/c.php", {{u"D", u"x"}});
    EXPECT_EQ(f.cache.GetNode(u"D").Value, u"x+y");
    f.project->RemoveNode(u"/a.php");
    EXPECT_EQ(f.cache.GetNode(u"D").Value, u"x+y");
    f.project->RemoveNode(u"/c.php");
    EXPECT_EQ(f.cache.GetNode(u"D").Value, u"y");
}

// Two paths that differ only in letter case are two files on this file
// system; both separators address one file.
TEST(ProjectTablesCache, FilePathsFollowTheFileSystem) {
    Fixture f;
    f.cache.UpdateNode(u"/p/A.php", {{u"C", u"upper"}});
    f.cache.UpdateNode(u"/p/a.php", {{u"C", u"lower"}});
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"upper+lower");
    f.cache.RemoveNode(u"\\p\\a.php");
    EXPECT_EQ(f.cache.GetNode(u"C").Value, u"upper");
    f.cache.UpdateNode(u"\\p\\A.php", {{u"C", u"again"}});
    EXPECT_EQ(Enumerate(f.cache), (std::vector<std::u16string>{u"C=again"}));
}

TEST(ProjectTablesCache, MissingKeyAndStandingValues) {
    Fixture f;
    EXPECT_TRUE(f.cache.GetNode(u"nothing").Key.empty());
    f.cache.AddToDictionary({{u"builtin", u"x"}});
    f.Update(u"/a.php", {{u"builtin", u"x"}});
    f.project->RemoveNode(u"/a.php");
    // Values that belong to no file stay, and are never enumerated.
    EXPECT_EQ(f.cache.GetNode(u"builtin").Value, u"x");
    EXPECT_TRUE(Enumerate(f.cache).empty());
    f.cache.AddToDictionary({});
}

TEST(ProjectTablesCache, DisposedCacheKeepsItsLastState) {
    Fixture f;
    f.Update(u"/a.php", {{u"f", u"1"}});
    f.cache.Dispose();
    f.Update(u"/a.php", {{u"f", u"2"}});
    f.project->RemoveNode(u"/a.php");
    EXPECT_EQ(f.cache.GetNode(u"f").Value, u"1");
}

TEST(ProjectTablesCache, ClearForgetsEverything) {
    Fixture f;
    f.cache.AddToDictionary({{u"builtin", u"x"}});
    f.Update(u"/a.php", {{u"f", u"1"}});
    auto snapshot = f.cache.EnumerateNodes();
    int32_t version = f.cache.Version();
    f.cache.Clear();
    EXPECT_EQ(f.cache.Version(), version + 1);
    EXPECT_TRUE(f.cache.GetNode(u"f").Key.empty());
    EXPECT_TRUE(f.cache.GetNode(u"builtin").Key.empty());
    EXPECT_TRUE(Enumerate(f.cache).empty());
    EXPECT_EQ(snapshot.Count(), 1u);
    // Still following the project.
    f.Update(u"/a.php", {{u"f", u"2"}});
    EXPECT_EQ(f.cache.GetNode(u"f").Value, u"2");
}

TEST(ProjectTablesCache, SnapshotIsNotChangedByLaterUpdates) {
    Fixture f;
    f.Update(u"/a.php", {{u"f", u"1"}});
    auto snapshot = f.cache.EnumerateNodes();
    f.Update(u"/a.php", {{u"f", u"2"}});
    f.Update(u"/b.php", {{u"g", u"3"}});
    ASSERT_EQ(snapshot.Count(), 1u);
    EXPECT_EQ(snapshot.begin()->Value, u"1");
}

namespace {

// A value that counts its copies and comparisons, so that a test sees what
// an update of one key costs; it hashes, as the caches' own values do.
struct Item {
    static inline std::atomic<long> copies{0};
    static inline std::atomic<long> comparisons{0};

    std::u16string Key;
    std::u16string Value;

    Item() = default;
    Item(std::u16string key, std::u16string value) : Key(std::move(key)), Value(std::move(value)) {}
    Item(const Item& other) : Key(other.Key), Value(other.Value) { ++copies; }
    Item(Item&&) noexcept = default;
    Item& operator=(const Item& other) {
        ++copies;
        Key = other.Key;
        Value = other.Value;
        return *this;
    }
    Item& operator=(Item&&) noexcept = default;
    friend bool operator==(const Item& a, const Item& b) {
        ++comparisons;
        return a.Key == b.Key && a.Value == b.Value;
    }
};

} // namespace

template <>
struct std::hash<Item> {
    std::size_t operator()(const Item& item) const noexcept { return std::hash<std::u16string>{}(item.Value); }
};

namespace {

class ItemsFile final : public IFileInfo {
public:
    ItemsFile(std::u16string_view path, std::vector<Item> items)
        : path_(quorvale::text::SharedString::Make(path)), items_(std::move(items)) {}
    quorvale::text::SharedString FilePath() const override { return path_; }
    const std::vector<Item>& Items() const noexcept { return items_; }

private:
    quorvale::text::SharedString path_;
    std::vector<Item> items_;
};

class ItemsCache final : public ProjectTablesCache<Item, std::u16string> {
public:
    explicit ItemsCache(IProjectContainer* project) : ProjectTablesCache(project) { Initialize(); }
    ~ItemsCache() override { Dispose(); }

protected:
    std::vector<Item> GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        const auto* file = dynamic_cast<const ItemsFile*>(node.get());
        return file ? file->Items() : std::vector<Item>();
    }
    std::u16string GetKey(const Item& value) const override { return value.Key; }
    Item MergeNodes(std::span<const Item> values) const override {
        Item merged{values.front().Key, {}};
        for (const Item& value : values)
            merged.Value += (merged.Value.empty() ? u"" : u"+") + value.Value;
        return merged;
    }
};

std::u16string Number(int n) {
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The cache's contract written plainly: per key, the values in the order
// they first arrived, each counted; a file's update takes its old values out
// first, then adds its new ones.
class ModelCache {
public:
    void Update(const std::u16string& path, std::vector<std::pair<std::u16string, std::u16string>> values) {
        for (const auto& [key, value] : files_[path])
            Take(key, value);
        for (const auto& [key, value] : values) {
            auto& list = keys_[key];
            auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.first == value; });
            if (found != list.end())
                ++found->second;
            else
                list.emplace_back(value, 1);
        }
        if (values.empty())
            files_.erase(path);
        else
            files_[path] = std::move(values);
    }
    /// The values of `key` joined as the test caches merge them.
    std::u16string Merged(const std::u16string& key) const {
        std::u16string merged;
        if (auto found = keys_.find(key); found != keys_.end())
            for (const auto& [value, count] : found->second)
                merged += (merged.empty() ? u"" : u"+") + value;
        return merged;
    }

private:
    void Take(const std::u16string& key, const std::u16string& value) {
        auto& list = keys_[key];
        auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.first == value; });
        if (found != list.end() && --found->second == 0)
            list.erase(found);
    }

    std::map<std::u16string, std::vector<std::pair<std::u16string, int>>> keys_;
    std::map<std::u16string, std::vector<std::pair<std::u16string, std::u16string>>> files_;
};

// Random updates and removals of many files over two keys, with values
// from a small pool (so that equal values come from several files and lists
// grow past many chunks), checked against the model after every step.
template <class Cache, class File, class Value>
void FollowTheModel(const char* name) {
    auto project = TestProject::Create();
    Cache cache(project.get());
    ModelCache model;
    std::mt19937 random(7);
    const std::u16string keys[] = {u"A", u"B"};
    for (int step = 0; step < 4000; ++step) {
        const std::u16string path = u"/p/" + Number(static_cast<int>(random() % 300)) + u".php";
        if (random() % 5 == 0) {
            project->RemoveNode(path);
            model.Update(path, {});
        } else {
            std::vector<Value> values;
            std::vector<std::pair<std::u16string, std::u16string>> plain;
            for (int n = static_cast<int>(random() % 4); n > 0; --n) {
                const std::u16string& key = keys[random() % 2];
                const std::u16string value = u"v" + Number(static_cast<int>(random() % 150));
                values.push_back(Value{key, value});
                plain.emplace_back(key, value);
            }
            project->UpdateNode(std::make_shared<File>(path, std::move(values)), u"", F::None);
            model.Update(path, std::move(plain));
        }
        for (const std::u16string& key : keys)
            ASSERT_EQ(cache.GetNode(key).Value, model.Merged(key)) << name << " step " << step;
    }
}

} // namespace

TEST(ProjectTablesCache, ManyValuesUnderOneKeyFollowTheModel) {
    // Values without a hash all share one index record hash.
    FollowTheModel<DeclsCache, DeclsFile, Decl>("unhashed");
    FollowTheModel<ItemsCache, ItemsFile, Item>("hashed");
}

// Adding or removing one file's value under a key that holds thousands
// copies and compares a bounded number of values, not the whole list.
TEST(ProjectTablesCache, AnUpdateOfAPopularKeyCostsItsOwnValues) {
    auto project = TestProject::Create();
    ItemsCache cache(project.get());
    constexpr int files = 4000;
    auto add = [&](int n) {
        project->UpdateNode(std::make_shared<ItemsFile>(u"/p/" + Number(n) + u".php",
                                                        std::vector<Item>{Item{u"Base", u"s" + Number(n)}}),
                            u"", F::None);
    };
    for (int n = 0; n < files / 2; ++n)
        add(n);
    struct Phase {
        const char* Name;
        std::function<void(int)> Step;
    };
    const Phase phases[] = {
        {"add", [&](int n) { add(files / 2 + n); }},
        {"replace", [&](int n) { add(n * 2); }},
        {"remove", [&](int n) { project->RemoveNode(u"/p/" + Number(n * 3 + 1) + u".php"); }},
    };
    for (const Phase& phase : phases) {
        Item::copies = 0;
        Item::comparisons = 0;
        constexpr int steps = 500;
        for (int n = 0; n < steps; ++n)
            phase.Step(n);
        // At most about one chunk, a few dozen values; the list holds thousands.
        EXPECT_LE(Item::copies.load() / steps, 100) << phase.Name;
        EXPECT_LE(Item::comparisons.load() / steps, 40) << phase.Name;
    }
    // And the list still holds one value for every stored file.
    const Item merged = cache.GetNode(u"Base");
    EXPECT_EQ(std::count(merged.Value.begin(), merged.Value.end(), u'+') + 1,
              static_cast<std::ptrdiff_t>(project->NodeCount()));
}

// A project raises a file's events after its store, outside its lock, so
// the events of one file may reach a cache out of order. The cache ends with
// the values of the node the project holds last.
TEST(ProjectTablesCache, EventsOfOneFileOutOfOrderLeaveTheStoredNode) {
    struct Case {
        const char* Name;
        bool StartStored;    // a node is stored before the race
        bool HeldIsRemoval;  // the delayed event is a removal, not an update
        bool NewerIsRemoval; // what overtakes it
        std::u16string Expected;
    };
    const Case cases[] = {
        {"an older update after a newer one", false, false, false, u"new"},
        {"an older update after a removal", false, false, true, u""},
        {"an older removal after a newer update", true, true, false, u"new"},
    };
    for (const Case& c : cases) {
        auto project = TestProject::Create();
        const std::u16string path = u"/p/raced.php";
        if (c.StartStored)
            project->UpdateNode(std::make_shared<DeclsFile>(path, std::vector<Decl>{{u"C", u"start"}}), u"", F::None);
        auto held = std::make_shared<DeclsFile>(path, std::vector<Decl>{{u"C", u"old"}});
        std::promise<void> entered;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> armed{true};
        auto hold = [&] {
            if (armed.exchange(false)) {
                entered.set_value();
                released.wait();
            }
        };
        // Subscribed before the cache, so it runs before the cache hears.
        auto updated = project->NodeUpdated().Add([&](const NodeUpdatedEventArgs& e) {
            if (!c.HeldIsRemoval && e.Node == held)
                hold();
        });
        auto removed = project->NodeRemoved().Add([&](const NodeRemovedEventArgs&) {
            if (c.HeldIsRemoval)
                hold();
        });
        DeclsCache cache(project.get());
        std::thread older([&] {
            if (c.HeldIsRemoval)
                project->RemoveNode(path);
            else
                project->UpdateNode(held, u"", F::None);
        });
        entered.get_future().wait();
        if (c.NewerIsRemoval)
            project->RemoveNode(path);
        else
            project->UpdateNode(std::make_shared<DeclsFile>(path, std::vector<Decl>{{u"C", u"new"}}), u"", F::None);
        release.set_value();
        older.join();
        EXPECT_EQ(cache.GetNode(u"C").Value, c.Expected) << c.Name;
        EXPECT_EQ(Enumerate(cache),
                  c.Expected.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"C=" + c.Expected})
            << c.Name;
        project->NodeUpdated().Remove(updated);
        project->NodeRemoved().Remove(removed);
    }
}
