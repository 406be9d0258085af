/*
 * Checks how a packed pool splits strings into words, stores each distinct word once and joins the
 * words again when a handle is read. A builder hands out the handles and can be read like a
 * finished pool, and Build makes a separate copy in which the same handles stay valid. Several
 * tests therefore put one question to both.
 */
#include "text/PackedStringPool.h"

#include "text/Exceptions.h"

#include <gtest/gtest.h>

using quorvale::ArgumentOutOfRangeException;
using quorvale::text::compression::PackedStringPool;
using Builder = PackedStringPool::CharSeparatedPoolBuilder;

namespace {

// The start text exposes a lookup that reports success but leaves its output untouched.
std::u16string Get(const PackedStringPool& pool, int32_t handle) {
    std::u16string text = u"stale";
    EXPECT_TRUE(pool.TryGetString(handle, text)) << handle;
    return text;
}

TEST(PackedStringPoolTest, SharedWordsAreStoredOnce) {
    Builder builder;
    EXPECT_EQ(builder.AddString(u"a/b"), 1);
    // "a/b" takes three entries, two offsets and a terminator, so the next handle is 1 + 3 = 4.
    EXPECT_EQ(builder.AddString(u"a/c"), 4); // two offsets and a terminator each
    EXPECT_EQ(builder.BlobLength(), 6u);     // a, b, c with a 0 byte each
    EXPECT_EQ(Get(builder, 1), u"a/b");
    EXPECT_EQ(Get(builder, 4), u"a/c");
}

// Reading back does not always return the added text: backslashes turn into slashes and leading
// separators are lost, while empty words in the middle or at the end survive.
TEST(PackedStringPoolTest, ReadsBackAsSlashSeparatedWords) {
    struct Case {
        std::u16string added;
        std::u16string read;
    };
    const Case cases[] = {
        {u"a\\b\\c", u"a/b/c"},
        {u"/usr/lib", u"usr/lib"},
        {u"//x", u"x"},
        {u"a//b", u"a//b"},
        {u"a/", u"a/"},
        {u"", u""},
        {u"file:///C:/Program Files/\u00e9t\u00e9/\U0001F600.php",
         u"file:///C:/Program Files/\u00e9t\u00e9/\U0001F600.php"},
    };
    Builder builder;
    std::vector<int32_t> handles;
    for (const auto& c : cases)
        handles.push_back(builder.AddString(c.added));
    auto built = builder.Build();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Get(builder, handles[i]), cases[i].read) << i;
        EXPECT_EQ(Get(*built, handles[i]), cases[i].read) << i;
    }
}

TEST(PackedStringPoolTest, HandlesOutsideTheEntries) {
    Builder builder;
    builder.AddString(u"a/b"); // entries 0..2
    auto built = builder.Build();
    // The cast gives both elements of the braced list one type, which the loop needs to deduce its
    // list. Handles count from 1, so entries 0 to 2 belong to handles 1 to 3, and 5 is the first
    // one that throws.
    for (const PackedStringPool* pool : {static_cast<const PackedStringPool*>(&builder), built.get()}) {
        std::u16string text = u"stale";
        EXPECT_FALSE(pool->TryGetString(0, text));
        EXPECT_EQ(text, u"");
        EXPECT_FALSE(pool->TryGetString(4, text)); // one past the last entry
        EXPECT_THROW(pool->TryGetString(5, text), ArgumentOutOfRangeException);
        EXPECT_THROW(pool->TryGetString(-1, text), ArgumentOutOfRangeException);
    }
    std::u16string text;
    EXPECT_FALSE(PackedStringPool::Empty()->TryGetString(1, text));
    // Compares pointers: a builder to which nothing was added returns the shared empty pool
    // itself.
    EXPECT_EQ(Builder().Build(), PackedStringPool::Empty());
}

TEST(PackedStringPoolTest, BuildPicksTheEntryWidthByBlobLength) {
    struct Case {
        std::size_t blobBytes;
        bool shortEntries;
    };
    for (const Case c : {Case{65534, true}, Case{65535, false}}) {
        Builder builder;
        // One word of n - 1 letters takes n blob bytes with its 0 byte.
        int32_t first = builder.AddString(std::u16string(c.blobBytes - 2, u'w') + u"/");
        // The slash at the end adds an empty second word with a 0 byte of its own: 65532 letters +
        // 1 + 1 = 65534.
        ASSERT_EQ(builder.BlobLength(), c.blobBytes);
        auto built = builder.Build();
        EXPECT_EQ(dynamic_cast<const PackedStringPool::ShortPool*>(built.get()) != nullptr, c.shortEntries);
        EXPECT_EQ(dynamic_cast<const PackedStringPool::UIntPool*>(built.get()) != nullptr, !c.shortEntries);
        // The terminator is not mistaken for an offset, and the builder stays usable.
        int32_t second = builder.AddString(u"/x");
        EXPECT_EQ(Get(*built, first), std::u16string(c.blobBytes - 2, u'w') + u"/");
        EXPECT_EQ(Get(*builder.Build(), second), u"x");
        std::u16string text;
        // The first string fills three entries, so this handle is 4, one past the end of the
        // earlier copy. That gives false and not an exception.
        EXPECT_FALSE(built->TryGetString(second, text)); // not in the earlier copy
    }
}

} // namespace
