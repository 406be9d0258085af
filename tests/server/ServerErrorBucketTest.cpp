#include "server/ErrorBucket.h"
#include "syntax/Errors.h"
#include "syntax/FatalErrors.h"
#include "text/LineBreaks.h"
#include "types/errors/LegacyErrorInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quorvale::php::languageserver;
using quorvale::php::controlflow::analysis::errors::CommonError;
using quorvale::php::controlflow::analysis::errors::LegacyErrorInfo;
using quorvale::php::syntax::Span;

namespace {

struct Unit final : quorvale::php::syntax::SourceUnit {
    explicit Unit(std::u16string path) : path(std::move(path)) {}
    std::u16string_view FilePath() const override { return path; }
    std::u16string path;
};

std::shared_ptr<const Unit> MakeUnit(std::u16string path) {
    return std::make_shared<const Unit>(std::move(path));
}

CommonError Syntax(int32_t start, int32_t length, std::u16string arg = u"x") {
    return CommonError(LegacyErrorInfo::Get(quorvale::php::syntax::FatalErrors::syntax_error), Span(start, length),
                       {std::move(arg)});
}

std::shared_ptr<const ErrorList> List(std::vector<CommonError> errors) {
    return std::make_shared<const ErrorList>(std::move(errors));
}

std::vector<std::u16string> Paths(const std::vector<FileErrors>& files) {
    std::vector<std::u16string> paths;
    for (const FileErrors& file : files)
        paths.push_back(file.Path);
    return paths;
}

// A file's last number sent goes once no list of it is out or waiting, and
// not before: an older list that comes late is still held back.
TEST(ServerErrorBucketTest, SentNumbersLastWhileListsMayComeLate) {
    ErrorBucket bucket;
    auto unit = MakeUnit(u"file:///a.php");
    std::vector<std::string> sent;
    auto send = [&](const FileErrors& file) {
        return bucket.SendInOrder(file, [&] { sent.push_back(std::to_string(file.Snapshots[0].Errors->size())); });
    };
    bucket.UpdateErrors(List({Syntax(1, 1)}), FileErrors::SyntaxErrors, unit, false);
    std::vector<FileErrors> older = bucket.GetDirtyErrors(16, false);
    bucket.UpdateErrors(List({Syntax(1, 1), Syntax(5, 1)}), FileErrors::SyntaxErrors, unit, false);
    std::vector<FileErrors> newer = bucket.GetDirtyErrors(16, false);
    ASSERT_EQ(older.size(), 1u);
    ASSERT_EQ(newer.size(), 1u);
    EXPECT_TRUE(send(newer[0]));
    EXPECT_EQ(bucket.SentCount(), 1u); // the older list is still out
    EXPECT_FALSE(send(older[0]));
    EXPECT_EQ(bucket.SentCount(), 0u);
    EXPECT_EQ(sent, std::vector<std::string>{"2"});

    // Marked in both sets: the list taken from the first is sent, the same
    // list taken again from the second is not.
    bucket.UpdateErrors(List({Syntax(2, 1)}), FileErrors::SyntaxErrors, unit, true);
    bucket.UpdateErrors(nullptr, FileErrors::SyntaxErrors, unit, false);
    std::vector<FileErrors> first = bucket.GetDirtyErrors(16, true);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(send(first[0]));
    EXPECT_EQ(bucket.SentCount(), 1u); // still marked in the other set
    std::vector<FileErrors> again = bucket.GetDirtyErrors(16, false);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(send(again[0]));
    EXPECT_EQ(bucket.SentCount(), 0u);
    EXPECT_EQ(sent, (std::vector<std::string>{"2", "0"}));

    // A later change is sent after the number was let go.
    bucket.UpdateErrors(List({Syntax(3, 1)}), FileErrors::SyntaxErrors, unit, false);
    std::vector<FileErrors> later = bucket.GetDirtyErrors(16, false);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_TRUE(send(later[0]));
    EXPECT_EQ(bucket.SentCount(), 0u);
}

TEST(ServerErrorBucketTest, PublishesOnlyChanges) {
    ErrorBucket bucket;
    auto unit = MakeUnit(u"file:///a.php");
    // Nothing to clear for a file without diagnostics.
    EXPECT_FALSE(bucket.UpdateErrors(nullptr, FileErrors::SyntaxErrors, unit, true));
    EXPECT_TRUE(bucket.GetDirtyErrors(16, true).empty());

    EXPECT_TRUE(bucket.UpdateErrors(List({Syntax(3, 1)}), FileErrors::SyntaxErrors, unit, true));
    // The same errors of the same unit again, arguments aside: no change.
    EXPECT_FALSE(bucket.UpdateErrors(List({Syntax(3, 1, u"other text")}), FileErrors::SyntaxErrors, unit, true));
    std::vector<FileErrors> first = bucket.GetDirtyErrors(16, true);
    ASSERT_EQ(Paths(first), std::vector<std::u16string>{u"file:///a.php"});
    EXPECT_EQ(first[0].Snapshots[0].Errors->size(), 1u);
    EXPECT_TRUE(bucket.GetDirtyErrors(16, true).empty());

    // Another span, or another unit with equal errors, is a change.
    EXPECT_TRUE(bucket.UpdateErrors(List({Syntax(4, 1)}), FileErrors::SyntaxErrors, unit, true));
    auto reparsed = MakeUnit(u"file:///a.php");
    EXPECT_TRUE(bucket.UpdateErrors(List({Syntax(4, 1)}), FileErrors::SyntaxErrors, reparsed, true));
    EXPECT_EQ(bucket.GetDirtyErrors(16, true).size(), 1u);

    // The last diagnostic gone: published once, empty, and forgotten.
    EXPECT_TRUE(bucket.UpdateErrors(nullptr, FileErrors::SyntaxErrors, reparsed, true));
    std::vector<FileErrors> cleared = bucket.GetDirtyErrors(16, true);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_TRUE(cleared[0].IsEmpty());
    EXPECT_TRUE(bucket.AllErrors().empty());
    EXPECT_TRUE(bucket.GetDirtyErrors(16, false).empty());
}

TEST(ServerErrorBucketTest, OpenFilesGoFirstAndInBatches) {
    ErrorBucket bucket;
    std::vector<std::shared_ptr<const Unit>> units;
    for (int i = 0; i < 20; ++i) {
        units.push_back(MakeUnit(u"file:///open" + std::u16string(1, char16_t(u'a' + i)) + u".php"));
        bucket.UpdateErrors(List({Syntax(i, 1)}), FileErrors::SyntaxErrors, units.back(), true);
        units.push_back(MakeUnit(u"file:///disk" + std::u16string(1, char16_t(u'a' + i)) + u".php"));
        bucket.UpdateErrors(List({Syntax(i, 1)}), FileErrors::SyntaxErrors, units.back(), false);
    }
    EXPECT_EQ(bucket.GetDirtyErrors(0, true).size(), 0u);
    // Asked without priority, the open files still go first while any wait.
    std::vector<FileErrors> batch = bucket.GetDirtyErrors(16, false);
    EXPECT_EQ(batch.size(), 16u);
    EXPECT_TRUE(std::all_of(batch.begin(), batch.end(),
                            [](const FileErrors& f) { return f.Path.find(u"open") != std::u16string::npos; }));
    EXPECT_EQ(bucket.GetDirtyErrors(16, true).size(), 4u);
    // Open files only, even with others waiting.
    EXPECT_TRUE(bucket.GetDirtyErrors(16, true).empty());
    batch = bucket.GetDirtyErrors(512, false);
    EXPECT_EQ(batch.size(), 20u);
    EXPECT_TRUE(std::all_of(batch.begin(), batch.end(),
                            [](const FileErrors& f) { return f.Path.find(u"disk") != std::u16string::npos; }));

    // Everything with diagnostics again, once.
    bucket.AllDirty();
    bucket.AllDirty();
    EXPECT_EQ(bucket.GetDirtyErrors(INT32_MAX, false).size(), 40u);
    EXPECT_TRUE(bucket.GetDirtyErrors(INT32_MAX, false).empty());
}

TEST(ServerErrorBucketTest, RemovalsPublishEmptyLists) {
    ErrorBucket bucket;
    auto unit = MakeUnit(u"file:///b.php");
    bucket.UpdateErrors(List({Syntax(1, 1)}), FileErrors::SyntaxErrors, unit, false);
    bucket.UpdateAnalysisErrors(List({Syntax(2, 1)}), unit, false);
    bucket.UpdateErrors(List({Syntax(3, 1)}), FileErrors::Hints, unit, false);
    bucket.GetDirtyErrors(16, false);

    bucket.RemoveHints(u"file:///b.php");
    bucket.RemoveHints(u"file:///b.php");
    std::vector<FileErrors> hints = bucket.GetDirtyErrors(16, false);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_FALSE(hints[0].Snapshots[FileErrors::Hints].HasErrors());
    EXPECT_TRUE(hints[0].Snapshots[FileErrors::AnalysisErrors].HasErrors());
    // A removed list lets go of the unit (and so the tree) it was found in.
    EXPECT_EQ(bucket.Get(u"file:///b.php").Snapshots[FileErrors::Hints].Unit, nullptr);

    // A parse that made no tree of a text not open in the editor drops the
    // analysis errors with it.
    bucket.UpdateParserErrors(List({Syntax(1, 1)}), unit, false, false);
    FileErrors now = bucket.Get(u"file:///b.php");
    EXPECT_TRUE(now.Snapshots[FileErrors::SyntaxErrors].HasErrors());
    EXPECT_FALSE(now.Snapshots[FileErrors::AnalysisErrors].HasErrors());
    bucket.GetDirtyErrors(16, false);

    bucket.NodeRemoved(u"file:///b.php");
    bucket.NodeRemoved(u"file:///b.php");
    bucket.NodeRemoved(u"file:///never.php");
    std::vector<FileErrors> removed = bucket.GetDirtyErrors(16, false);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].Path, u"file:///b.php");
    EXPECT_TRUE(removed[0].IsEmpty());
}

TEST(ServerErrorBucketTest, AClosedFilesAnalysisListKeepsItsLineMapOnly) {
    ErrorBucket bucket;
    const std::u16string path = u"file:///closed.php";
    std::shared_ptr<const quorvale::php::syntax::ILineBreaks> lines =
        quorvale::php::syntax::LineBreaks::Create(u"<?php\n$a = 1;\n");
    bucket.UpdateClosedAnalysisErrors(List({Syntax(6, 2)}), path, lines);
    std::vector<FileErrors> first = bucket.GetDirtyErrors(16, false);
    ASSERT_EQ(first.size(), 1u);
    const ErrorsSnapshot& stored = first[0].Snapshots[FileErrors::AnalysisErrors];
    EXPECT_TRUE(stored.HasErrors());
    EXPECT_EQ(stored.Unit, nullptr);
    EXPECT_EQ(stored.Lines, lines);

    // The same text with an equal list is no change; another text's (a new
    // map) is, though the list is equal.
    bucket.UpdateClosedAnalysisErrors(List({Syntax(6, 2)}), path, lines);
    EXPECT_TRUE(bucket.GetDirtyErrors(16, false).empty());
    std::shared_ptr<const quorvale::php::syntax::ILineBreaks> edited =
        quorvale::php::syntax::LineBreaks::Create(u"<?php\n\n$a = 1;\n");
    bucket.UpdateClosedAnalysisErrors(List({Syntax(6, 2)}), path, edited);
    std::vector<FileErrors> second = bucket.GetDirtyErrors(16, false);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Snapshots[FileErrors::AnalysisErrors].Lines, edited);

    // A list found in the opened document's unit replaces the map, and none
    // lets go of everything.
    auto unit = MakeUnit(path);
    bucket.UpdateAnalysisErrors(List({Syntax(6, 2)}), unit, true);
    FileErrors open = bucket.Get(path);
    EXPECT_EQ(open.Snapshots[FileErrors::AnalysisErrors].Unit, unit);
    EXPECT_EQ(open.Snapshots[FileErrors::AnalysisErrors].Lines, nullptr);
    bucket.UpdateClosedAnalysisErrors(List({}), path, lines);
    EXPECT_FALSE(bucket.Get(path).Snapshots[FileErrors::AnalysisErrors].HasErrors());
    EXPECT_EQ(bucket.Get(path).Snapshots[FileErrors::AnalysisErrors].Lines, nullptr);
}

TEST(ServerErrorBucketTest, DiagnosticEquality) {
    CommonError a = Syntax(5, 2, u"one");
    CommonError b = Syntax(5, 2, u"two");
    EXPECT_TRUE(ErrorBucket::ErrorsEqual(a, b));
    b.SetSeverity(1);
    EXPECT_FALSE(ErrorBucket::ErrorsEqual(a, b));
    EXPECT_FALSE(ErrorBucket::ErrorsEqual(a, Syntax(5, 3)));
    EXPECT_FALSE(ErrorBucket::ErrorsEqual(a, Syntax(6, 2)));
    CommonError other(LegacyErrorInfo::Get(*quorvale::php::syntax::Errors::Entries()[0]), Span(5, 2));
    EXPECT_EQ(ErrorBucket::ErrorsEqual(a, other), other.Info()->Code() == a.Info()->Code());
    ErrorList one{a};
    ErrorList two{a, a};
    EXPECT_TRUE(ErrorBucket::ErrorsEqual(&one, &one));
    EXPECT_FALSE(ErrorBucket::ErrorsEqual(&one, nullptr));
    EXPECT_FALSE(ErrorBucket::ErrorsEqual(&one, &two));
}

// An analysis list that differs only in a message (another file renamed the
// class it names) is a change; a syntax list that does is not.
TEST(ServerErrorBucketTest, AnAnalysisListWithANewMessageIsANewList) {
    ErrorBucket bucket;
    auto unit = MakeUnit(u"file:///a.php");
    for (const int kind : {FileErrors::SyntaxErrors, FileErrors::AnalysisErrors}) {
        EXPECT_TRUE(bucket.UpdateErrors(List({Syntax(5, 2, u"Foo")}), kind, unit, false));
        EXPECT_FALSE(bucket.UpdateErrors(List({Syntax(5, 2, u"Foo")}), kind, unit, false)) << kind;
        EXPECT_EQ(bucket.UpdateErrors(List({Syntax(5, 2, u"Bar")}), kind, unit, false),
                  kind == FileErrors::AnalysisErrors)
            << kind;
    }
}

// Lists held for a newer text: the file's next change publishes it, even one
// that changes nothing, and so does a release; a release that comes while the
// publisher is still asking (the newer text settled meanwhile) is not lost.
TEST(ServerErrorBucketTest, AHeldFileIsPublishedByItsNextChangeOrRelease) {
    const std::u16string path = u"file:///a.php";
    auto unit = MakeUnit(path);
    auto takeOne = [&](ErrorBucket& bucket) {
        std::vector<FileErrors> files = bucket.GetDirtyErrors(16, true);
        if (files.empty())
            files = bucket.GetDirtyErrors(16, false);
        return files;
    };
    struct Case {
        const char* name;
        bool emptyHeld; // the held lists are empty: the file has no entry left
        std::function<void(ErrorBucket&)> next;
    } cases[] = {
        {"an empty list of a file without diagnostics", true,
         [&](ErrorBucket& b) { b.UpdateErrors(nullptr, FileErrors::SyntaxErrors, unit, true); }},
        {"the same list of the same unit", false,
         [&](ErrorBucket& b) { b.UpdateErrors(List({Syntax(1, 1)}), FileErrors::AnalysisErrors, unit, true); }},
        {"a removal of a kind it lacks", false, [&](ErrorBucket& b) { b.RemoveHints(u"file:///a.php"); }},
        {"a removal of a file without diagnostics", true, [&](ErrorBucket& b) { b.NodeRemoved(u"file:///a.php"); }},
        {"a release", false, [&](ErrorBucket& b) { EXPECT_TRUE(b.ReleaseHeld(u"file:///a.php")); }},
    };
    for (const Case& c : cases) {
        ErrorBucket bucket;
        bucket.UpdateErrors(List({Syntax(1, 1)}), FileErrors::AnalysisErrors, unit, true);
        if (c.emptyHeld) {
            takeOne(bucket);
            bucket.UpdateErrors(nullptr, FileErrors::AnalysisErrors, unit, true);
        }
        std::vector<FileErrors> files = takeOne(bucket);
        ASSERT_EQ(files.size(), 1u) << c.name;
        ASSERT_EQ(files[0].IsEmpty(), c.emptyHeld) << c.name;
        int sent = 0;
        EXPECT_FALSE(bucket.SendInOrder(
            files[0], [&] { ++sent; }, [] { return true; }))
            << c.name;
        EXPECT_TRUE(bucket.IsHeld(path)) << c.name;
        EXPECT_TRUE(takeOne(bucket).empty()) << c.name;
        c.next(bucket);
        EXPECT_FALSE(bucket.IsHeld(path)) << c.name;
        files = takeOne(bucket);
        ASSERT_EQ(files.size(), 1u) << c.name;
        EXPECT_TRUE(bucket.SendInOrder(
            files[0], [&] { ++sent; }, [] { return false; }))
            << c.name;
        EXPECT_EQ(sent, 1) << c.name;
        EXPECT_FALSE(bucket.ReleaseHeld(path)) << c.name << ": released twice";
    }

    ErrorBucket bucket;
    bucket.UpdateErrors(List({Syntax(1, 1)}), FileErrors::AnalysisErrors, unit, true);
    std::vector<FileErrors> files = takeOne(bucket);
    ASSERT_EQ(files.size(), 1u);
    // The newer text settles between the publisher's question and its answer.
    EXPECT_FALSE(bucket.SendInOrder(
        files[0], [] {},
        [&] {
            bucket.ReleaseHeld(path);
            return true;
        }));
    EXPECT_EQ(takeOne(bucket).size(), 1u) << "the release was lost";
}

// A kind that has no diagnostics gets none again from another text (the
// analysis of a reparsed file that finds nothing): nothing to publish, so
// nothing follows the client's next edit as an answer of the text before it.
TEST(ServerErrorBucketTest, AnEmptyListAfterAnEmptyOneIsNoChange) {
    ErrorBucket bucket;
    auto unit = MakeUnit(u"file:///a.php");
    auto reparsed = MakeUnit(u"file:///a.php");
    bucket.UpdateErrors(List({Syntax(1, 1)}), FileErrors::SyntaxErrors, unit, true);
    bucket.GetDirtyErrors(16, true);
    EXPECT_FALSE(bucket.UpdateErrors(nullptr, FileErrors::AnalysisErrors, reparsed, true));
    EXPECT_FALSE(bucket.UpdateErrors(List({}), FileErrors::Hints, unit, true));
    EXPECT_TRUE(bucket.GetDirtyErrors(16, true).empty());
    // A list that had some and has none is a change.
    EXPECT_TRUE(bucket.UpdateErrors(nullptr, FileErrors::SyntaxErrors, reparsed, true));
}

} // namespace
