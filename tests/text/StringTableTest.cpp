/*
 * Checks the hash, the fixed set of interned literals and the two levels of the string table: a
 * local table per user and one shared by the whole process. The tests compare instances, not just
 * texts, since handing out one string for equal texts is the table's purpose. Eviction is provoked
 * by searching for texts whose hashes land on the same index, and use counts then show who still
 * holds a string. The shared table outlives each test, so the tests use text prefixes of their
 * own.
 */
#include "text/StringTable.h"
#include "text/Hash.h"
#include "text/StringInterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvale::php::syntax;
using quorvale::text::SharedString;

namespace {

std::u16string U(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Repeats the shared table's index computation: the low byte of the hash xored with the next byte
// up. If the table computes it differently, the texts chosen here no longer meet on one chain and
// the eviction tests lose their meaning.
uint32_t SharedHome(std::u16string_view text) {
    auto h = static_cast<uint32_t>(Hash::GetFNVHashCode(text));
    return (h ^ (h >> 8)) & 0xFF;
}

// `count` texts that start with `prefix` and share one shared-table home index.
std::vector<std::u16string> TextsWithOneHome(const std::string& prefix, int count) {
    std::vector<std::u16string> result;
    uint32_t home = SharedHome(U(prefix + "0"));
    // Roughly one candidate in 256 matches, so 17 texts take some thousands of tries. The first,
    // with i = 0, matches by construction.
    for (int i = 0; static_cast<int>(result.size()) < count; ++i) {
        std::u16string text = U(prefix + std::to_string(i));
        if (SharedHome(text) == home)
            result.push_back(text);
    }
    return result;
}

TEST(StringTableTest, FnvHash) {
    // No unit is mixed in for an empty text, so the result is the FNV offset basis itself. Each
    // unit is then xored in before the multiplication by the FNV prime.
    EXPECT_EQ(static_cast<uint32_t>(Hash::GetFNVHashCode(u"")), 2166136261u);
    EXPECT_EQ(static_cast<uint32_t>(Hash::GetFNVHashCode(u"a")),
              static_cast<uint32_t>((2166136261u ^ 97u) * 16777619u));
    // The whole 16-bit unit is mixed in, not its bytes.
    EXPECT_EQ(static_cast<uint32_t>(Hash::GetFNVHashCode(u"\u0101")),
              static_cast<uint32_t>((2166136261u ^ 0x101u) * 16777619u));
}

TEST(StringTableTest, InternsHoldExactlyTheirLiterals) {
    const std::u16string_view present[] = {
        u"",      u"\r",     u"\n",     u" ",      u"\"",       u"'",        u"(",        u")",     u"+",     u",",
        u"-",     u".",      u"/",      u"0",      u"8",        u":",        u";",        u"<",     u"=",     u">",
        u"?",     u"@",      u"A",      u"C",      u"[",        u"\\",       u"]",        u"_",     u"a",     u"i",
        u"m",     u"n",      u"s",      u"u",      u"x",        u"z",        u"{",        u"|",     u"}",     u"~",
        u"\r\n",  u"\"\"",   u"''",     u"->",     u"//",       u"[]",       u"fn",       u"id",    u"/..",   u"[?]",
        u"int",   u"key",    u"use",    u"bool",   u"case",     u"echo",     u"enum",     u"name",  u"null",  u"text",
        u"this",  u"true",   u"type",   u"void",   u"UTF-8",    u"array",    u"class",    u"false", u"float", u"mixed",
        u"value", u"public", u"static", u"string", u"callable", u"function", u"stdClass",
    };
    for (auto text : present) {
        SharedString first = StringInterns::TryIntern(text);
        ASSERT_FALSE(first.IsNull()) << std::string(text.begin(), text.end());
        EXPECT_EQ(first.View(), text);
        // Looks the text up from a temporary copy, so the match has to come from the contents and
        // not from the address of the literal.
        EXPECT_TRUE(first.IsSameInstance(StringInterns::TryIntern(std::u16string(text))));
    }
    // Near misses for the most part: other letter case, one character more, or a single character
    // that is not in the set.
    const std::u16string_view absent[] = {u"9", u"D", u"j",   u"Int",   u"stdclass", u"self",
                                          u"$", u"*", u"->>", u"utf-8", u"iterable", u"\u00e9"};
    for (auto text : absent)
        EXPECT_TRUE(StringInterns::TryIntern(text).IsNull()) << std::string(text.begin(), text.end());

    // A text outside the set gets a fresh string on each call: equal in content, yet not the same
    // instance. A literal of the set gives the interned instance, as the last check shows.
    SharedString seven1 = StringInterns::WithIntern(u"integer");
    SharedString seven2 = StringInterns::WithIntern(u"integer");
    EXPECT_EQ(seven1, seven2);
    EXPECT_FALSE(seven1.IsSameInstance(seven2));
    EXPECT_TRUE(StringInterns::WithIntern(u"int").IsSameInstance(StringInterns::TryIntern(u"int")));
}

TEST(StringTableTest, AddSharesEqualTexts) {
    auto table = StringTable::Allocate();
    EXPECT_TRUE(table->Add(u"").IsSameInstance(SharedString::EmptyString()));

    SharedString first = table->Add(u"someIdentifier");
    SharedString again = table->GetOrAdd(std::u16string(u"someIdentifier"));
    EXPECT_EQ(first.View(), u"someIdentifier");
    EXPECT_TRUE(first.IsSameInstance(again));

    // Another user finds it through the shared table.
    auto other = StringTable::Allocate();
    EXPECT_TRUE(other->Add(u"someIdentifier").IsSameInstance(first));
    EXPECT_TRUE(StringTable::AddShared(u"someIdentifier").IsSameInstance(first));
}

TEST(StringTableTest, LocalCollisionKeepsTheFirstInTheSharedTable) {
    // Two texts whose hashes fall into the same local slot.
    std::u16string a = u"collide0";
    std::u16string b;
    // The local slot is the plain low byte of the hash, without the folding used for the shared
    // table, so two texts that collide here will usually have different shared homes.
    auto slot = static_cast<uint32_t>(Hash::GetFNVHashCode(a)) & 0xFF;
    for (int i = 1; b.empty(); ++i) {
        std::u16string candidate = U("collide" + std::to_string(i));
        if ((static_cast<uint32_t>(Hash::GetFNVHashCode(candidate)) & 0xFF) == slot)
            b = candidate;
    }
    auto table = StringTable::Allocate();
    SharedString first = table->Add(a);
    SharedString second = table->Add(b);
    EXPECT_EQ(second.View(), b);
    // One slot cannot hold both texts, so each of these calls finds its text displaced by the
    // other and has to get the original instance back from the shared table.
    EXPECT_TRUE(table->Add(a).IsSameInstance(first));
    EXPECT_TRUE(table->Add(b).IsSameInstance(second));
}

TEST(StringTableTest, SeventeenthTextWithOneHomeEvictsOneOfTheChain) {
    auto texts = TextsWithOneHome("evict.", 17);
    std::vector<SharedString> added;
    for (const auto& text : texts)
        added.push_back(StringTable::AddShared(text));
    // Has to come before the loop: adding an evicted text again pushes out another entry, which
    // could be this newest one.
    EXPECT_TRUE(StringTable::AddShared(texts[16]).IsSameInstance(added[16]));
    int evicted = 0;
    // Stops at the first eviction found. That lookup has just put the text back at the cost of
    // another, so going on could count evictions the test itself caused.
    for (int i = 0; i < 16 && evicted == 0; ++i) {
        SharedString again = StringTable::AddShared(texts[static_cast<std::size_t>(i)]);
        EXPECT_EQ(again.View(), texts[static_cast<std::size_t>(i)]);
        if (!again.IsSameInstance(added[static_cast<std::size_t>(i)]))
            ++evicted;
    }
    EXPECT_EQ(evicted, 1);
    // What a holder kept is still intact after its eviction.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(added[i].View(), texts[i]);
}

// Interned texts are not immortal: once evicted, the table lets go and the
// last holder frees them.
TEST(StringTableTest, EvictionDropsTheTablesHold) {
    auto texts = TextsWithOneHome("release.", 40);
    SharedString kept = StringTable::AddShared(texts[0]);
    EXPECT_EQ(kept.UseCount(), 2); // ours and the shared table's
    // Each result is discarded, so the newcomers are held by the table alone. The loop ends once
    // the count falls to 1, when the table has let go of `kept`.
    for (std::size_t i = 1; i < texts.size() && kept.UseCount() == 2; ++i)
        StringTable::AddShared(texts[i]);
    // 39 more texts on the same chain (counter-chosen victims) evict it with
    // overwhelming likelihood; keep going until they do.
    for (int round = 0; kept.UseCount() == 2 && round < 100; ++round) {
        for (const auto& text : TextsWithOneHome("release" + std::to_string(round) + ".", 16))
            StringTable::AddShared(text);
    }
    EXPECT_EQ(kept.UseCount(), 1);
    EXPECT_EQ(kept.View(), texts[0]);

    auto table = StringTable::Allocate();
    SharedString local = table->Add(u"held.by.local.table");
    EXPECT_EQ(local.UseCount(), 3); // ours, the local entry's, the shared entry's
}

} // namespace
