/*
 * Lexes short and long PHP texts through TokensBuffer and checks the tokens that come back from
 * indexing, lookups, line reads and edits. The small tests pin exact spans, lines and categories.
 * The larger ones change a text, pass the new snapshot to Invalidate with the position of the
 * edit, and compare the tokens with those of a second buffer built directly on the edited text.
 * That position must not lie after the first changed character, because the buffer keeps tokens in
 * front of it. The random tests use fixed seeds, so a failing edit number can be reproduced.
 */
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/lexer/SourceToken.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

using namespace quorvale::php::codesense::parser;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::php::syntax::Span;
using quorvale::php::syntax::TokenCategory;
using quorvale::php::syntax::Tokens;
using quorvale::text::snapshot::ITextSnap;
using quorvale::text::snapshot::ReadOnlyTextSnap;
using quorvale::text::snapshot::TextSnap;

namespace {

// Edited texts pass a new version, while a text lexed from scratch for comparison keeps the
// default 0.
std::shared_ptr<ITextSnap> Snap(std::u16string text, int32_t version = 0) {
    return std::make_shared<TextSnap>(nullptr, std::move(text), version);
}

// One level for the edited buffer and its fresh counterpart, so that a difference between them can
// come only from the edits.
constexpr LanguageFeatures Level = LanguageFeatures::PhpLevel85;

} // namespace

TEST(TokensBufferTest, OpenTagSplitsOffItsWhiteSpace) {
    TokensBuffer buffer(Snap(u"<?php\n$a;"), Level);
    EXPECT_EQ(buffer[0], (TokenInfo{Tokens::T_OPEN_TAG, Span(0, 5), 0, TokenCategory::ScriptTags}));
    EXPECT_EQ(buffer[1], (TokenInfo{Tokens::T_WHITESPACE, Span(5, 1), 0, TokenCategory::WhiteSpace}));
    EXPECT_EQ(buffer[2].Token, Tokens::T_VARIABLE);
    EXPECT_EQ(buffer[2].Line, 1);

    // The whole "\r\n" goes with the white space, not just its last character.
    TokensBuffer crlf(Snap(u"<?php\r\n$a;"), Level);
    EXPECT_EQ(crlf[0].Span, Span(0, 5));
    EXPECT_EQ(crlf[1], (TokenInfo{Tokens::T_WHITESPACE, Span(5, 2), 0, TokenCategory::WhiteSpace}));

    // With nothing behind the tag there must be no empty white space token, hence exactly one
    // token.
    TokensBuffer atEnd(Snap(u"<?php"), Level);
    auto all = atEnd.AllTokens();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (TokenInfo{Tokens::T_OPEN_TAG, Span(0, 5), 0, TokenCategory::ScriptTags}));
}

TEST(TokensBufferTest, MultiLineTokensAreOnePerLineAndCategoriesAreRefined) {
    TokensBuffer buffer(Snap(u"<?php /* a\nb\nc */ # x\n// y\nTRUE; Null; \\list; $this; $This;"), Level);
    std::vector<TokenInfo> comments;
    std::vector<std::pair<Tokens, TokenCategory>> rest;
    for (const auto& t : buffer.AllTokens()) {
        if (t.Category == TokenCategory::Comment || t.Category == TokenCategory::LineComment)
            comments.push_back(t);
        else if (t.Category != TokenCategory::WhiteSpace && t.Token != Tokens::T_SEMI && t.Line == 4)
            rest.emplace_back(t.Token, t.Category);
    }
    ASSERT_EQ(comments.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(comments[i].Category, TokenCategory::Comment);
        EXPECT_EQ(comments[i].Line, i);
    }
    EXPECT_EQ(comments[3].Category, TokenCategory::LineComment);
    EXPECT_EQ(comments[4].Category, TokenCategory::LineComment);
    // TRUE and Null are keywords in whatever case they are written, but "list" after a backslash
    // is a plain identifier. Variables are case-sensitive, so "$this" is a keyword and "$This" an
    // ordinary variable.
    std::vector<std::pair<Tokens, TokenCategory>> expected = {
        {Tokens::T_STRING, TokenCategory::Keyword},   {Tokens::T_STRING, TokenCategory::Keyword},
        {Tokens::T_NS_SEPARATOR, buffer[0].Category}, {Tokens::T_STRING, TokenCategory::Identifier},
        {Tokens::T_VARIABLE, TokenCategory::Keyword}, {Tokens::T_VARIABLE, TokenCategory::Variable},
    };
    // This overwrites the placeholder in the third entry, so only the separator's token kind is
    // checked. The size test avoids reading past a short result, which then fails in the
    // comparison below.
    expected[2].second = rest.size() > 2 ? rest[2].second : TokenCategory::Unknown; // the separator's own category
    EXPECT_EQ(rest, expected);
}

// A string that goes on past its line opens with its own quote token, with
// or without the binary prefix, so the formatter finds the prefix again.
TEST(TokensBufferTest, AStringOverSeveralLinesOpensWithItsQuote) {
    struct Row {
        std::u16string code;
        std::u16string open;
    };
    // The rows cover a string with and without interpolation, both cases of the prefix, and "\n",
    // "\r\n" and a lone "\r" as the line break that splits the string.
    for (const Row& row : {Row{u"<?php \"a\nb$N\";", u"\""}, Row{u"<?php b\"a\nb$N\";", u"b\""},
                           Row{u"<?php B\"a\r\nb\";", u"B\""}, Row{u"<?php b\"a\rb\";", u"b\""}}) {
        TokensBuffer buffer(Snap(row.code), Level);
        auto all = buffer.AllTokens();
        // Index 0 is the tag, 1 the space, 2 the opening quote and 3 the first text part, so four
        // tokens must exist before the reads below.
        ASSERT_GE(all.size(), 4u);
        EXPECT_EQ(all[2].Token, Tokens::T_DOUBLE_QUOTES);
        // The prefix belongs to the quote token: for b"a the token's text is the two characters
        // b", and the string part then starts at "a".
        EXPECT_EQ(row.code.substr(all[2].Span.Start(), all[2].Span.Length()), row.open);
        EXPECT_EQ(all[3].Token, Tokens::T_ENCAPSED_AND_WHITESPACE);
        EXPECT_EQ(row.code.substr(all[3].Span.Start(), 1), u"a");
    }
}

// Offsets in this text: tag 0 to 4, space 5, "$a" 6 to 7, space 8, "=" 9, space 10, "1" 11, ";"
// 12.
TEST(TokensBufferTest, IndexerAndLookups) {
    std::u16string text = u"<?php $a = 1;";
    TokensBuffer buffer(Snap(text), Level);
    auto all = buffer.AllTokens();
    int32_t count = static_cast<int32_t>(all.size());
    // An index outside the tokens does not throw but gives an END token with an invalid span. Past
    // the end it carries the restart line, before the start it carries line -1.
    EXPECT_EQ(buffer[count], (TokenInfo{Tokens::END, Span::Invalid(), buffer.RestartLine(), TokenCategory::Unknown}));
    EXPECT_EQ(buffer[-1], (TokenInfo{Tokens::END, Span::Invalid(), -1, TokenCategory::Unknown}));
    // "$a" at 6, white space at 8: at the white space's first character the variable is found.
    EXPECT_EQ(buffer.FindNonWhiteTokenAt(8), buffer.FindTokenIndex(6));
    EXPECT_EQ(buffer.FindNonWhiteTokenAt(6), buffer.FindTokenIndex(6));
    EXPECT_EQ(buffer[buffer.FindTokenIndex(6)].Token, Tokens::T_VARIABLE);

    // The span covers offsets 7 to 10. Tokens touched only in part are returned whole, so the run
    // is "$a", space, "=", space, and the "1" at 11 stays out.
    auto run = buffer.GetTokens(Span(7, 4)); // from inside "$a" to inside the white space after "="
    ASSERT_EQ(run.size(), 4u);
    EXPECT_EQ(run.front().Token, Tokens::T_VARIABLE);
    EXPECT_EQ(run.back().Token, Tokens::T_WHITESPACE);

    // The search takes a range and a kind: offsets 6 to 11 contain one "=", at 9, and no echo, so
    // the second search returns null.
    auto eq = buffer.GetTokenAt(Span(6, 6), Tokens::T_EQ, nullptr);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->Span(), Span(9, 1));
    EXPECT_EQ(buffer.GetTokenText(eq.get(), u"?"), u"=");
    EXPECT_EQ(buffer.GetTokenAt(Span(6, 6), Tokens::T_ECHO, nullptr), nullptr);
    // The span runs to 60 in a text of 13 characters, so the text cannot be cut out and the
    // caller's fallback comes back instead.
    quorvale::php::syntax::SourceToken beyond(Tokens::T_STRING, Span(10, 50));
    EXPECT_EQ(buffer.GetTokenText(&beyond, u"?"), u"?");

    auto objects = TokenInfoExtensions::AsSourceTokens(all);
    ASSERT_EQ(objects.size(), all.size());
    EXPECT_EQ(objects[1]->Line(), 0);
    EXPECT_EQ(objects[1]->Category(), TokenCategory::WhiteSpace);
}

// Both the constructor and Invalidate reject a null snapshot with an exception.
TEST(TokensBufferTest, ReadOnlySnapshotsAndNullArguments) {
    TokensBuffer buffer(std::make_shared<ReadOnlyTextSnap>(u"<?php echo 1;"), Level);
    EXPECT_EQ(buffer[2].Token, Tokens::T_ECHO);
    EXPECT_THROW(TokensBuffer(nullptr, Level), quorvale::ArgumentNullException);
    EXPECT_THROW(buffer.Invalidate(0, nullptr), quorvale::ArgumentNullException);
}

TEST(TokensBufferTest, InvalidateRestartsAtTheChangedLine) {
    std::u16string text = u"<?php\n";
    for (int i = 0; i < 20; ++i)
        text += u"$v" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u" = 1;\n";
    TokensBuffer buffer(Snap(text), Level);
    // The listener counts change events. It is set back to zero after the first full lexing, so
    // that only events from Invalidate are counted.
    int events = 0;
    buffer.AddTokensCacheChanged([&](const TokensCacheChangeEventArgs&) { ++events; });
    auto before = std::vector<TokenInfo>(buffer.AllTokens().begin(), buffer.AllTokens().end());
    events = 0;

    int32_t lineStart = 6 + 9 * 9; // line 10
    int32_t containing = buffer.FindTokenIndex(lineStart + 3);
    std::u16string edited = text;
    edited.insert(static_cast<size_t>(lineStart + 4), u"2");
    buffer.Invalidate(lineStart + 4, Snap(edited, 1));
    EXPECT_EQ(events, 1);
    EXPECT_LE(buffer.RestartLine(), 10);
    EXPECT_GE(buffer.RestartLine(), 9);
    EXPECT_EQ(buffer.Count(), containing); // the token holding the preceding character goes too
    // Read before AllTokens, which lexes the remainder and raises the count again.
    int32_t kept = buffer.Count();
    auto after = buffer.AllTokens();
    TokensBuffer fresh(Snap(edited), Level);
    auto expected = fresh.AllTokens();
    EXPECT_TRUE(std::equal(after.begin(), after.end(), expected.begin(), expected.end()));
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + kept, after.begin()));

    // An edit past the lexed region changes nothing.
    TokensBuffer lazy(Snap(text), Level);
    // Indexing lexes just as far as needed, which leaves the end of the text unread for the edit
    // below.
    lazy[3];
    int lazyEvents = 0;
    lazy.AddTokensCacheChanged([&](const TokensCacheChangeEventArgs&) { ++lazyEvents; });
    int32_t lazyCount = lazy.Count();
    lazy.Invalidate(static_cast<int32_t>(text.size()) - 2, Snap(text + u"x", 1));
    EXPECT_EQ(lazyEvents, 0);
    EXPECT_EQ(lazy.Count(), lazyCount);
    // An edit at 0 drops everything.
    lazy.Invalidate(0, Snap(text, 2));
    EXPECT_EQ(lazy.Count(), 0);
    EXPECT_EQ(lazy.RestartLine(), 0);
    EXPECT_EQ(lazyEvents, 1);
}

// Unbalanced quotes, braces, comment marks and heredoc labels are inserted and removed at random,
// so that an edit often changes how everything behind it lexes.
TEST(TokensBufferTest, ManyRandomEditsEqualAFreshBuffer) {
    std::u16string text = u"<?php\n/** doc\n * more */\nfunction f(&$x) {\n    $s = \"a $x {$y['k']} b\n c\";\n"
                          u"    echo <<<EOT\n    body $z\n      more\n    EOT;\n    // line ?>\n<?= 'q' ?>\n"
                          u"<?php\n    $n = 0x1F + 1.5e3; `ls $d`;\n}\n";
    const std::u16string pieces[] = {u"\n",   u"\"", u"'",      u"$",  u"{", u"}", u"/*",   u"*/", u"//", u"<<<EOT\n",
                                     u"EOT;", u"?>", u"<?php ", u"\\", u" ", u"x", u"\r\n", u"#",  u"`"};
    std::mt19937 random(12345);
    TokensBuffer buffer(Snap(text), Level);
    for (int edit = 0; edit < 10000; ++edit) {
        size_t position = random() % (text.size() + 1);
        // About one edit in three erases 1 to 8 characters. The position may equal the text's
        // length, where nothing can be erased and the modulus would be zero, so such an edit
        // inserts instead.
        if (random() % 3 == 0 && position < text.size()) {
            text.erase(position, 1 + random() % std::min<size_t>(8, text.size() - position));
        } else {
            text.insert(position, pieces[random() % std::size(pieces)]);
        }
        // The cut cannot lie before the edit: the text had at most 4000 characters before it, so
        // position is at most 4000 and still marks the first change for Invalidate.
        if (text.size() > 4000)
            text.erase(4000);
        buffer.Invalidate(static_cast<int32_t>(position), Snap(text, edit + 1));
        const int32_t lines = static_cast<int32_t>(std::count(text.begin(), text.end(), u'\n')) + 1;
        // Reads a little, or in two cases out of five nothing, so that the next Invalidate meets a
        // buffer lexed to a different depth each time.
        switch (random() % 5) {
        case 0:
            buffer[static_cast<int32_t>(random() % 200)];
            break;
        case 1:
            buffer.GetTokens(Span(static_cast<int32_t>(random() % (text.size() + 1)), 0));
            break;
        case 2:
            buffer.TokensOfLine(static_cast<int32_t>(random() % lines));
            break;
        default:
            break;
        }
        // A full lex after each edit would be slow, so the comparison runs after every thousandth
        // one. An error in between still shows if the buffer carries it along.
        if (edit % 1000 == 999 || edit == 9999) {
            TokensBuffer fresh(Snap(text), Level);
            auto expected = fresh.AllTokens();
            // Lines read from the line states, before and after the buffer holds them.
            const int32_t line = static_cast<int32_t>(random() % lines);
            // This must come before AllTokens, while the buffer may still lack the line's tokens.
            // First is the line's index in the whole token list, which is why it can be added to
            // the start of the fresh result.
            auto read = buffer.TokensOfLine(line);
            ASSERT_TRUE(std::equal(read.Tokens.begin(), read.Tokens.end(), expected.begin() + read.First))
                << "after edit " << edit;
            ASSERT_TRUE(read.Tokens.empty() || read.Tokens.back().Line == line);
            auto actual = buffer.AllTokens();
            ASSERT_TRUE(std::equal(actual.begin(), actual.end(), expected.begin(), expected.end()))
                << "after edit " << edit;
        }
    }
}

// Snapshots made by edits hold their text in pieces, and lines (and tokens)
// cross the pieces' borders: the buffer reads them as a fresh text would.
TEST(TokensBufferTest, EditedSnapshotsInPiecesLexAsTheirWholeText) {
    std::u16string text = u"<?php\n";
    // Name and string lengths vary with the line number, so lines start at shifting offsets and a
    // piece border can fall inside any kind of token. The emoji takes two UTF-16 units, and every
    // seventh line, beginning with the first, ends in "\r\n".
    for (int line = 0; text.size() < 5 * 4096; ++line)
        text += u"$v" + std::u16string(static_cast<size_t>(line % 50), u'x') + u" = \"s " +
                std::u16string(static_cast<size_t>(line % 300), u'y') + u"\"; // \U0001F600 c" +
                (line % 7 ? u"\n" : u"\r\n");
    const std::u16string inserts[] = {u"\"", u"\n", u"\r\n", u"/*", u"*/", u"$", u"x", u"\U0001F600", u"'"};
    std::mt19937 random(4242);
    auto snap = std::dynamic_pointer_cast<TextSnap>(Snap(text));
    TokensBuffer buffer(snap, Level);
    // Lexes everything up front, so the first edit has to drop tokens rather than find an empty
    // buffer.
    buffer.AllTokens();
    for (int edit = 0; edit < 300; ++edit) {
        const auto position = static_cast<int32_t>(random() % (text.size() + 1));
        // One edit in four also replaces up to 5 characters, clamped to what is left behind the
        // position; at the end of the text that is 0.
        const int32_t removed =
            random() % 4 == 0 ? std::min<int32_t>(5, static_cast<int32_t>(text.size()) - position) : 0;
        const std::u16string& inserted = inserts[random() % std::size(inserts)];
        // The plain string gets the same replacement as the snapshot and is what the fresh buffer
        // lexes; if the two drifted apart, the comparison would mean nothing.
        text.replace(static_cast<size_t>(position), static_cast<size_t>(removed), inserted);
        const quorvale::text::snapshot::TextSnapChange change(Span(position, removed), inserted);
        snap = std::dynamic_pointer_cast<TextSnap>(snap->CreateNext(std::span(&change, 1), -1));
        // Makes sure the snapshot really is in pieces; a contiguous one would pass without testing
        // any border.
        ASSERT_EQ(snap->Chars().Contiguous(), nullptr);
        buffer.Invalidate(position, snap);
        // The tokens are read again after 30 edits, so the buffer also has to cope with a run of
        // invalidations with no lexing in between.
        if (edit % 30 == 29) {
            TokensBuffer fresh(Snap(text), Level);
            auto expected = fresh.AllTokens();
            auto actual = buffer.AllTokens();
            ASSERT_TRUE(std::equal(actual.begin(), actual.end(), expected.begin(), expected.end()))
                << "after edit " << edit;
            // Equal spans do not prove that text is read correctly across a border, so each
            // token's text is compared as well.
            for (const TokenInfo& token : actual) {
                quorvale::php::syntax::SourceToken source(token.Token, token.Span, token.Line, 0);
                ASSERT_EQ(buffer.GetTokenText(&source, u"?"), text.substr(static_cast<size_t>(token.Span.Start()),
                                                                          static_cast<size_t>(token.Span.Length())));
            }
        }
    }
}

TEST(TokensBufferTest, NamesEndingLinesThatCrossPiecesAreReadBeforeTheNextLine) {
    // Each line is longer than a piece of the text, so each one is copied out
    // of two pieces into a growing copy, and ends with a name the lexer reads
    // only when it is given the next line (the address sanitiser sees a
    // reused copy).
    std::u16string text = u"<?php\n";
    // The names grow from 4,506 to 11,506 characters, so a copy made for one line is too small for
    // the next.
    for (int line = 0; line < 8; ++line)
        text += u"const_" + std::u16string(static_cast<size_t>(4500 + 1000 * line), u'n') + u"\n";
    auto snap = std::dynamic_pointer_cast<TextSnap>(Snap(text));
    ASSERT_GT(snap->Chars().PieceCount(), 8);
    TokensBuffer buffer(snap, Level);
    TokensBuffer fresh(std::make_shared<ReadOnlyTextSnap>(text), Level);
    auto expected = fresh.AllTokens();
    auto actual = buffer.AllTokens();
    ASSERT_TRUE(std::equal(actual.begin(), actual.end(), expected.begin(), expected.end()));
}

// The test compares growth rather than absolute time, since machines differ in speed.
TEST(TokensBufferTest, DeepNestingCostsConstantStatePerLine) {
    // 100,000 nested braces, one per line: each line's saved state shares the
    // stack with the previous one instead of copying it.
    auto seconds = [](size_t depth) {
        std::u16string text = u"<?php\n";
        for (size_t i = 0; i < depth; ++i)
            text += u"{\n";
        for (size_t i = 0; i < depth; ++i)
            text += u"}\n";
        // Building the text is left out of the time. The inner block ends the buffer's life before
        // the clock is read again, so releasing the saved states is measured too.
        auto start = std::chrono::steady_clock::now();
        {
            TokensBuffer buffer(Snap(text), Level);
            auto all = buffer.AllTokens();
            // The tag and its line break make 2 tokens, and each of the 2 * depth braces brings
            // itself and a line break: 40,002 tokens for a depth of 10,000.
            EXPECT_EQ(all.size(), 2 + 4 * depth);
            EXPECT_EQ(all.back().Token, Tokens::T_WHITESPACE);
            EXPECT_EQ(all[all.size() - 2].Token, Tokens::T_RBRACE);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double small = seconds(10000);
    double large = seconds(100000);
    // Ten times the depth should take about ten times as long, whereas copying the stack for each
    // line would take about a hundred times. The factor 20 lies between the two, and the half
    // second absorbs noise when the small run is very short.
    EXPECT_LT(large, 20 * small + 0.5);
}

// A caret deep in a large text: its lines are read from the line states, and
// after an edit there they lex as a fresh lex of the whole text does, down to
// the last line, whatever the edit opened or closed.
TEST(TokensBufferTest, LinesReadAroundADeepEditEqualAFreshLex) {
    struct Row {
        const char* name;
        std::u16string construct;
        // Where the edit goes: into the construct at this offset, or after it (-1).
        int32_t at;
        std::u16string inserted;
        int32_t removed = 0;
    };
    const std::u16string heredoc = u"$h = <<<EOT\n  body $x {$y[1]}\n  more\n  EOT;\n";
    const std::u16string nowdoc = u"$n = <<<'EOT'\n  raw $x\n  EOT;\n";
    const std::u16string comment = u"/* one\n two\n */\n";
    const std::u16string doc = u"/**\n * @var int\n */\n$d = 1;\n";
    const std::u16string quoted = u"$s = \"first $v\n second {$w}\n third\";\n";
    const std::u16string html = u"?>\n<p>html</p>\n<?= $e ?>\n<?php\n";
    // Lines that end in the same lexical state as the line before, but under
    // another heredoc label or a deeper state stack.
    const std::u16string twoHeredocs = u"$t = <<<A\n  a\n  A . <<<B\n  b $x\n  B;\n";
    const std::u16string interpolation = u"$i = \"x {$a[\n  1]} y\n  z\";\n";
    // Offsets count from the start of the construct. In the heredoc, 40 lies between "E" and "O"
    // of the closing label, which becomes "EXOT", so the body runs on through the filler. In the
    // comment, removing 2 characters at 12 takes " *" and leaves a lone "/", so the comment stays
    // open. Changing a construct's text means working out its offsets again.
    const Row rows[] = {
        {"heredoc body", heredoc, 14, u"x"},
        {"heredoc label broken", heredoc, 40, u"X"},
        {"heredoc after", heredoc, -1, u"$z = 1;"},
        {"nowdoc body", nowdoc, 20, u"$"},
        {"nowdoc closed early", nowdoc, 16, u"\n  EOT;\n"},
        {"nowdoc after", nowdoc, -1, u"'"},
        {"comment inside", comment, 5, u"*/"},
        {"comment end removed", comment, 12, u"", 2},
        {"comment after", comment, -1, u"/*"},
        {"doc comment inside", doc, 8, u"x"},
        {"doc comment after", doc, -1, u"}"},
        {"string inside", quoted, 10, u"\""},
        {"string brace", quoted, 22, u"{"},
        {"string after", quoted, -1, u"\""},
        {"inline html inside", html, 6, u"<?php "},
        {"inline html tag", html, 0, u"", 2},
        {"inline html after", html, -1, u"?>"},
        {"second heredoc body", twoHeredocs, 27, u"x"},
        {"interpolation over lines", interpolation, 15, u"2"},
    };
    std::u16string filler;
    for (int i = 0; i < 3000; ++i)
        filler += u"$a" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" = [1, 'b' => \"c\"];\n";
    for (const Row& row : rows) {
        const std::u16string text = u"<?php\n" + filler + row.construct + filler;
        const auto start = static_cast<int32_t>(6 + filler.size());
        const int32_t position = row.at < 0 ? start + static_cast<int32_t>(row.construct.size()) : start + row.at;
        auto snap = std::dynamic_pointer_cast<TextSnap>(Snap(text));
        TokensBuffer buffer(snap, Level);
        const int32_t lastLine = snap->Count();
        // The states of every line, and not one token held.
        buffer.TokensOfLine(lastLine);
        // Reading a line works from the saved states and must not fill the token list.
        EXPECT_EQ(buffer.Count(), 0) << row.name;

        std::u16string edited = text;
        edited.replace(static_cast<size_t>(position), static_cast<size_t>(row.removed), row.inserted);
        const quorvale::text::snapshot::TextSnapChange change(Span(position, row.removed), row.inserted);
        buffer.Invalidate(position, snap->CreateNext(std::span(&change, 1), -1));
        TokensBuffer fresh(Snap(edited), Level);
        auto expected = fresh.AllTokens();
        int32_t caret = 0;
        // The line is looked up in the new snapshot, since the edit itself may have added or
        // removed line breaks.
        buffer.Snapshot()->TryGetLineAtPosition(position, caret);
        std::vector<int32_t> lines;
        // Starts two lines before the edit, where nothing may change, and goes on past the end of
        // the construct; the lines added below check that the effect also reaches far down.
        for (int32_t line = caret - 2; line <= caret + 8; ++line)
            lines.push_back(line);
        lines.push_back(caret + 3000);
        lines.push_back(buffer.Snapshot()->Count());
        for (int32_t line : lines) {
            auto read = buffer.TokensOfLine(line);
            // The expected range runs from the first token on this line or later to the first
            // token on a later line. For a line without tokens both ends meet, and First must
            // still give that index.
            auto first =
                std::find_if(expected.begin(), expected.end(), [&](const TokenInfo& t) { return t.Line >= line; });
            auto last = std::find_if(first, expected.end(), [&](const TokenInfo& t) { return t.Line > line; });
            EXPECT_EQ(read.First, first - expected.begin()) << row.name << ", line " << line;
            EXPECT_TRUE(std::equal(read.Tokens.begin(), read.Tokens.end(), first, last))
                << row.name << ", line " << line;
        }
        // Still zero after all these reads, which shows that the lines came from the states and
        // not from a token list filled on the way.
        EXPECT_EQ(buffer.Count(), 0) << row.name;
        // The buffer then holds tokens as a fresh one does.
        auto all = buffer.AllTokens();
        EXPECT_TRUE(std::equal(all.begin(), all.end(), expected.begin(), expected.end())) << row.name;
    }
}
