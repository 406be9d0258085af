/*
 * Checks the string helpers that split text into words and lines, rebuild identifiers in another
 * naming convention, form view names, and join, trim or match text. Most tests run a table of rows
 * through one helper and print the input when a row fails, so a new case is usually just a new
 * row. The helpers work on UTF-16, while Words and Lines turn their pieces into UTF-8 strings that
 * are easy to compare and to read in a failure. AdjustIdentifier gives results that fit the word
 * boundaries pinned by SplitToWords, so a change to those boundaries should be checked against
 * both tables.
 */
#include "nodes/StringExtension.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using php::kestrune::language::nodes::StringExtension;
using quorvale::text::StringComparison;
using quorvale::text::Utf16ToUtf8;
using Convention = StringExtension::NamingConvention;

namespace {

// The words joined by "|", empty spans written as "()".
std::string Words(std::u16string_view text) {
    std::string out;
    for (const auto& word : StringExtension::SplitToWords(text)) {
        // An empty output is enough to recognise the first word, because an empty word is written
        // as `()` and never leaves the output empty.
        if (!out.empty())
            out += "|";
        // Words are offsets into the original text, not copies, so the piece is cut from the same
        // `text` that was split.
        auto piece = text.substr(static_cast<size_t>(word.Start), static_cast<size_t>(word.Length));
        out += piece.empty() ? "()" : Utf16ToUtf8(piece);
    }
    return out;
}

std::vector<std::string> Lines(std::u16string_view text, bool includeBreaks) {
    std::vector<std::string> lines;
    StringExtension::SplitLinesEnumerator lines16(text, includeBreaks);
    // MoveNext has to come before the first Current. Once it returns false Current must be empty,
    // which is checked on every use of this helper.
    while (lines16.MoveNext())
        lines.push_back(Utf16ToUtf8(lines16.Current()));
    EXPECT_TRUE(lines16.Current().empty()) << "the line after the last is empty";
    return lines;
}

} // namespace

// A separator ends the current word and opens an empty one, and a letter after it starts a further
// word and leaves the empty one in place. So `x__` gives `x` and two empty words, while `__` gives
// three, the first standing before any separator.
TEST(StringExtension, SplitToWords) {
    struct Row {
        std::u16string_view text;
        std::string words;
    } rows[] = {
        {u"HTMLParser", "HTMLParser"}, // capitals then lower case stay one word
        {u"getHTML", "get|HTML"},
        {u"a2Name", "a2|Name"},         // digits stay with the letters before them
        {u"2fa", "2|fa"},               // a letter after a digit starts a word
        {u"user_name", "user|()|name"}, // a letter after a separator: an empty span first
        {u"a-b.c/d e", "a|()|b|()|c|()|d|()|e"},
        {u"x__", "x|()|()"}, // separators at the end: empty words, not skipped
        {u"__", "()|()|()"},
        {u"a$b", "a$|b"},                                   // other characters stay in the word
        {u"\u00e9t\u00c9t\u00e9", "\u00e9t|\u00c9t\u00e9"}, // letter case beyond ASCII
        {u"\u00e92", "\u00e92"},
        {u"", ""}, // no words at all
    };
    for (const auto& row : rows)
        EXPECT_EQ(Words(row.text), row.words) << Utf16ToUtf8(row.text);
}

// A non-empty prefix counts as the first word: with `get`, `user_name` becomes `getUserName`, and
// without a prefix the first word of the identifier takes the lower-case start. Letters after the
// first of a word are lowered, so `NAME` becomes `Name`.
TEST(StringExtension, AdjustIdentifier) {
    struct Row {
        std::u16string_view prefix;
        std::u16string_view identifier;
        Convention convention;
        std::u16string_view expected;
    } rows[] = {
        {u"get", u"user_name", Convention::camelCase, u"getUserName"},
        {u"get", u"user_name", Convention::snake_case, u"get_user_name"},
        {u"", u"UserName", Convention::KebabCaseLowerCase, u"user-name"},
        {u"", u"UserName", Convention::camelCase, u"userName"},
        {u"", u"user_NAME", Convention::CamelCase, u"UserName"},
        {u"", u"user_NAME", Convention::PascalCase, u"UserName"},
        {u"Is", u"HTMLParser", Convention::SpaceSeparatedLowerCase, u"is htmlparser"},
        {u"", u"OpenBraceOnNewLineForFunctions", Convention::snake_case, u"open_brace_on_new_line_for_functions"},
        {u"", u"SpaceWithinArrayInitilizersParens", Convention::snake_case, u"space_within_array_initilizers_parens"},
        {u"", u"__a__b__", Convention::snake_case, u"a_b"}, // empty words never double a separator
        {u"", u"a2Name", Convention::camelCase, u"a2Name"},
        {u"", u"", Convention::snake_case, u""},
        {u"get", u"x", static_cast<Convention>(17), u"getX"}, // outside the enumeration: camel case
        {u"", u"\u00c9T\u00c9_\u00e9t\u00e9", Convention::CamelCase, u"\u00c9t\u00e9\u00c9t\u00e9"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StringExtension::AdjustIdentifier(row.prefix, row.identifier, row.convention), row.expected)
            << Utf16ToUtf8(row.identifier) << " " << static_cast<int>(row.convention);
    // The default is an alias of camel case, the same form an unknown value falls back to.
    EXPECT_EQ(Convention::Default, Convention::camelCase);
}

// Only the first character changes; the capital at the end of the third input stays as it is.
TEST(StringExtension, FirstCharCase) {
    EXPECT_EQ(StringExtension::ToLowerFirstChar(u"TabSize"), u"tabSize");
    EXPECT_EQ(StringExtension::ToLowerFirstChar(u"tabSize"), u"tabSize");
    EXPECT_EQ(StringExtension::ToLowerFirstChar(u"\u00c9t\u00c9"), u"\u00e9t\u00c9");
    EXPECT_EQ(StringExtension::ToLowerFirstChar(u""), u"");
    EXPECT_EQ(StringExtension::ToUpperFirstChar(u"\u00e9t\u00e9"), u"\u00c9t\u00e9");
    // A default-constructed view has a null data pointer, so the length must be checked before the
    // first character is read.
    EXPECT_EQ(StringExtension::ToUpperFirstChar({}), u"");
    // Culture-free: the Turkish rules never apply.
    EXPECT_EQ(StringExtension::ToUpperFirstChar(u"i"), u"I");
    EXPECT_EQ(StringExtension::ToLowerFirstChar(u"I"), u"i");
}

// The prefix is copied unchanged. In the name a slash becomes a dot, while dots, underscores and
// word boundaries become hyphens: `Admin/UserProfile` gives `admin`, a dot, then `user-profile`. A
// name that already has dots therefore does not keep them.
TEST(StringExtension, LaravelViewKebabCase) {
    struct Row {
        std::u16string_view prefix;
        std::u16string_view name;
        std::u16string_view expected;
    } rows[] = {
        {u"mail::", u"Admin/UserProfile", u"mail::admin.user-profile"},
        {u"", u"admin.user", u"admin-user"},
        {u"", u"admin_user_list", u"admin-user-list"},
        {u"", u"components/Forms/TextInput", u"components.forms.text-input"},
        {u"", u"/Admin", u".admin"},
        {u"pkg::", u"", u"pkg::"},
        {u"", u"HTMLView", u"htmlview"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StringExtension::LaravelViewKebabCase(row.prefix, row.name), row.expected) << Utf16ToUtf8(row.name);
}

TEST(StringExtension, AppendJoin) {
    std::u16string out = u">";
    std::vector<std::optional<std::u16string>> items = {u"a", std::nullopt, u"c"};
    // The text already in `out` is kept. A missing item adds nothing itself but keeps its
    // separators, hence the two commas in a row.
    EXPECT_EQ(StringExtension::AppendJoin(&out, u", ", items), u">a, , c");
    // Needed between the calls, because each one appends to what `out` holds.
    out.clear();
    EXPECT_EQ(StringExtension::AppendJoin(&out, std::nullopt, items), u"ac");
    out.clear();
    EXPECT_EQ(StringExtension::AppendJoin(&out, u",", std::vector<std::u16string>{}), u"");
    out.clear();
    // In this overload the third argument is written before each item, even a missing one: `$a`,
    // `$` and `$c`, joined by `|`.
    EXPECT_EQ(StringExtension::AppendJoin(&out, u'|', u"$", items), u"$a|$|$c");
    out.clear();
    EXPECT_EQ(StringExtension::AppendJoin(&out, u'|', std::nullopt, items), u"a||c");
    // A try block is used instead of EXPECT_THROW because the parameter name in the exception is
    // checked too; FAIL catches a call that does not throw.
    try {
        StringExtension::AppendJoin(nullptr, u",", items);
        FAIL();
    } catch (const quorvale::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "result");
    }
    EXPECT_THROW(StringExtension::AppendJoin(nullptr, u',', std::nullopt, items), quorvale::ArgumentNullException);
}

// After the word the text must end or go on with something other than a letter or digit. The
// comparison mode affects only the word itself.
TEST(StringExtension, StartsWithWord) {
    struct Row {
        std::u16string_view text;
        std::u16string_view word;
        StringComparison comparison;
        bool expected;
    } rows[] = {
        {u"ignore-line", u"ignore", StringComparison::Ordinal, true},
        {u"ignoreX", u"ignore", StringComparison::Ordinal, false},
        {u"ignore2", u"ignore", StringComparison::Ordinal, false},
        {u"ignore", u"ignore", StringComparison::Ordinal, true},
        {u"ignore\u00a0x", u"ignore", StringComparison::Ordinal, true}, // a no-break space separates too
        {u"ignore\u00e9", u"ignore", StringComparison::Ordinal, false}, // a letter beyond ASCII does not
        {u"ignore\u0663", u"ignore", StringComparison::Ordinal, false}, // nor a decimal digit beyond ASCII
        {u"IGNORE line", u"ignore", StringComparison::Ordinal, false},
        {u"IGNORE line", u"ignore", StringComparison::OrdinalIgnoreCase, true},
        {u"ign", u"ignore", StringComparison::Ordinal, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(StringExtension::StartsWithWord(row.text, row.word, row.comparison), row.expected)
            << Utf16ToUtf8(row.text);
}

TEST(StringExtension, TrimEndAndIndexOfNonWhiteSpace) {
    std::u16string text = u" a b \t\u3000\r\n";
    // Only the end is trimmed: the leading blank stays, and the ideographic space counts as white
    // space.
    EXPECT_EQ(StringExtension::TrimEnd(text), u" a b");
    std::u16string blank = u" \t ";
    EXPECT_EQ(StringExtension::TrimEnd(blank), u"");
    // The blank, the no-break space and the tab take indexes 0 to 2, so `x` is at 3. Text without
    // such a character gives -1.
    EXPECT_EQ(StringExtension::IndexOfNonWhiteSpace(u" \u00a0\tx "), 3);
    EXPECT_EQ(StringExtension::IndexOfNonWhiteSpace(u"  "), -1);
    EXPECT_EQ(StringExtension::IndexOfNonWhiteSpace(u""), -1);
}

// Text with n breaks always gives n + 1 lines. The first sample has three breaks, as CR LF counts
// once, and so four lines.
TEST(StringExtension, SplitLines) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Lines(u"a\r\nb\rc\nd", false), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(Lines(u"a\r\nb\rc\nd", true), (V{"a\r\n", "b\r", "c\n", "d"}));
    EXPECT_EQ(Lines(u"a\n", false), (V{"a", ""})); // a final break gives a final empty line
    EXPECT_EQ(Lines(u"", false), (V{""}));         // the empty text is one empty line
    EXPECT_EQ(Lines(u"\n\r\n", true), (V{"\n", "\r\n", ""}));
    EXPECT_EQ(Lines(u"a\n\rb", false), (V{"a", "", "b"})); // LF CR is two breaks
}
