/*
 * Checks how an open PHP document turns edits into dirty snapshots, parses them and falls back to
 * an older text when the newest one is broken. Most tests open a document through the small
 * helpers, apply edits with rising versions, call ParseDirty and then compare two results:
 * CurrentUnit, which keeps the last usable tree, and LastContentUnit, which carries the errors of
 * the newest text. Others cover how an edit is classified from the tokens around it, how Blade
 * templates map back to their source, and how DirtyDocumentsSet delays parsing. Time is passed in
 * as a clock function where pauses matter, so no test sleeps.
 */
#include "server/documents/PhpTextDocument.h"
#include "server/documents/DirtyDocumentsSet.h"
#include "server/documents/TextChangeSideEffectHelper.h"
#include "services/ErrorUtils.h"
#include "syntax/ast/Statements.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::protocol::TextDocumentContentChangeEvent;
using quorvale::languageserver::textdocument::ClientUri;
using quorvale::php::languageserver::DirtyDocumentsSet;
using quorvale::php::languageserver::PhpTextDocument;
using quorvale::php::languageserver::TextChangeSideEffect;
using quorvale::php::languageserver::VersionStamp;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::text::snapshot::TextSnap;

// Opens from a string, which makes a live document at version 1, so edits in the tests start at
// version 2 or higher. The address matters: one ending in ".blade.php" gets a projection, while
// the default one does not.
std::shared_ptr<PhpTextDocument> Open(std::u16string text, std::u16string uri = u"file:///w/a.php") {
    return std::make_shared<PhpTextDocument>(nullptr, ClientUri(uri), std::move(text), LanguageFeatures::PhpLevel82,
                                             VersionStamp::Now(1));
}

// Both ends lie on the same zero-based line. Equal `start` and `end` make an insertion, and a
// larger `end` replaces the characters from `start` up to but not including `end`.
TextDocumentContentChangeEvent Change(int32_t line, int32_t start, int32_t end, std::u16string text) {
    TextDocumentContentChangeEvent change;
    change.range = Range(Position(line, start), Position(line, end));
    change.Text = std::move(text);
    return change;
}

// Replaces the whole text.
void Edit(PhpTextDocument& document, int32_t version, std::u16string text) {
    // The range is left unset, and that is what makes the change stand for the whole document.
    TextDocumentContentChangeEvent change;
    change.Text = std::move(text);
    ASSERT_TRUE(document.ApplyChanges(version, std::span(&change, 1)));
}

// A missing snapshot is recorded as a failure but does not end the test, since ASSERT macros
// cannot be used in a function that returns a value.
std::u16string TextOf(const quorvale::php::languageserver::PhpSourceUnit& unit) {
    std::u16string text;
    EXPECT_TRUE(unit.TryGetSnapshot(text));
    return text;
}

// Asks for the errors of the newest content, not of the tree in use, so it can be true while
// CurrentUnit holds a good tree of an older text. No error list counts as no syntax error.
bool HasSyntaxError(const PhpTextDocument& document) {
    std::shared_ptr<const PhpTextDocument::ErrorList> errors;
    document.LastContentUnit(&errors);
    if (!errors)
        return false;
    for (const auto& error : *errors)
        if (error.Info()->Code() == 2014)
            return true;
    return false;
}

TEST(PhpTextDocumentTest, FallsBackToTheNewestTextThatParses) {
    auto document = Open(u"<?php\n$a = 1;\n");
    // Opening does not parse; the first unit appears only after ParseDirty.
    EXPECT_EQ(document->CurrentUnit(), nullptr);
    EXPECT_FALSE(document->ParseDirty(u"test")); // nothing dirty: the content is parsed
    ASSERT_NE(document->CurrentUnit(), nullptr);
    EXPECT_NE(document->CurrentUnit()->Ast(), nullptr);
    EXPECT_FALSE(document->HasParseErrors());

    // Two edits between parses: a good text, then a broken one.
    Edit(*document, 2, u"<?php\n$a = 2;\n");
    // The newest text now fails to parse while the one before it succeeds, which is the case the
    // fallback exists for.
    Edit(*document, 3, u"<?php\n$a = ;\n");
    ASSERT_EQ(document->DirtySnapshots().size(), 2u);
    // True reports that a dirty text gave a new tree: version 3 fails, version 2 parses. The whole
    // list is then cleared, including the entry that failed.
    EXPECT_TRUE(document->ParseDirty(u"test"));
    EXPECT_TRUE(document->DirtySnapshots().empty());
    EXPECT_EQ(TextOf(*document->CurrentUnit()), u"<?php\n$a = 2;\n");
    // The newest text's errors are what the editor gets.
    EXPECT_TRUE(HasSyntaxError(*document));
    EXPECT_FALSE(document->HasParseErrors()); // the last parse, of the older text, succeeded

    // Still broken: the tree of the older text stays.
    Edit(*document, 4, u"<?php\n$a = ;;\n");
    // False here means that no dirty text parsed, so the unit from version 2 is left in place.
    EXPECT_FALSE(document->ParseDirty(u"test"));
    EXPECT_EQ(TextOf(*document->CurrentUnit()), u"<?php\n$a = 2;\n");

    Edit(*document, 5, u"<?php\n$a = 5;\n");
    EXPECT_TRUE(document->ParseDirty(u"test"));
    EXPECT_EQ(TextOf(*document->CurrentUnit()), u"<?php\n$a = 5;\n");
    EXPECT_FALSE(HasSyntaxError(*document));
    EXPECT_FALSE(document->HasParseErrors());
}

// A parse stops at the first syntax error with the nodes of everything
// before it made: the unit kept for the errors holds none of them, nor the
// parser's copy of the text, yet maps and stamps them as the parse did.
TEST(PhpTextDocumentTest, AParseWithoutATreeKeepsNeitherNodesNorCode) {
    std::u16string good = u"<?php\n";
    for (int i = 0; i < 2000; ++i)
        good += u"$a" + std::u16string(static_cast<size_t>(i % 9), u'x') + u" = [1, 'two', f($b)];\n";
    auto document = Open(good);
    document->ParseDirty(u"test");
    auto parsed = document->CurrentUnit();
    ASSERT_TRUE(parsed && parsed->HasTree());
    Edit(*document, 2, good + u"$broken = ;\n");
    EXPECT_FALSE(document->ParseDirty(u"test"));
    std::shared_ptr<const PhpTextDocument::ErrorList> errors;
    auto failed = document->LastContentUnit(&errors);
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->HasTree());
    EXPECT_FALSE(failed->HasCode());
    // Zero reserved bytes shows that the memory of the discarded nodes was given back, not merely
    // left unreachable through the unit.
    EXPECT_EQ(failed->Arena().BytesReserved(), 0u);
    // The unit shares the document's own snapshot, which is how it can still map positions after
    // dropping its copy of the code.
    EXPECT_EQ(failed->TextSnapshot(), document->ContentSnap());
    EXPECT_EQ(failed->Stamp().CompareTo(document->Stamp()), 0);
    EXPECT_EQ(failed->Document(), document);
    ASSERT_TRUE(errors && !errors->empty());
    auto diagnostic = quorvale::languageserver::utils::ErrorUtils::ToDiagnostic(errors->front(), *failed, nullptr);
    // In `$broken = ;` the name takes characters 0 to 6, the equals sign is at 8 and the
    // unexpected semicolon at 10.
    EXPECT_EQ(diagnostic.Range.Start, Position(2001, 10));
    // The tree of the text that parsed stays the document's.
    EXPECT_EQ(document->CurrentUnit(), parsed);
}

TEST(PhpTextDocumentTest, ALiveTextThatNeverParsesGetsAnEmptyTree) {
    auto live = Open(u"<?php\nfunction (\n");
    EXPECT_FALSE(live->ParseDirty(u"test"));
    ASSERT_NE(live->CurrentUnit(), nullptr);
    // A live document gets a tree even when nothing has ever parsed, so the check for errors has
    // to be HasParseErrors and not a null tree.
    ASSERT_NE(live->CurrentUnit()->Ast(), nullptr);
    EXPECT_TRUE(live->CurrentUnit()->Ast()->Statements().empty());
    EXPECT_TRUE(live->HasParseErrors());

    // A wrapped file snapshot is not live: no stand-in tree.
    auto snapshot = std::make_shared<TextSnap>(nullptr, u"<?php\nfunction (\n", 1);
    // Passing a snapshot instead of a string is what makes this document a background one; its
    // text is just as broken as the live one's.
    auto background = std::make_shared<PhpTextDocument>(nullptr, ClientUri(u"file:///w/b.php"), snapshot,
                                                        LanguageFeatures::PhpLevel82, VersionStamp::Now(1));
    EXPECT_FALSE(background->IsLive());
    EXPECT_FALSE(background->ParseDirty(u"test"));
    // Here callers must expect a null unit after a failed parse.
    EXPECT_EQ(background->CurrentUnit(), nullptr);
}

TEST(PhpTextDocumentTest, BackgroundUnitsDropTheirTexts) {
    auto snapshot = std::make_shared<TextSnap>(nullptr, u"<?php\n$a = 1;\n", 1);
    auto document = std::make_shared<PhpTextDocument>(nullptr, ClientUri(u"file:///w/b.php"), snapshot,
                                                      LanguageFeatures::PhpLevel82, VersionStamp::Now(1));
    document->ParseDirty(u"test");
    auto unit = document->CurrentUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_NE(unit->Ast(), nullptr);
    // The tree outlives the text it came from, so code that needs the source of a background unit
    // must get it elsewhere.
    EXPECT_EQ(unit->TextSnapshot(), nullptr);
    EXPECT_EQ(unit->Document(), nullptr);
    // The line table stays for mapping diagnostics.
    EXPECT_EQ(unit->ContentSnapshot()->Count(), 2);
}

// Each case applies one batch of changes to a fresh document and checks how it is classified. In
// the second case character 14 is just after `$c`, so the name grows to `$cx` and the tokens keep
// their kinds. The nine-letter paste also lands inside a name, yet it counts as destructive, so
// length matters as well as place.
TEST(PhpTextDocumentTest, SideEffectOfAnEdit) {
    struct Case {
        const char* name;
        std::u16string text;
        std::vector<TextDocumentContentChangeEvent> changes;
        TextChangeSideEffect effect;
    } cases[] = {
        {"a letter inside a name",
         u"<?php\n$name = foo($a, $b);\n",
         {Change(1, 3, 3, u"x")},
         TextChangeSideEffect::None},
        {"a letter inside a later name",
         u"<?php\nfoo($a, $b, $c, $d);\n",
         {Change(1, 14, 14, u"x")},
         TextChangeSideEffect::None},
        {"a brace replaced by a parenthesis",
         u"<?php\nif ($a) {\n    $b;\n}\n",
         {Change(1, 8, 9, u"(")},
         TextChangeSideEffect::Destructive},
        {"a brace typed", u"<?php\nif ($a) $b = 1;\n", {Change(1, 8, 8, u"{")}, TextChangeSideEffect::Destructive},
        {"a paste of nine characters",
         u"<?php\n$name = 1;\n",
         {Change(1, 3, 3, u"abcdefghi")},
         TextChangeSideEffect::Destructive},
        {"two changes",
         u"<?php\n$name = 1;\n",
         {Change(1, 3, 3, u"x"), Change(1, 1, 1, u"y")},
         TextChangeSideEffect::Destructive},
        {"an operator turned into another",
         u"<?php\n$a = $b + $c;\n",
         {Change(1, 8, 9, u"-")},
         TextChangeSideEffect::TokensDiffer},
    };
    for (const Case& c : cases) {
        auto document = Open(c.text);
        ASSERT_TRUE(document->ApplyChanges(2, c.changes)) << c.name;
        auto dirty = document->DirtySnapshots();
        // One call to ApplyChanges makes one snapshot, even for the case that passes two changes.
        ASSERT_EQ(dirty.size(), 1u) << c.name;
        EXPECT_EQ(dirty[0].Effect, c.effect) << c.name;
    }
}

// The window of an edit is read from the few lines around it. It must be the
// window a buffer holding every token from the start gives: the token before
// the one at the caret, white space skipped back over blank lines, then eight
// tokens that are not white space, at the start and the end of the text too.
TEST(PhpTextDocumentTest, TheWindowOfAnEditEqualsTheOneOfEveryToken) {
    using quorvale::php::codesense::parser::TokenInfo;
    using quorvale::php::codesense::parser::TokensBuffer;
    using quorvale::php::languageserver::TextChangeSideEffectHelper;
    using quorvale::php::syntax::Span;
    using quorvale::php::syntax::TokenCategory;
    using quorvale::php::syntax::Tokens;
    // Builds the expected window the slow way, from the full token list, and returns how many
    // slots it filled.
    auto everyToken = [](TextChangeSideEffectHelper::Window& window, TokensBuffer& buffer, int32_t position) {
        auto all = buffer.AllTokens();
        const int32_t count = static_cast<int32_t>(all.size());
        // The character before the caret decides which token holds it; at position 0 there is
        // none, so the first character is used.
        const int32_t before = std::max(position - 1, 0);
        int32_t holding = 0;
        while (holding < count && all[static_cast<size_t>(holding)].Span.End() <= before)
            ++holding;
        // Steps back one token from the holder. The inner limit covers a caret behind the last
        // token, and the outer one keeps the index at 0 for the first token and for an empty list,
        // where the loops below then take nothing.
        int32_t index = std::max(std::min(holding, count - 1) - 1, 0);
        // In the last text, with the caret right after `)`, the holder is `)` and the token before
        // it is the run of blank lines. Skipping back lands on `(`, so the window starts there.
        while (index > 0 && all[static_cast<size_t>(index)].Category == TokenCategory::WhiteSpace)
            --index;
        int32_t taken = 0;
        // White space is passed over without using a slot, so a window may reach across many lines
        // and still hold WindowSize tokens; near the end of the text it holds fewer.
        for (; taken < TextChangeSideEffectHelper::WindowSize && index < count; ++index)
            if (all[static_cast<size_t>(index)].Category != TokenCategory::WhiteSpace)
                window[static_cast<size_t>(taken++)] = all[static_cast<size_t>(index)];
        return taken;
    };
    // The texts put tokens that span lines, such as a comment, a string and a heredoc, next to
    // blank lines and both kinds of line end, where reading only nearby lines could start in the
    // wrong lexer state.
    const std::u16string texts[] = {
        u"",
        u"<?php",
        u"<?php\n\n\n   \n\t\n$a = 1;\n\n\n",
        u"<?php\r\n/* a\r\n b */\r\n\r\nif ($a) {\r\n    $b = \"x\r\n y\";\r\n}\r\n",
        u"html\n<?php echo <<<E\n  x $y\n  E;\n?>\n\n tail",
        u"<?php\nfoo(\n\n\n);",
    };
    for (const std::u16string& text : texts) {
        auto snap = std::make_shared<TextSnap>(nullptr, text, 0);
        TokensBuffer buffer(snap, LanguageFeatures::PhpLevel82);
        // The upper bound is included, so the caret after the last character is tested, and the
        // empty text is tested once at position 0.
        for (int32_t position = 0; position <= static_cast<int32_t>(text.size()); ++position) {
            TextChangeSideEffectHelper::Window window{};
            TextChangeSideEffectHelper::Window expected{};
            auto state = TextChangeSideEffectHelper::CaptureAt(window, buffer, position);
            // A separate buffer is needed because AllTokens reads the whole text. Using `buffer`
            // would hand its tokens to later CaptureAt calls and spoil the final check that it
            // holds none.
            TokensBuffer fresh(snap, LanguageFeatures::PhpLevel82);
            const int32_t count = everyToken(expected, fresh, position);
            ASSERT_EQ(state.Count, count) << "at " << position;
            ASSERT_EQ(state.Position, position);
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(window[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << "at " << position;
        }
        // Only lines were read: nothing is held.
        EXPECT_EQ(buffer.Count(), 0);
    }
}

// Only the newest texts stay in the dirty list; an older edit that changed the
// structure still keeps the retyped tokens after it from being skipped.
TEST(PhpTextDocumentTest, ADroppedStructuralEditStillCountsForTheParse) {
    // The last line is broken from the start and stays so, which makes every later parse fail and
    // forces ParseDirty to try all the texts it does not skip.
    auto document = Open(u"<?php\n$a = $b + $c;\n$name = ;\n");
    document->ParseDirty(u"test");
    ASSERT_TRUE(document->HasParseErrors());
    auto operatorChange = Change(1, 8, 9, u"-");
    ASSERT_TRUE(document->ApplyChanges(2, std::span(&operatorChange, 1)));
    ASSERT_NE(document->DirtySnapshots().back().Effect, TextChangeSideEffect::None);
    // The loop makes one more edit than MaxOlderDirtyParses. With the operator change that is two
    // more than the limit, while the list holds only one more, so the operator change is the entry
    // that drops out.
    for (int32_t version = 3; version < 3 + static_cast<int32_t>(PhpTextDocument::MaxOlderDirtyParses) + 1; ++version) {
        auto retyped = Change(2, 3, 3, u"x");
        ASSERT_TRUE(document->ApplyChanges(version, std::span(&retyped, 1)));
    }
    auto dirty = document->DirtySnapshots();
    ASSERT_EQ(dirty.size(), PhpTextDocument::MaxOlderDirtyParses + 1);
    for (const auto& snapshot : dirty)
        EXPECT_EQ(snapshot.Effect, TextChangeSideEffect::None);
    // ParsedTexts keeps counting over the document's life, so the difference across the call is
    // what counts.
    const int64_t before = document->ParsedTexts();
    EXPECT_FALSE(document->ParseDirty(u"test"));
    // Every remaining text was parsed although each one is marked None. Judged by those marks
    // alone, the older ones could have been skipped as equal in structure to a text that had
    // already failed.
    EXPECT_EQ(document->ParsedTexts() - before, static_cast<int64_t>(PhpTextDocument::MaxOlderDirtyParses + 1));
}

TEST(PhpTextDocumentTest, DirtySnapshotText) {
    auto document = Open(u"<?php\n$name = 1;\n");
    auto change = Change(1, 3, 3, u"x");
    document->ApplyChanges(7, std::span(&change, 1));
    // The number is the version passed to ApplyChanges, here a jump from 1 to 7, and not a count
    // of edits.
    EXPECT_EQ(document->DirtySnapshots().at(0).ToString(), u"Snapshot 7 (None)");
}

TEST(PhpTextDocumentTest, ChangingTheLanguageLevelDropsTokensAndTree) {
    auto document = Open(u"<?php\n$a = 1;\n");
    document->ParseDirty(u"test");
    auto tokens = document->TokensBuffer();
    ASSERT_NE(document->CurrentUnit(), nullptr);
    document->SetLanguageFeatures(LanguageFeatures::PhpLevel82); // the same level keeps them
    EXPECT_EQ(document->TokensBuffer(), tokens);
    EXPECT_NE(document->CurrentUnit(), nullptr);
    document->SetLanguageFeatures(LanguageFeatures::PhpLevel74);
    EXPECT_EQ(document->LanguageFeatures(), LanguageFeatures::PhpLevel74);
    // Changing the level does not parse again by itself; the unit stays null until the next
    // ParseDirty.
    EXPECT_EQ(document->CurrentUnit(), nullptr);
    EXPECT_NE(document->TokensBuffer(), tokens);
}

TEST(PhpTextDocumentTest, EditsCancelTheSnapshotTokenAndDisposeFreesTheTree) {
    auto document = Open(u"<?php\n$a = 1;\n");
    // The token belongs to the text as it is now. The edit requests a stop on it and a new one
    // takes its place, so work for the new text must fetch the token again.
    std::stop_token before = document->CurrentSnapshotToken();
    Edit(*document, 2, u"<?php\n$a = 2;\n");
    EXPECT_TRUE(before.stop_requested());
    std::stop_token after = document->CurrentSnapshotToken();
    EXPECT_FALSE(after.stop_requested());

    document->ParseDirty(u"test");
    auto unit = document->CurrentUnit();
    ASSERT_NE(unit->TextSnapshot(), nullptr);
    // `unit` is still held here, as a running request might hold it. Disposal takes its text away,
    // but the tree stays readable for whoever keeps the unit.
    document->Dispose();
    EXPECT_TRUE(document->IsDisposed());
    EXPECT_TRUE(after.stop_requested());
    EXPECT_EQ(unit->TextSnapshot(), nullptr);
    EXPECT_NE(unit->Ast(), nullptr);
    document->Dispose(); // a second disposal is harmless
}

TEST(PhpTextDocumentTest, OlderStampsAreIgnored) {
    auto document = Open(u"<?php\n");
    auto snapshot = document->Snapshot();
    // The stamp is taken from the monotonic clock at the update, so an
    // update is newer than the document's opening stamp...
    EXPECT_TRUE(document->Update(snapshot, document->LanguageFeatures()));
    // ...while a document stamped in the future does not take it.
    auto future = std::make_shared<PhpTextDocument>(
        nullptr, ClientUri(u"file:///w/c.php"), std::u16string(u"<?php\n"), LanguageFeatures::PhpLevel82,
        VersionStamp{VersionStamp::Clock::now() + std::chrono::hours(1), 1});
    // The snapshot and level handed in are the document's own in both calls, so only the stamps
    // can explain the different answers.
    EXPECT_FALSE(future->Update(future->Snapshot(), future->LanguageFeatures()));
}

TEST(PhpTextDocumentTest, PlainDocumentsProjectToThemselves) {
    auto document = Open(u"<?php\n$a = 1;\n");
    EXPECT_EQ(document->Projection(), nullptr);
    EXPECT_EQ(document->ProjectionMapping(), nullptr);
    // Without a projection the text the editor sees and the text the parser reads are one and the
    // same object, not equal copies.
    EXPECT_EQ(document->ContentSnap(), document->Snapshot());
    EXPECT_EQ(document->SourceSnapshot(), document->ContentSnapshot());
}

TEST(PhpTextDocumentTest, BladeSyntaxErrorsMapBackToTheTemplate) {
    // Characters are counted in the template line. In `  <p>{{ $a $b }}</p>` the second variable
    // starts at 11; in `  <p>{{ $a + }}</p>` the closing braces start at 13.
    struct Case {
        std::u16string text;
        Position start;
    } cases[] = {
        // The unexpected "$b" lies in the copied piece.
        {u"<div>\n  <p>{{ $a $b }}</p>\n</div>\n", Position(1, 11)},
        // The unexpected ")" is the stand-in of "}}": shown where the piece ends.
        {u"<div>\n  <p>{{ $a + }}</p>\n</div>\n", Position(1, 13)},
    };
    for (const Case& c : cases) {
        auto document = Open(c.text, u"file:///w/v/page.blade.php");
        ASSERT_NE(document->Projection(), nullptr);
        // The parser reads generated PHP while the editor holds the template, so an error position
        // is useless to the editor until it is mapped back.
        EXPECT_NE(document->ContentSnap(), document->Snapshot());
        document->ParseDirty(u"test");
        std::shared_ptr<const PhpTextDocument::ErrorList> errors;
        auto unit = document->LastContentUnit(&errors);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(errors, nullptr);
        ASSERT_FALSE(errors->empty());
        // The unit is passed along because it carries the mapping from the parsed PHP to the
        // template; the expected positions below are template positions.
        auto diagnostic = quorvale::languageserver::utils::ErrorUtils::ToDiagnostic(errors->front(), *unit, nullptr);
        EXPECT_EQ(diagnostic.Code, u"PHP2014");
        EXPECT_EQ(diagnostic.Range.Start, c.start);
    }
}

TEST(PhpTextDocumentTest, AFallbackUnitOfATemplateMapsThroughItsOwnProjection) {
    auto document = Open(u"<p>{{ $a }}</p>\n", u"file:///w/v/page.blade.php");
    Edit(*document, 2, u"<p>{{ $abc }}</p>\n");
    // The newest text breaks, and moves the echo.
    Edit(*document, 3, u"<div>\n<p>{{ $abc + }}</p>\n");
    // Version 3 does not parse, so the tree comes from version 2 while the document's own
    // projection already describes version 3.
    EXPECT_TRUE(document->ParseDirty(u"test"));
    auto unit = document->CurrentUnit();
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->Projection(), nullptr);
    EXPECT_EQ(unit->Projection()->ContentSnapshot(), unit->ContentSnapshot());
    EXPECT_EQ(unit->ContentSnapshot(), std::shared_ptr<const quorvale::php::syntax::ILineBreaks>(unit->TextSnapshot()));
    // If the unit used the document's projection, positions in its tree would be mapped to the
    // places of a different text.
    EXPECT_NE(unit->Projection(),
              std::shared_ptr<const quorvale::languageserver::projection::ITextProjection>(document->Projection()));
    // "$abc" of that text is at character 6 of line 0 of its template.
    auto piece = unit->ProjectionMapping()->front();
    // The piece begins with the space after the braces, at 5 in `<p>{{ $abc }}`. In the newest
    // text the same piece would begin at 11, behind the six characters of `<div>` and its line
    // end, so 5 proves that the older mapping is used.
    EXPECT_EQ(piece.ContentSpan.Start(), 5);
}

TEST(PhpTextDocumentTest, AFailingEditLeavesThePhpTextInStepWithTheEditor) {
    auto document = Open(u"<?php\n$a = 1;\n");
    std::vector<TextDocumentContentChangeEvent> changes{Change(1, 0, 0, u"$b = 2;\n"), Change(40, 0, 0, u"x")};
    EXPECT_ANY_THROW(document->ApplyChanges(2, changes));
    // The first change stays applied. Both snapshots must show it, or the PHP text would lag
    // behind what the editor side holds.
    EXPECT_EQ(document->ContentSnap(), document->Snapshot());
    auto dirty = document->DirtySnapshots();
    ASSERT_EQ(dirty.size(), 1u);
    // A batch that broke off gets the strongest class, so its text is not taken for a harmless
    // edit and skipped.
    EXPECT_EQ(dirty[0].Effect, TextChangeSideEffect::Destructive);
    EXPECT_TRUE(document->ParseDirty(u"test"));
    std::u16string text;
    ASSERT_TRUE(document->CurrentUnit()->TryGetSnapshot(text));
    EXPECT_EQ(text, u"<?php\n$b = 2;\n$a = 1;\n");
}

TEST(PhpTextDocumentTest, LazyParseWaitsForAPauseAfterTheLastEdit) {
    using namespace std::chrono_literals;
    auto now = DirtyDocumentsSet::Clock::time_point(1h);
    // The lambda captures `now` by reference, so each `now +=` below moves the set's clock without
    // any waiting.
    DirtyDocumentsSet set([&] { return now; });
    auto first = Open(u"<?php\n$a = 1;\n", u"file:///w/1.php");
    auto second = Open(u"<?php\n$b = 1;\n", u"file:///w/2.php");

    // Counted from this edit, the second document is added at 100 ms. The try at 300 ms is only
    // 200 ms after the last edit and is refused, while the one at 350 ms is 250 ms after it and
    // parses.
    set.Add(first);
    now += 100ms;
    set.Add(second);
    set.Add(second); // once only
    now += 200ms;    // 300 ms after the first edit, 200 ms after the last
    EXPECT_FALSE(set.TryParseLazily());
    EXPECT_EQ(first->CurrentUnit(), nullptr);
    now += 50ms;
    EXPECT_TRUE(set.TryParseLazily());
    EXPECT_NE(first->CurrentUnit(), nullptr); // oldest first
    EXPECT_EQ(second->CurrentUnit(), nullptr);
    // One document per turn, 250 ms apart.
    now += 10ms;
    // The pause since the last edit is long enough by now, so it is the 10 ms since the previous
    // parse that refuses this turn; at 250 ms the next document is taken.
    EXPECT_FALSE(set.TryParseLazily());
    now += 240ms;
    EXPECT_TRUE(set.TryParseLazily());
    EXPECT_NE(second->CurrentUnit(), nullptr);
    now += 1s;
    // The second document was added twice but parsed once; a duplicate entry would have made this
    // call return true.
    EXPECT_FALSE(set.TryParseLazily());
    EXPECT_TRUE(set.IsEmpty());
}

TEST(PhpTextDocumentTest, DirtySetRemovesOnlyItsDocuments) {
    DirtyDocumentsSet set;
    auto document = Open(u"<?php\n");
    quorvale::languageserver::protocol::TextDocumentItem item;
    item.Uri = u"file:///w/plain.txt";
    quorvale::languageserver::textdocument::TextDocument plain(item);
    // A document that was never added and a null pointer both give false and leave the set as it
    // was, so callers may ask without knowing the kind of document.
    EXPECT_FALSE(set.TryRemove(&plain));
    EXPECT_FALSE(set.TryRemove(nullptr));
    set.Add(document);
    EXPECT_TRUE(set.TryRemove(document.get()));
    // The first removal took the document out, so a second one finds nothing and says so.
    EXPECT_FALSE(set.TryRemove(document.get()));
}

} // namespace
