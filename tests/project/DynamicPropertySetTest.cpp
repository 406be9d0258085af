// Properties that code creates by assigning them: one entry per routine and
// file, lazy removal of a changed file's entries, and what readers see.
#include "project/tables/DynamicPropertySet.h"

#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::php::nodes::project::containers {
namespace {

using controlflow::typeref::TypeRefContext;
using tables::DynamicPropertyKey;

DynamicPropertyKey Key(std::u16string_view type, std::u16string_view property) {
    return DynamicPropertyKey{syntax::QualifiedName::Parse(type, true), syntax::VariableName(property)};
}

DynamicPropertySource Source(std::u16string file, std::u16string routine) {
    return DynamicPropertySource{std::move(file), std::move(routine)};
}

/// The recorded type of the property as text, or "none".
std::u16string TypeOf(const DynamicPropertySet& set, const DynamicPropertyKey& key) {
    auto var = set.GetProperty(key);
    if (!var)
        return u"none";
    TypeRefContext table;
    return table.ToString(var->GetExpectedType(table, nullptr, 0));
}

TEST(DynamicPropertySetTest, OneEntryPerRoutineAndFileTheUnionAcrossThem) {
    DynamicPropertySet set;
    TypeRefContext analysis;
    const auto key = Key(u"App\\User", u"cache");
    set.SetProperty(key, Source(u"/src/a.php", u"f"), analysis, analysis.GetIntTypeMask());
    set.SetProperty(key, Source(u"/src/a.php", u"f"), analysis, analysis.GetStringTypeMask());
    EXPECT_EQ(TypeOf(set, key), u"string");
    set.SetProperty(key, Source(u"/src/a.php", u"g"), analysis, analysis.GetIntTypeMask());
    EXPECT_EQ(TypeOf(set, key), u"int|string");

    // The node answers as a field of the class.
    auto var = set.GetProperty(key);
    ASSERT_TRUE(var);
    EXPECT_EQ(var->Name().View(), u"cache");
    EXPECT_EQ(var->MemberName().Value().View(), u"cache");
    EXPECT_EQ(var->Kind(), NodeKind::Field);
    EXPECT_EQ(var->Key().Class, syntax::QualifiedName::Parse(u"app\\USER", true));
    EXPECT_EQ(set.GetProperties(syntax::QualifiedName::Parse(u"App\\User", true)).size(), 1u);
}

TEST(DynamicPropertySetTest, SourcesCompareFilesByPathAndRoutinesExactly) {
    DynamicPropertySet set;
    TypeRefContext analysis;
    const auto key = Key(u"C", u"p");
    // "\" and "/" separate alike; routine ids differ by case.
    set.SetProperty(key, Source(u"/src/a.php", u"run"), analysis, analysis.GetIntTypeMask());
    set.SetProperty(key, Source(u"\\src\\a.php", u"run"), analysis, analysis.GetStringTypeMask());
    EXPECT_EQ(TypeOf(set, key), u"string");
    set.SetProperty(key, Source(u"/src/a.php", u"Run"), analysis, analysis.GetIntTypeMask());
    EXPECT_EQ(TypeOf(set, key), u"int|string");
}

// Reverses "Source file paths that differ only in letter case are the same
// source": on Linux A.php and a.php are two files, so each keeps its entry
// and removing one leaves the other's.
TEST(DynamicPropertySetTest, PathsDifferingInCaseAreTwoSources) {
    DynamicPropertySet set;
    TypeRefContext analysis;
    const auto key = Key(u"C", u"p");
    set.SetProperty(key, Source(u"/src/A.php", u"run"), analysis, analysis.GetIntTypeMask());
    set.SetProperty(key, Source(u"/src/a.php", u"run"), analysis, analysis.GetStringTypeMask());
    EXPECT_EQ(TypeOf(set, key), u"int|string");
    set.RemoveProperties(u"/src/a.php");
    EXPECT_EQ(TypeOf(set, key), u"int");
}

TEST(DynamicPropertySetTest, RemovedFilesDisappearFromReadsAtOnceAndFromTheMapsLater) {
    DynamicPropertySet set;
    TypeRefContext analysis;
    const auto type = syntax::QualifiedName::Parse(u"C", true);
    set.SetProperty(Key(u"C", u"only"), Source(u"/a.php", u"f"), analysis, analysis.GetIntTypeMask());
    set.SetProperty(Key(u"C", u"both"), Source(u"/a.php", u"f"), analysis, analysis.GetIntTypeMask());
    set.SetProperty(Key(u"C", u"both"), Source(u"/b.php", u"g"), analysis, analysis.GetStringTypeMask());

    set.RemoveProperties(u"/a.php");
    EXPECT_TRUE(set.HasDirtyFiles());
    EXPECT_EQ(TypeOf(set, Key(u"C", u"only")), u"none");
    EXPECT_FALSE(set.HasDirtyFiles());
    EXPECT_EQ(TypeOf(set, Key(u"C", u"both")), u"string");
    auto properties = set.GetProperties(type);
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0]->Name().View(), u"both");
    // The emptied property stays in the map until a later cleanup finds it
    // empty; then the class goes once it has no properties left.
    EXPECT_EQ(set.PropertyCount(type), 2u);
    set.RemoveProperties(u"/b.php");
    set.Cleanup();
    EXPECT_EQ(set.PropertyCount(type), 1u);
    EXPECT_TRUE(set.GetProperties(type).empty());
    set.RemoveProperties(u"/x.php");
    set.Cleanup();
    EXPECT_EQ(set.PropertyCount(type), 0u);
    EXPECT_EQ(set.ClassCount(), 1u);
    set.RemoveProperties(u"/x.php");
    set.Cleanup();
    EXPECT_EQ(set.ClassCount(), 0u);
}

TEST(DynamicPropertySetTest, WritingToAPropertyOfARemovedFileCleansUpFirst) {
    DynamicPropertySet set;
    TypeRefContext analysis;
    const auto key = Key(u"C", u"p");
    set.SetProperty(key, Source(u"/a.php", u"f"), analysis, analysis.GetIntTypeMask());
    set.RemoveProperties(u"/a.php");
    set.SetProperty(key, Source(u"/b.php", u"f"), analysis, analysis.GetStringTypeMask());
    EXPECT_FALSE(set.HasDirtyFiles());
    EXPECT_EQ(TypeOf(set, key), u"string");
}

TEST(DynamicPropertySetTest, WhatAFileWritesAfterItsMarkOutlivesTheCleanup) {
    // The new node's routines write before anyone reads what the old one
    // left: a cleanup then takes only the old entries.
    DynamicPropertySet set;
    TypeRefContext analysis;
    set.SetProperty(Key(u"C", u"old"), Source(u"/a.php", u"f"), analysis, analysis.GetIntTypeMask());
    set.SetProperty(Key(u"C", u"kept"), Source(u"/a.php", u"f"), analysis, analysis.GetIntTypeMask());
    set.RemoveProperties(u"/a.php");
    set.SetProperty(Key(u"C", u"new"), Source(u"/a.php", u"f"), analysis, analysis.GetStringTypeMask());
    set.SetProperty(Key(u"C", u"kept"), Source(u"/a.php", u"g"), analysis, analysis.GetStringTypeMask());
    EXPECT_EQ(TypeOf(set, Key(u"C", u"old")), u"none");
    EXPECT_FALSE(set.HasDirtyFiles());
    EXPECT_EQ(TypeOf(set, Key(u"C", u"new")), u"string");
    EXPECT_EQ(TypeOf(set, Key(u"C", u"kept")), u"string");
    // Marked again: everything written so far goes.
    set.RemoveProperties(u"/a.php");
    set.Cleanup();
    EXPECT_EQ(TypeOf(set, Key(u"C", u"new")), u"none");
}

TEST(DynamicPropertySetTest, NothingRecordedNothingMarkedUnknownsAnswerEmpty) {
    DynamicPropertySet set;
    set.RemoveProperties(u"/a.php");
    EXPECT_FALSE(set.HasDirtyFiles());
    EXPECT_EQ(set.GetProperty(Key(u"C", u"p")), nullptr);
    EXPECT_TRUE(set.GetProperties(syntax::QualifiedName::Parse(u"C", true)).empty());

    TypeRefContext analysis;
    set.SetProperty(Key(u"C", u"p"), Source(u"/a.php", u"f"), analysis, analysis.GetIntTypeMask());
    EXPECT_EQ(set.GetProperty(Key(u"C", u"P")), nullptr);
    EXPECT_NE(set.GetProperty(Key(u"c", u"p")), nullptr);
    set.RemoveProperties(u"/a.php");
    set.Clear();
    EXPECT_FALSE(set.HasDirtyFiles());
    EXPECT_EQ(set.ClassCount(), 0u);
}

TEST(DynamicPropertySetTest, EachClassHasItsOwnSixtyTwoTypes) {
    // Sixty distinct class types per class: two classes together exceed one
    // table's 62 entries, yet neither turns mixed.
    DynamicPropertySet set;
    for (int c = 0; c < 2; ++c) {
        const std::u16string type = c ? u"B" : u"A";
        for (int i = 0; i < 60; ++i) {
            TypeRefContext analysis;
            std::string name = "T" + std::to_string(c) + "_" + std::to_string(i);
            auto mask = analysis.GetTypeMask(analysis.CreateClassTypeRef(
                syntax::QualifiedName::Parse(std::u16string(name.begin(), name.end()), true)));
            set.SetProperty(Key(type, u"p"), Source(u"/a.php", std::u16string(name.begin(), name.end())), analysis,
                            mask);
        }
        auto var = set.GetProperty(Key(type, u"p"));
        ASSERT_TRUE(var);
        EXPECT_FALSE(var->Mask().IsMixed());
    }
}

// Which writes hand the readers over: the property's first entry and a
// merged type that gains bits; a replaced entry that adds nothing, a second
// source of a type already held, or a key nobody read hands over none.
TEST(DynamicPropertySetTest, ReadersAreHandedOverOnceWhenTheMergedTypeGrows) {
    struct Write {
        const char16_t* Routine;
        enum { Int, String, Bool } Type;
        std::vector<std::u16string> Announced;
    };
    const std::vector<std::u16string> readers{u"/r1.php", u"/r2.php"};
    const std::vector<Write> writes{
        // The first entry: both readers, sorted by the order they were numbered.
        {u"f", Write::Int, readers},
        // Read again below before each write that should announce.
        {u"f", Write::Int, {}},
        {u"g", Write::Int, {}},
        {u"g", Write::String, readers},
        // g shrinks back to int: the merged type lost a bit, no reader is stale.
        {u"g", Write::Int, {}},
        // string again: it was held before, so it is no growth.
        {u"g", Write::String, {}},
        {u"h", Write::Bool, readers},
    };
    DynamicPropertySet set;
    std::vector<std::vector<std::u16string>> announced;
    set.SetStaleReadersListener([&](const std::vector<std::u16string>& files) { announced.push_back(files); });
    TypeRefContext analysis;
    const auto key = Key(u"getID3", u"info");
    const std::u16string_view views[] = {u"/r1.php", u"", u"/r2.php", u"/r1.php"};
    uint64_t revision = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        set.ReadProperty(key, views, revision);
        set.ReadProperty(Key(u"getID3", u"other"), views, revision);
        announced.clear();
        const Write& write = writes[i];
        const DynamicPropertySet::TypeRefMask mask = write.Type == Write::Int      ? analysis.GetIntTypeMask()
                                                     : write.Type == Write::String ? analysis.GetStringTypeMask()
                                                                                   : analysis.GetBooleanTypeMask();
        set.SetProperty(key, Source(u"/w.php", write.Routine), analysis, mask);
        const std::vector<std::vector<std::u16string>> expected =
            write.Announced.empty() ? std::vector<std::vector<std::u16string>>{}
                                    : std::vector<std::vector<std::u16string>>{write.Announced};
        EXPECT_EQ(announced, expected) << "write " << i;
        // Handed over once: forgotten until they read again.
        EXPECT_EQ(set.Readers(key).empty(), !write.Announced.empty()) << "write " << i;
        EXPECT_EQ(set.Readers(Key(u"getID3", u"other")), readers) << "write " << i;
    }
    // A read handed on from a result made before the last growth: the new
    // reader is stale at once; one made since is remembered.
    set.ReadProperty(key, views, revision);
    EXPECT_EQ(revision, 3u);
    announced.clear();
    const std::u16string_view caller[] = {u"/caller.php"};
    const tables::DynamicPropertyRead older[] = {{key, 2}};
    set.AddReaders(older, caller);
    EXPECT_EQ(announced, std::vector<std::vector<std::u16string>>{{u"/caller.php"}});
    const tables::DynamicPropertyRead current[] = {{key, 3}};
    set.AddReaders(current, caller);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(set.Readers(key), (std::vector<std::u16string>{u"/r1.php", u"/r2.php", u"/caller.php"}));

    // Without a listener a growth still forgets its readers; Clear forgets all.
    set.SetStaleReadersListener(nullptr);
    set.ReadProperty(key, views, revision);
    set.SetProperty(key, Source(u"/w.php", u"k"), analysis, analysis.GetNullTypeMask());
    EXPECT_TRUE(set.Readers(key).empty());
    set.Clear();
    EXPECT_TRUE(set.Readers(Key(u"getID3", u"other")).empty());
}

// A file's entries dropped after its update: whoever read in between saw
// less, so the file's new analysis writing the same types is growth for
// them; a type the other entries still hold is none.
TEST(DynamicPropertySetTest, TypesADroppedFileWritesAgainAreGrowthForThoseWhoReadWithoutThem) {
    DynamicPropertySet set;
    std::vector<std::vector<std::u16string>> announced;
    set.SetStaleReadersListener([&](const std::vector<std::u16string>& files) { announced.push_back(files); });
    TypeRefContext analysis;
    const auto key = Key(u"Registry", u"items");
    set.SetProperty(key, Source(u"/w.php", u"register"), analysis, analysis.GetIntTypeMask());
    set.SetProperty(key, Source(u"/s.php", u"share"), analysis, analysis.GetStringTypeMask());
    set.RemoveProperties(u"/w.php");
    const std::u16string_view reader[] = {u"/r.php"};
    uint64_t revision = 0;
    set.ReadProperty(key, reader, revision);
    EXPECT_EQ(TypeOf(set, key), u"string");
    announced.clear();
    set.SetProperty(key, Source(u"/w.php", u"register"), analysis, analysis.GetStringTypeMask());
    EXPECT_TRUE(announced.empty());
    set.SetProperty(key, Source(u"/w.php", u"register"), analysis, analysis.GetIntTypeMask());
    EXPECT_EQ(announced, std::vector<std::vector<std::u16string>>{{u"/r.php"}});
}

} // namespace
} // namespace quorvale::php::nodes::project::containers
