/*
 * Checks how offsets are carried between a source text and the text projected from it, and between
 * successive snapshots of one document. The first tests build small mappings by hand, so every
 * expected offset can be computed from the pieces. The Blade test then runs the same mapping calls
 * on a projection made from a real template. The last two tests edit a document and follow spans
 * through its snapshot chain, once with the document alive and once after it is destroyed.
 */
#include "blade/BladeBlockProjectionHelper.h"
#include "nodes/projection/SimpleTextProjection.h"
#include "nodes/projection/TextMapping.h"
#include "nodes/projection/TextProjection.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "nodes/projection/TrackingExtensions.h"
#include "protocol/TextDocument.h"
#include "services/BladeProjectionUtils.h"
#include "text/Exceptions.h"
#include "text/LineBreaks.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using quorvale::languageserver::projection::ProjectionArtifact;
using quorvale::languageserver::projection::ProjectionMappingList;
using quorvale::languageserver::projection::SimpleTextProjection;
using quorvale::languageserver::projection::TextMapping;
using quorvale::languageserver::projection::TextProjection;
using quorvale::languageserver::projection::TextProjectionExtensions;
using quorvale::languageserver::projection::TrackingExtensions;
using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::utils::BladeProjectionUtils;
using quorvale::php::syntax::LineBreaks;
using quorvale::php::syntax::Span;
using quorvale::text::LinePosition;
using quorvale::text::LineRange;
using quorvale::text::snapshot::ITextSnap;
using quorvale::text::snapshot::TextSnap;

// The mapping tests work on offsets alone, so the texts are filler that only has to be long
// enough. The different letters keep source and content apart.
std::shared_ptr<SimpleTextProjection> Projection(ProjectionMappingList artifacts, int32_t sourceLength = 100,
                                                 int32_t contentLength = 100) {
    return std::make_shared<SimpleTextProjection>(std::make_shared<const ProjectionMappingList>(std::move(artifacts)),
                                                  std::shared_ptr<const quorvale::php::syntax::ILineBreaks>(
                                                      LineBreaks::Create(std::u16string(sourceLength, u'x'))),
                                                  std::shared_ptr<const quorvale::php::syntax::ILineBreaks>(
                                                      LineBreaks::Create(std::u16string(contentLength, u'y'))));
}

// The arguments are the kind, the projected start, the content span and the outer span. Content
// [12, 17) inside outer [10, 19) leaves an opening of [10, 12) and a closing of [17, 19).
TEST(ProjectionTest, ArtifactSpans) {
    ProjectionArtifact piece(4, 20, Span(12, 5), Span(10, 9));
    EXPECT_EQ(piece.Span, Span(10, 9));
    EXPECT_EQ(piece.OpeningSpan(), Span(10, 2));
    EXPECT_EQ(piece.ClosingSpan(), Span(17, 2));
    // The covering span takes in a content that pokes out of the outer span.
    EXPECT_EQ(ProjectionArtifact(4, 0, Span(8, 4), Span(10, 4)).Span, Span(8, 6));
    // No content: the empty span at the end of the outer span.
    ProjectionArtifact empty(4, 3, Span::Invalid(), Span(10, 4));
    // The outer span [10, 14) ends at 14, so the empty content sits there and not at the start.
    EXPECT_EQ(empty.ContentSpan, Span(14, 0));
    EXPECT_EQ(empty.Span, Span(10, 4));
}

TEST(ProjectionTest, ConstructorChecksMappingSourceContentInOrder) {
    auto lines = std::shared_ptr<const quorvale::php::syntax::ILineBreaks>(LineBreaks::Create(u"a"));
    auto mapping = std::make_shared<const ProjectionMappingList>();
    // Returns the exception's message, or "none" when nothing is thrown, so that a missing check
    // fails the comparison without ending the test.
    auto name = [](auto make) {
        try {
            make();
        } catch (const quorvale::ArgumentNullException& e) {
            return std::string(e.what());
        }
        return std::string("none");
    };
    // Several arguments are null at once, so the message shows which one is checked first. Each
    // following line supplies one more valid argument.
    EXPECT_NE(name([&] { SimpleTextProjection(nullptr, nullptr, nullptr); }).find("mapping"), std::string::npos);
    EXPECT_NE(name([&] { SimpleTextProjection(mapping, nullptr, nullptr); }).find("source"), std::string::npos);
    EXPECT_NE(name([&] { SimpleTextProjection(mapping, lines, nullptr); }).find("content"), std::string::npos);
}

// The piece shifts offsets by 30: source 14 maps to 44. Its end, 15, maps to 45 only when the
// caller asks for the inclusive form. The delimiters around the content, such as offset 9, don't
// map at all.
TEST(ProjectionTest, MappingEdges) {
    // Source [10, 15) is copied to content [40, 45).
    auto projection = Projection({ProjectionArtifact(4, 40, Span(10, 5), Span(8, 9))});
    struct Case {
        int32_t position;
        bool inclusive;
        int32_t fromSource; // -1: does not map
        int32_t toSource;
    } cases[] = {
        {10, false, 40, -1}, // the content start maps from the source; the projected offset 10 maps nowhere
        {14, false, 44, -1}, {15, false, -1, -1}, // the content end maps only inclusively
        {15, true, 45, -1},  {9, true, -1, -1},
    };
    for (const Case& c : cases) {
        int32_t result = 0;
        EXPECT_EQ(TextProjectionExtensions::TryMapFromSource(*projection, c.position, c.inclusive, result),
                  c.fromSource >= 0)
            << c.position;
        // The result starts at 0, so an expected -1 shows that a failed call writes the output
        // too.
        EXPECT_EQ(result, c.fromSource) << c.position;
    }
    // The way back is stricter at the start: projected 40 needs the inclusive form, whereas source
    // 10 maps without it. Both directions need it at the end.
    struct Back {
        int32_t projected;
        bool inclusive;
        int32_t source;
    } backs[] = {
        {40, false, -1}, // exactly at the piece's projected start: only inclusively
        {40, true, 10},  {41, false, 11}, {44, false, 14}, {45, false, -1}, {45, true, 15}, {46, true, -1},
    };
    for (const Back& c : backs) {
        int32_t result = 0;
        EXPECT_EQ(TextProjectionExtensions::TryMapToSource(*projection, c.projected, c.inclusive, result),
                  c.source >= 0)
            << c.projected;
        EXPECT_EQ(result, c.source) << c.projected;
    }
}

// An offset between two pieces goes to the nearer edge. From 17 it is 2 back to 15 and 13 on to
// 30, so the result is 45; from 24 it is 9 back and 6 on, so it is 60. Offsets before the first or
// after the last piece go to the outermost edge.
TEST(ProjectionTest, ClosestContentPointAndSpans) {
    // Two pieces: source [10, 15) -> 40, source [30, 35) -> 60.
    auto projection = Projection(
        {ProjectionArtifact(4, 40, Span(10, 5), Span(8, 9)), ProjectionArtifact(4, 60, Span(30, 5), Span(28, 9))});
    struct Case {
        int32_t position;
        int32_t closest;
    } cases[] = {{12, 42}, {15, 45}, {17, 45}, {24, 60}, {2, 40}, {50, 65}};
    for (const Case& c : cases) {
        int32_t result = 0;
        EXPECT_TRUE(TextProjectionExtensions::MapFromSourceToClosestContentPoint(*projection, c.position, result));
        EXPECT_EQ(result, c.closest) << c.position;
    }
    int32_t none = 0;
    // With no pieces there is no closest point, and the call reports that by returning false.
    EXPECT_FALSE(TextProjectionExtensions::MapFromSourceToClosestContentPoint(*Projection({}), 3, none));

    Span mapped;
    EXPECT_TRUE(TrackingExtensions::TryMapFromSource(*projection, Span(11, 2), mapped));
    EXPECT_EQ(mapped, Span(41, 2));
    // The span [11, 21) starts in the first piece but runs past its end at 15. It isn't cut to
    // fit: the call fails and replaces the earlier result with the invalid span.
    EXPECT_FALSE(TrackingExtensions::TryMapFromSource(*projection, Span(11, 10), mapped));
    EXPECT_EQ(mapped, Span::Invalid());
    // Not mappable as a whole: the closest content points.
    EXPECT_EQ(TextProjectionExtensions::MapFromSourceDocument(*projection, Span(8, 4)), Span(40, 2));
    // Projected [41, 44) lies inside the first piece and goes back by 30. The span [44, 54) below
    // leaves the piece, so it fails.
    EXPECT_TRUE(TrackingExtensions::TryMapToSource(*projection, Span(41, 3), false, mapped));
    EXPECT_EQ(mapped, Span(11, 3));
    EXPECT_FALSE(TrackingExtensions::TryMapToSource(*projection, Span(44, 10), false, mapped));
}

TEST(ProjectionTest, EmptyMappingMapsNothing) {
    // Both texts are the same "ab", so a fallback to equal offsets would look plausible here. The
    // expected failure shows that there is none.
    auto projection = std::make_shared<SimpleTextProjection>(std::make_shared<const ProjectionMappingList>(),
                                                             LineBreaks::Create(u"ab"), LineBreaks::Create(u"ab"));
    int32_t result = 0;
    // An empty list maps nothing; the identity belongs to a missing list.
    EXPECT_FALSE(TextProjectionExtensions::TryMapFromSource(*projection, 1, false, result));
}

TEST(ProjectionTest, BladeProjectionCopiesEachPieceVerbatim) {
    // An import is written anew, not copied: the pieces after it must stay in step.
    std::u16string source =
        u"<p>{{ $title }}</p>\n@use('App\\Models\\User', 'U')\n@if ($a > 1)\n  {!! $raw !!}\n@endif\n"
        u"@php $x = 1; @endphp\n";
    // The version 3 is arbitrary but has to reappear on the projected content, as checked below.
    auto snapshot = std::make_shared<TextSnap>(nullptr, source, 3);
    auto projection = BladeProjectionUtils::CreateBladeProjection(snapshot);
    // The content is reached through a more general type; the cast gives access to the text for
    // the comparisons that follow.
    auto* content = dynamic_cast<TextSnap*>(projection->Content().get());
    ASSERT_NE(content, nullptr);
    // The projection must agree with the plain transformation of the same template, or its offsets
    // would refer to a different text.
    EXPECT_EQ(content->Text(), quorvale::php::blade::BladeBlockProjectionHelper::TransformBladeTemplate(source));
    EXPECT_EQ(content->Version(), 3);
    // Compares pointers: the projection holds the very snapshot it was given, not an equal one.
    EXPECT_EQ(projection->Source(), snapshot);
    ASSERT_GE(projection->ProjectionMapping()->size(), 4u);
    EXPECT_NE(content->Text().find(u"use \\App\\Models\\User as U;"), std::u16string::npos);
    // Each piece is compared with the source at its own two offsets. If the rewritten import
    // shifted the count, the pieces after it would point at other characters and fail here.
    for (const ProjectionArtifact& piece : *projection->ProjectionMapping()) {
        EXPECT_EQ(piece.Kind, 4);
        auto length = static_cast<size_t>(piece.ContentSpan.Length());
        EXPECT_EQ(content->Text().substr(static_cast<size_t>(piece.ProjectedStart), length),
                  source.substr(static_cast<size_t>(piece.ContentSpan.Start()), length));
    }
    // "$title" maps into the projection; the "{{" delimiter does not, but its
    // closest content point is the piece's start.
    auto title = static_cast<int32_t>(source.find(u"$title"));
    int32_t projected = 0;
    ASSERT_TRUE(TextProjectionExtensions::TryMapFromSource(*projection, title, false, projected));
    EXPECT_EQ(content->Text().substr(static_cast<size_t>(projected), 6), u"$title");
    // The delimiter is at 3 and 4, before the title at 6. Both ends of its span go to the same
    // content point, so the result is valid but empty.
    auto open = static_cast<int32_t>(source.find(u"{{"));
    int32_t delimiter = 0;
    EXPECT_FALSE(TextProjectionExtensions::TryMapFromSource(*projection, open, false, delimiter));
    Span closest = TextProjectionExtensions::MapFromSourceDocument(*projection, Span(open, 2));
    ASSERT_TRUE(closest.IsValid());
    EXPECT_EQ(closest.Length(), 0);

    // Back to the template as a range, and without the texts.
    LineRange range = TextProjectionExtensions::MapToSourceDocumentRange(*projection, Span(projected, 6), false);
    // The title is on the first line at columns 6 to 12, counted from zero, so the round trip has
    // to give exactly that range.
    EXPECT_EQ(range, LineRange(LinePosition(0, 6), LinePosition(0, 12)));
    auto kept = projection->WithoutSnapshots();
    // The mapping list is shared and not copied, as the equal pointers show. The kept object must
    // still give the same range once the texts are released.
    EXPECT_EQ(kept->ProjectionMapping(), projection->ProjectionMapping());
    EXPECT_EQ(TextMapping(*kept).MapToSourceRange(Span(projected, 6), false), range);
}

// The first snapshot is taken before the edit and has to stay usable after it. Two blanks inserted
// at the start move the variable from [6, 10) to [8, 12), and tracking works in both directions.
TEST(ProjectionTest, TrackingFollowsTheDocumentsEdits) {
    quorvale::languageserver::protocol::TextDocumentItem item;
    item.Uri = u"file:///a.php";
    item.Text = u"<?php $abc;";
    item.Version = 1;
    quorvale::languageserver::textdocument::TextDocument document(item);
    std::shared_ptr<const ITextSnap> first = document.Snapshot();
    quorvale::languageserver::protocol::TextDocumentContentChangeEvent change;
    change.range = Range(Position(0, 0), Position(0, 0));
    change.Text = u"  ";
    document.ApplyChanges(2, std::span(&change, 1));
    std::shared_ptr<const ITextSnap> second = document.Snapshot();

    EXPECT_EQ(TrackingExtensions::GetLatestSnapshot(first), second);
    EXPECT_EQ(TrackingExtensions::TrackSpan(Span(6, 4), first, second), Span(8, 4));
    EXPECT_EQ(TrackingExtensions::TrackSpan(Span(8, 4), second, first), Span(6, 4));
    EXPECT_EQ(TrackingExtensions::TrackPosition(6, first, second), 8);
    EXPECT_EQ(TrackingExtensions::TrackSpan(Span::Invalid(), first, second), Span::Invalid());

    // This snapshot has the same text as the first but belongs to no common chain. Equal text
    // isn't enough to track between two snapshots, so the call throws.
    auto other = std::make_shared<TextSnap>(nullptr, u"<?php $abc;", 1);
    EXPECT_THROW(TrackingExtensions::TrackSpan(Span(6, 4), first, other), quorvale::InvalidOperationException);
    // A span that does not fit the text it is said to be on is lost, not a failure.
    EXPECT_EQ(TrackingExtensions::TrackSpan(Span(6, 40), first, second), Span::Invalid());
}

// Diagnostics and parsed units keep snapshots after their document is closed
// and gone; reaching the document through such a snapshot must find nothing
// rather than the freed document.
TEST(ProjectionTest, SnapshotsOutlivingTheirDocumentFindNoOwner) {
    quorvale::languageserver::protocol::TextDocumentItem item;
    item.Uri = u"file:///a.php";
    item.Text = u"<?php $abc;";
    item.Version = 1;
    // Held by pointer so that the test can destroy the document while both snapshots live on.
    auto document = std::make_unique<quorvale::languageserver::textdocument::TextDocument>(item);
    std::shared_ptr<const ITextSnap> first = document->Snapshot();
    quorvale::languageserver::protocol::TextDocumentContentChangeEvent change;
    change.range = Range(Position(0, 0), Position(0, 0));
    change.Text = u"  ";
    document->ApplyChanges(2, std::span(&change, 1));
    std::shared_ptr<const ITextSnap> second = document->Snapshot();
    document.reset();

    // With the document gone, no later snapshot can be looked up, so each one counts as its own
    // latest, even the first, which has a successor.
    EXPECT_EQ(TrackingExtensions::GetLatestSnapshot(first), first);
    EXPECT_EQ(TrackingExtensions::GetLatestSnapshot(second), second);
    // The kept snapshots still know they are one chain.
    EXPECT_EQ(TrackingExtensions::TrackSpan(Span(6, 4), first, second), Span(8, 4));
    // The edit inserted text at offset 0, and that is still found from the two snapshots alone.
    EXPECT_EQ(quorvale::languageserver::textdocument::TextDocument::DetermineFirstChange(first.get(), second.get()), 0);
    // The owner link itself remains after the document is gone; what fails is asking it for the
    // latest snapshot. A non-null owner therefore doesn't prove that the document exists.
    ASSERT_NE(first->Owner(), nullptr);
    // Starts out non-null, so the null expected below shows that the failed call clears its
    // argument. The cast only meets the parameter's non-const type.
    std::shared_ptr<ITextSnap> latest = std::const_pointer_cast<ITextSnap>(first);
    EXPECT_FALSE(first->Owner()->TryGetLatestSnapshot(latest));
    EXPECT_EQ(latest, nullptr);
}

} // namespace
