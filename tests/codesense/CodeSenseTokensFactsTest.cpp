// Calls, argument indexes and argument places found by walking back from the
// caret, the named-argument test and the opening-tag test.
#include "codesense/parser/CodeSenseTokensFacts.h"
#include "CaretFixture.h"
#include "syntax/ast/Literals.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvale::php::codesense::parser {
namespace {

using Facts = CodeSenseTokensFacts;
using testing::Caret;

// Checks the backward token walks that find the call around a caret, the argument the caret is in,
// a possible named argument and the distance from the opening tag. Most tests run a table of
// snippets through a fresh Caret, hand its buffer and arena to the function under test and compare
// the filled-in result. Several limits are pinned by inputs on both sides of them, so a changed
// limit shows up as a failed row.
std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

std::string NameAt(Caret& caret, int32_t index) {
    // A negative index is how the search reports that it found no call, so it must not reach the
    // buffer.
    if (index < 0)
        return "<none>";
    return Utf8(caret.TextOf(caret.Buffer()[index].Span));
}

// Place tells where in the argument the caret is. The rows give 0 directly in the argument list, 1
// at an array item, 2 after "=>" and -1 inside another expression or a plain parenthesis.
TEST(CodeSenseTokensFactsTest, SignatureStartArgumentIndexAndPlace) {
    struct Row {
        const char16_t* snippet;
        const char* call;
        int32_t argument;
        int32_t place;
    };
    // Commas count only at the level of the call: in "foo($a, [1, 2" the one after $a makes the
    // index 1, and the one inside the bracket adds nothing. A call already closed, as in
    // "foo(bar(1), ", is stepped over, so the result is foo and not bar.
    for (Row row : {
             Row{u"<?php foo($a, [1, 2$0", "foo", 1, 1},
             Row{u"<?php foo(['k' => $0", "foo", 0, 2},
             Row{u"<?php foo(['k' => 1, $0", "foo", 0, 1},
             Row{u"<?php foo($0", "foo", 0, 0},
             Row{u"<?php foo(1, 2, $0", "foo", 2, 0},
             Row{u"<?php foo(bar($0", "bar", 0, 0},
             Row{u"<?php foo(bar(1), $0", "foo", 1, 0},
             Row{u"<?php foo(($0", "foo", 0, -1},
             Row{u"<?php $o->m($x + $0", "m", 0, -1},
             Row{u"<?php $f(1, $0", "$f", 1, 0},
             Row{u"<?php foo([[1, 2], $0", "foo", 0, 1},
         }) {
        Caret caret(row.snippet);
        Facts::ArgumentPlace place;
        const int32_t start = Facts::FindSignatureStart(caret.Buffer(), caret.Index(), caret.Arena(), place);
        EXPECT_EQ(NameAt(caret, start), row.call) << Utf8(row.snippet);
        EXPECT_EQ(place.ArgumentIndex, row.argument) << Utf8(row.snippet);
        EXPECT_EQ(place.Place, row.place) << Utf8(row.snippet);
    }
    // No call around the caret.
    for (const char16_t* snippet : {u"<?php foo(1); $0", u"<?php if ($a) { $0", u"<?php $x = 1$0"}) {
        Caret caret(snippet);
        Facts::ArgumentPlace place;
        EXPECT_EQ(Facts::FindSignatureStart(caret.Buffer(), caret.Index(), caret.Arena(), place), -1) << Utf8(snippet);
    }
}

TEST(CodeSenseTokensFactsTest, ArgumentSearchWalksAtMost256TokensBack) {
    auto call = [](int commas) {
        std::u16string code = u"<?php foo(";
        for (int i = 0; i < commas; ++i)
            code += u"1,";
        return code + u"$0";
    };
    // Each "1," is two tokens; "(" must lie within 256 tokens before the caret token.
    Caret near(call(127));
    Facts::ArgumentPlace place;
    // With 127 pairs "(" lies 254 tokens before the last comma, which is the caret token.
    EXPECT_TRUE(Facts::FindArgumentPlace(near.Buffer(), near.Index(), near.Arena(), place));
    EXPECT_EQ(place.ArgumentIndex, 127);
    // With 129 pairs "(" lies 258 tokens back, just out of reach.
    Caret far(call(129));
    EXPECT_FALSE(Facts::FindArgumentPlace(far.Buffer(), far.Index(), far.Arena(), place));
}

TEST(CodeSenseTokensFactsTest, FirstArgumentLiteral) {
    struct Row {
        const char16_t* snippet;
        const char* literal;
    };
    // A caret inside the literal still yields its whole text without quotes. Double quotes or a
    // concatenation yield no literal, because the argument must be one single-quoted string on its
    // own.
    for (Row row : {
             Row{u"<?php foo('na$0me', 1)", "name"},
             Row{u"<?php foo( /* c */ 'name' $0)", "name"},
             Row{u"<?php foo(\"na$0me\")", "<none>"},
             Row{u"<?php foo('a' . 'b'$0)", "<none>"},
             // Only while the caret is in the first argument.
             Row{u"<?php foo('name', $0", "<none>"},
         }) {
        Caret caret(row.snippet);
        Facts::ArgumentPlace place;
        Facts::FindArgumentPlace(caret.Buffer(), caret.Index(), caret.Arena(), place);
        auto* literal = dynamic_cast<syntax::ast::StringLiteral*>(place.FirstArgument);
        EXPECT_EQ(literal ? Utf8(literal->ToString()) : "<none>", row.literal) << Utf8(row.snippet);
    }
    // The literal and the token after it must both lie within 16 tokens.
    auto guessed = [](int blanks) {
        std::u16string code = u"<?php foo(";
        // Comments and spaces alternate because adjacent spaces would lex as one whitespace token;
        // this way `blanks` is also the number of tokens.
        for (int i = 0; i < blanks; ++i)
            code += i % 2 ? u" " : u"/**/";
        Caret caret(code + u"'x', 1)");
        caret.Buffer().AllTokens();
        // "<?php foo(" is 10 code units long, so offset 9 is the parenthesis and the guess starts
        // at the token after it.
        const int32_t open = caret.Buffer().FindTokenIndex(9);
        return Facts::GuessExpression(caret.Buffer(), open + 1, caret.Arena()) != nullptr;
    };
    EXPECT_TRUE(guessed(14)) << "literal 15th, comma 16th";
    EXPECT_FALSE(guessed(15)) << "comma 17th";
}

TEST(CodeSenseTokensFactsTest, NamedArguments) {
    struct Row {
        const char16_t* snippet;
        bool colon;
        bool result;
        const char* name;
        int32_t argument;
    };
    // `colon` asks for a ":" after the name. Without it an unfinished "na" is enough, and so is an
    // empty name right after "("; with it "na 1" and the empty name are refused. A name that is an
    // operand, or in parentheses that belong to no call, is refused as well.
    for (Row row : {
             Row{u"<?php foo(na$0", false, true, "na", 0},
             Row{u"<?php foo(1, na$0)", false, true, "na", 1},
             Row{u"<?php foo(na$0: 1)", true, true, "na", 0},
             Row{u"<?php foo(na$0 1)", true, false, "", 0},
             Row{u"<?php foo($0", false, true, "", 0},
             Row{u"<?php foo($0", true, false, "", 0},
             Row{u"<?php foo($a + na$0", false, false, "", 0},
             Row{u"<?php (na$0", false, false, "", 0},
         }) {
        Caret caret(row.snippet);
        Facts::NamedArgument named;
        EXPECT_EQ(Facts::MaybeNamedArgument(caret.Buffer(), caret.Offset(), row.colon, caret.Arena(), named),
                  row.result)
            << Utf8(row.snippet);
        // The output fields are compared only on success, so the name and argument in the refused
        // rows are mere fillers.
        if (!row.result)
            continue;
        EXPECT_EQ(Utf8(named.Name), row.name) << Utf8(row.snippet);
        EXPECT_EQ(named.ArgumentIndex, row.argument) << Utf8(row.snippet);
        EXPECT_EQ(NameAt(caret, named.SignatureIndex), "foo") << Utf8(row.snippet);
    }
}

TEST(CodeSenseTokensFactsTest, AfterFirstOpeningTag) {
    // One long comment grows the text without adding tokens, so these two cases differ in offset
    // alone: 127 is accepted and 128 is not.
    auto padded = [](int length) {
        // "<?php " followed by a comment that brings the text to `length` code units.
        std::u16string code = u"<?php /*";
        while (static_cast<int>(code.size()) < length - 2)
            code += u"x";
        return code + u"*/";
    };
    {
        Caret caret(padded(127));
        EXPECT_TRUE(Facts::IsAfterFirstOpeningTag(caret.Buffer(), 127));
    }
    {
        Caret caret(padded(128));
        EXPECT_FALSE(Facts::IsAfterFirstOpeningTag(caret.Buffer(), 128));
    }
    // Seven lines of HTML put the tag at index 7; eight at index 8.
    auto html = [](int lines) {
        std::u16string code;
        for (int i = 0; i < lines; ++i)
            code += u"<b>\n";
        return code + u"<?php Na";
    };
    // The text stays short here, 36 or 40 code units, so the token index of the tag decides and
    // not the offset limit.
    for (auto [lines, expected] : {std::pair{7, true}, std::pair{8, false}}) {
        Caret caret(html(lines));
        caret.Buffer().AllTokens();
        // Each HTML line is 4 code units, so with 7 lines the tag starts at offset 28.
        const int32_t tag = caret.Buffer().FindTokenIndex(lines * 4);
        ASSERT_EQ(caret.Buffer()[tag].Token, syntax::Tokens::T_OPEN_TAG);
        // The cases rest on the lexer giving each HTML line its own token, so that is asserted
        // first.
        ASSERT_EQ(tag, lines);
        EXPECT_EQ(Facts::IsAfterFirstOpeningTag(caret.Buffer(), static_cast<int32_t>(caret.Code().size())), expected)
            << lines << " lines";
    }
    // A statement or a second name between the tag and the caret is enough to refuse, even close
    // to the tag.
    for (const char16_t* snippet : {u"<?php echo $a; N", u"<?php A B"}) {
        Caret caret(snippet);
        EXPECT_FALSE(Facts::IsAfterFirstOpeningTag(caret.Buffer(), static_cast<int32_t>(caret.Code().size())))
            << Utf8(snippet);
    }
}

TEST(CodeSenseTokensFactsTest, PhpLevelDecidesWhetherMatchAndFnAreCalls) {
    struct Row {
        const char16_t* snippet;
        syntax::LanguageFeatures level;
        bool call;
    };
    // match is a keyword from PHP 8.0 and fn from 7.4. Below those levels "match(" and "fn(" are
    // ordinary calls, so each word is tried on both sides of its change.
    for (Row row : {
             Row{u"<?php match($0", syntax::LanguageFeatures::PhpLevel74, true},
             Row{u"<?php match($0", syntax::LanguageFeatures::PhpLevel80, false},
             Row{u"<?php fn($0", syntax::LanguageFeatures::PhpLevel73, true},
             Row{u"<?php fn($0", syntax::LanguageFeatures::PhpLevel74, false},
         }) {
        Caret caret(row.snippet, row.level);
        // The matcher's reader demotes the words the level reads as names.
        auto match = caret.Run("expression", nullptr, caret.Index() - 1);
        EXPECT_EQ(match.Matched, row.call) << Utf8(row.snippet) << " at " << static_cast<int>(row.level);
        Facts::ArgumentPlace place;
        // Uses the same buffer after the match has run, so it sees any demotion the reader made
        // there; keep this order.
        EXPECT_EQ(Facts::FindSignatureStart(caret.Buffer(), caret.Index(), caret.Arena(), place) >= 0, row.call)
            << Utf8(row.snippet) << " at " << static_cast<int>(row.level);
    }
}

} // namespace
} // namespace quorvale::php::codesense::parser
