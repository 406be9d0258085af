// Accept/reject verdicts, messages and offsets of single patterns.
#include "pcre/RegexParser.h"
#include "pcre/Regex.h"
#include "pcre/RegexParseException.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace rx = ferntide::library::regularexpressions;

namespace {

// For an accepted pattern Expected returns before it reads Offset, so the 0 in those rows is only
// a filler.
struct Case {
    const char* Pattern;
    const char* Message; // nullptr: the pattern is accepted
    int Offset;          // -1: no offset
};

// Folds verdict, message and offset into one string, so that a single comparison covers all three
// and a failure prints them together. "/a)/" gives "Too many )'s. @3". An exception of another
// type is not caught here and fails the test.
std::string Describe(const std::string& pattern) {
    try {
        rx::RegexParser::Parse(quorvale::text::Utf8ToUtf16(pattern), rx::RegexOptions::CultureInvariant);
        return "ok";
    } catch (const rx::RegexParseException& e) {
        // The offset is optional: an empty pattern has no position to report, so it must be tested
        // before it is dereferenced.
        return std::string(e.what()) + " @" + (e.Offset() ? std::to_string(*e.Offset()) : std::string("none"));
    }
}

// Has to build its text in exactly the format of Describe, including " @" and "none". A change to
// one without the other fails every row that expects an error.
std::string Expected(const Case& c) {
    if (!c.Message)
        return "ok";
    return std::string(c.Message) + " @" + (c.Offset >= 0 ? std::to_string(c.Offset) : std::string("none"));
}

// EXPECT_EQ lets the loop go on after a mismatch, so one run lists all wrong rows. The pattern is
// streamed because the compared strings do not contain it.
void ExpectAll(std::initializer_list<Case> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.Pattern), Expected(c)) << "pattern " << c.Pattern;
}

// Offsets are zero-based indexes into the whole text, delimiters included. In "/abc/k" the slash
// is 0, the letters are 1 to 3, the closing slash is 4 and the unknown modifier is 5. A missing
// closing delimiter is reported at 0.
TEST(RegexParserTest, DelimitersAndModifiers) {
    // An opening bracket as delimiter is closed by its counterpart, with nesting counted.
    // "(a(b)c)" returns to depth zero at its last character, while "(abc(" reaches depth two and
    // has no end.
    ExpectAll({
        {"/abc/i", nullptr, 0},
        {"/abc/ i ", nullptr, 0},
        {"/abc/k", "Unknown modifier 'k'", 5},
        {"", "Empty regular expression", -1},
        {"   ", "Empty regular expression", -1},
        {"/", "No ending delimiter '/' found", 0},
        {"(abc)", nullptr, 0},
        {"{abc}", nullptr, 0},
        {"  /abc/", nullptr, 0},
        {"  /a)/", "Too many )'s.", 5}, // offsets count the leading white space
        // Reversed: PHP scans forward for the closing delimiter, counting bracket nesting.
        {"(a(b)c)", nullptr, 0},
        {"(abc(", "No ending delimiter ')' found", 0},
        {"/a/b/", "Unknown modifier 'b'", 3},
        {"/abc", "No ending delimiter '/' found", 0},
        {"abc/", "Delimiter must not be alphanumeric or backslash", 0},
        {"/abc/5", "Unknown modifier '5'", 5},
        {"/abc/e", "Unknown modifier 'e'", 5},    // PHP dropped /e
        {"/abc/\ti", "Unknown modifier '\t'", 5}, // PHP skips only spaces and line breaks
        {"#a\\#b#", nullptr, 0},                  // an escaped delimiter does not close
        {"/a/nJ", nullptr, 0},
    });
}

// These settings count only in front of the body. Once "a" has been read, "(*UCP)" is taken for a
// backtracking verb and refused, with offset 8 just past its closing parenthesis.
TEST(RegexParserTest, LeadingSettings) {
    ExpectAll({
        {"/(*UTF8)(*CRLF)a/", nullptr, 0},
        {"/(*LIMIT_MATCH=10)(*NO_JIT)a/", nullptr, 0},
        // Reversed: PCRE knows these settings.
        {"/(*UTF)a/", nullptr, 0},
        {"/(*UCP)a/", nullptr, 0},
        {"/a(*UCP)/", "Invalid, unsupported or ill-formed backtracking verb 'UCP'.", 8},
    });
}

TEST(RegexParserTest, QuantifiersAndParentheses) {
    // Bounds meet two limits. Nine nines still fit in an Int32 and the tenth overflows, so the
    // long number stops at 13, in the middle of its digits. 65536 fits but exceeds the quantifier
    // limit, and is reported at 10, after its last digit. With the x modifier a "#" comment hides
    // its "(" up to the line break, so the star on the next line repeats the "a".
    ExpectAll({
        {"/a**/", "Nested quantifier '*'.", 4},
        {"/*a/", "Quantifier {x,y} following nothing.", 2},
        // Mended: a braced quantifier after a quantifier is placed after its "}", not inside it.
        {"/a{2}{3}/", "Nested quantifier '{'.", 8},
        {"/a*{2,}/", "Nested quantifier '{'.", 7},
        {"/^\\d*{14}$/", "Nested quantifier '{'.", 9},
        {"/a+{1}?/", "Nested quantifier '{'.", 6},
        {"/a*{x}/", nullptr, 0}, // no quantifier: a literal brace
        {"/a*?+/", "Nested quantifier '+'.", 5},
        {"/a{3,2}/", "Illegal {x,y} with x > y.", 7},
        {"/a{,2}/", nullptr, 0},
        {"/x{2}/U", nullptr, 0},
        {"/x{2}+/U", nullptr, 0},
        {"/a)/", "Too many )'s.", 3},
        {"/(a/", "Not enough )'s.", 3},
        // Reversed: the backslash escapes the closing delimiter, as PHP reads it, so a body never ends in one.
        {"/abc\\/", "No ending delimiter '/' found", 0},
        {"/a{99999999999}/", "Capture group numbers must be less than or equal to Int32.MaxValue.", 13},
        {"/a # note/x", nullptr, 0},
        {"/a #(\n*/x", nullptr, 0},
        {"/a(?#note/", "Unterminated (?#...) comment.", 9},
        // Mended: PCRE repeats no assertion or verb.
        {"/^*/", "Quantifier {x,y} following nothing.", 3},
        {"/\\b+/", "Quantifier {x,y} following nothing.", 4},
        {"/(*FAIL)+/", "Quantifier {x,y} following nothing.", 9},
        {"/(?=a)*/", nullptr, 0},
        {"/(*)/", "Quantifier {x,y} following nothing.", 3},
        // Mended: PCRE's limit on bounds.
        {"/a{65535}/", nullptr, 0},
        {"/a{1,65536}/", "Number too big in {} quantifier.", 10},
    });
}

// A reference may stand before its group, as in "\k{n}(?<n>a)", so whether a target exists depends
// on the groups that follow. The error still carries the place of the reference: "\g{2}" in front
// of a single group gives 6, the index just past its brace. A relative number counts from where it
// stands, so "\g-1" before the first group has no target.
TEST(RegexParserTest, Escapes) {
    // "\2" with one group is an error, but "\12" is accepted, since PCRE reads such a number as an
    // octal character when there are too few groups. "\Q" without "\E" quotes up to the end of the
    // body, so its "(" opens nothing. An unknown escape such as "\q" is refused only under the X
    // modifier.
    ExpectAll({
        {"/(a)\\2/", "Reference to undefined group number 2.", 6},
        {"/(a)\\12/", nullptr, 0},
        {"/\\<div>/", "Reference to undefined group name 'div'.", 7},
        {"/\\k/", "Malformed \\\\k<...> named back reference.", 2},
        {"/\\xAb/", nullptr, 0},
        {"/\\x{}/", "Insufficient hexadecimal digits.", 4},
        {"/\\x{1F600}/", nullptr, 0},
        {"/\\x{1234567}/", "Insufficient hexadecimal digits.", 11},
        {"/\\c/", "Missing control character.", 3},
        {"/\\q/", nullptr, 0},
        {"/\\q/X", "Unrecognized character 'q' follows \\\\", 2},
        {"/a\\.b/X", nullptr, 0},
        {"/(*FAIL)|(*ACCEPT)/", nullptr, 0},
        // Reversed: PCRE reads "\x" with up to two digits, "\c" before any printable ASCII, verbs with names,
        // and "\k{name}".
        {"/\\xA/", nullptr, 0},
        {"/\\x/", nullptr, 0},
        {"/\\c1/", nullptr, 0},
        {"/\\c\x7f/", "Unrecognized control character.", 4},
        {"/(*MARK:x)a/", nullptr, 0},
        {"/(*:x)(*PRUNE:y)a/", nullptr, 0},
        {"/(*MARK)a/", "Invalid, unsupported or ill-formed backtracking verb 'MARK'.", 8},
        {"/\\k{n}(?<n>a)/", nullptr, 0},
        // Mended: PCRE's "\g" references and calls.
        {"/(a)\\g1\\g{-1}\\g<1>\\g'-1'/", nullptr, 0},
        {"/(?<n>a)\\g{n}\\g<n>/", nullptr, 0},
        {"/\\g{2}(a)/", "Reference to undefined group number 2.", 6},
        {"/\\g-1(a)/", "Reference to undefined group number -1.", 5},
        {"/\\gz/", "Malformed \\\\k<...> named back reference.", 3},
        // Mended: PCRE's quotation.
        {"/\\Q(a+[\\E+/", nullptr, 0},
        {"/[\\Q]\\E]/", nullptr, 0},
        {"/\\Q(/", nullptr, 0},
        {"/a\\E/", nullptr, 0},
        {"/\\E?/", "Quantifier {x,y} following nothing.", 4}, // found by the fuzzer: nothing to repeat
    });
}

// In "(?|...)" each branch starts again at the same group number, and numbering goes on after the
// branch with the most groups. In "(?|(a)|(b)(c))(d)" the branches use 1 and 1 to 2, so "(d)" is
// 3: "\3" is accepted and "\4" is undefined. Groups that share a number must not differ in name.
TEST(RegexParserTest, Groups) {
    // Relative calls count from the groups opened so far. After "(a)", "(?-1)" is group 1 and
    // "(?+1)" is group 2, while "(?-2)" would fall below group 1 and is refused. A conditional
    // takes two branches at most, and a DEFINE takes one.
    ExpectAll({
        {"/(?<n>a)(?<n>b)/", "Two named subpatterns have the same name 'n' (PCRE2_DUPNAMES not set).", 12},
        {"/(?<n>a)(?<n>b)/J", nullptr, 0},
        {"/(?|(?<a>x)|(?<b>y))/", "Different names for subpatterns of the same number (1) are not allowed.", 20},
        {"/(?|(?<a>x)|(?<a>y))/", nullptr, 0},
        {"/(?|(a)|(b)(c))(d)\\3/", nullptr, 0},
        {"/(?|(a)|(b)(c))(d)\\4/", "Reference to undefined group number 4.", 20},
        {"/(a)(?-1)(?+1)(b)/", nullptr, 0},
        {"/(a)(?-2)/", "Reference to undefined subpattern -2.", 8},
        {"/(?2)(a)/", "Reference to undefined subpattern 2.", 4},
        {"/(?&x)(?<x>a)/", nullptr, 0},
        {"/(?P<n>a)(?P=n)/", nullptr, 0},
        {"/(?P=n)/", "Reference to undefined group name 'n'.", 7},
        {"/(?(1)a|b)/", "(?(1) ) reference to undefined group.", 6},
        {"/(a)(?(1)b|c|d)/", "Too many | in (?()|).", 15},
        {"/(?(?#x)a)/", "Alternation conditions cannot be comments.", 3},
        {"/(?(DEFINE)(?<d>\\d+))(?&d)/", nullptr, 0},
        {"/(?(DEFINE)a|b)/", "DEFINE subpattern contains more than one branch.", 15},
        {"/(?<0>a)/", "Capture number cannot be zero.", 5},
        {"/(?<%>a)/", "Invalid group name: Group names must begin with a word character.", 4},
        {"/(?i)a/", nullptr, 0},
        {"/(?i-m:a)/", nullptr, 0},
        {"/(?x)a b/", nullptr, 0},
        {"/(?(?=x)(a)|b)\\1/", nullptr, 0},
        {"/(?(R)a|b)/", nullptr, 0},
        {"/(a)(?<b-c>x)/", "Reference to undefined group name 'c'.", 10},
        // Reversed: PCRE knows "(?J)" and "(?P>name)".
        {"/(?J)(?<n>a)(?<n>b)/", nullptr, 0},
        {"/(?P<n>a)(?P>n)/", nullptr, 0},
        // Mended: what else PCRE accepts or refuses in group openings.
        {"/(?)a/", nullptr, 0},
        {"/(?^i)a/", nullptr, 0},
        {"/(?P<!a)/", "Invalid group name: Group names must begin with a word character.", 5},
        {"/(?(nope)a)/", "(?(nope) ) reference to undefined group.", 4},
        {"/(?(?:a)b)/", "Alternation conditions do not capture and cannot be named.", 3},
        {"/(?(R1)a)/", "(?(R1) ) reference to undefined group.", 4},
        {"/(?(*pla:a)b)/", nullptr, 0},
        {"/(?*a)(?<*b)/", nullptr, 0},
    });
}

// A "]" that comes first in the set, or right after "^", is a literal. "\E" and an empty "\Q\E"
// add no character and do not use up that first place, so "[\E]" still lacks its closing bracket.
TEST(RegexParserTest, CharacterClasses) {
    // Range ends are compared by character code. "A" is 0x41 and "-" is 0x2D, so "[A-\-]" is
    // reversed, while "[!-\-]" runs from 0x21 to 0x2D. Of a quoted run only the character next to
    // the hyphen is a bound: "[\Qab\E-a]" means b to a and fails, and "[a-\Qbc\E]" is a to b plus
    // a separate c.
    ExpectAll({
        {"/[]a]/", nullptr, 0},
        {"/[^]a]/", nullptr, 0},
        {"/[a-]/", nullptr, 0},
        {"/[-a]/", nullptr, 0},
        {"/[z-a]/", "[x-y] range in reverse order.", 5},
        {"/[a-\\d]/", "Cannot include class \\\\d in character range.", 6},
        {"/[\\d-z]/", nullptr, 0},
        {"/[abc/", "Unterminated [] set.", 5},
        {"/[a\\]/", "Unterminated [] set.", 5},
        {"/[[:alpha:]]/", nullptr, 0},
        {"/\\p{Lu}/", nullptr, 0},
        {"/\\pL/", nullptr, 0},
        {"/\\p{Greek}/", nullptr, 0},
        {"/\\P{IsBasicLatin}/", nullptr, 0},
        {"/\\p{L&}/", "Incomplete \\\\p{X} character escape.", 6},
        {"/\\pX/", "Malformed \\\\p{X} character escape.", 4},
        {"/[\\p{Foo}]/", "Unknown property 'Foo'.", 5},
        {"/\\p{}/", "Unknown property ''.", 4},
        {"/[\\q]/X", "Unrecognized character 'q' follows \\\\", 3},
        {"/[\\]]/X", nullptr, 0},
        // Reversed: PCRE's script names and loose property names.
        {"/\\p{Latin}\\p{greek}\\pl\\p{^Lu}\\p{sc:Cyrillic}\\p{Xan}/", nullptr, 0},
        // Mended: POSIX names are checked, and escapes that are no character are refused in a set.
        {"/[[:alnu:]]/", "Unknown POSIX class name 'alnu'.", 4},
        {"/[[:^space:][:word:]]/", nullptr, 0},
        {"/[:alpha:]/", "POSIX named classes are supported only within a class.", 1},
        {"/[\\R]/", "Unrecognized character 'R' follows \\\\", 3},
        // Mended: an escaped hyphen ends or starts a range like any character, so a range down to it is reversed.
        {"/[A-\\-]/", "[x-y] range in reverse order.", 6},
        {"/[\\x41-\\-]/", "[x-y] range in reverse order.", 9},
        {"/^[0-9a-zA-\\-_]*$/", "[x-y] range in reverse order.", 13},
        {"/[a-\\-z]/", "[x-y] range in reverse order.", 6},
        {"/[A-\\x20]/", "[x-y] range in reverse order.", 8},
        {"/[\\--0]/", nullptr, 0},
        {"/[!-\\-]/", nullptr, 0},
        {"/[\\--\\-]/", nullptr, 0},
        {"/[a\\-z]/", nullptr, 0},
        // Mended: quoted characters bound ranges too; a quoted "-" is no range operator, and "\\E" or an
        // empty "\\Q\\E" before the "-" is stepped over.
        {"/[z-\\Qa\\E]/", "[x-y] range in reverse order.", 7},
        {"/[\\Qab\\E-a]/", "[x-y] range in reverse order.", 10},
        {"/[\\Qa\\E\\E-0]/", "[x-y] range in reverse order.", 11},
        {"/[\\Qa\\E\\Q\\E-0]/", "[x-y] range in reverse order.", 13},
        {"/[A-\\Q\\E-]/", "[x-y] range in reverse order.", 9},
        {"/[z-\\Q\\Ea]/", "[x-y] range in reverse order.", 9},
        {"/[a-\\Qbc\\E]/", nullptr, 0},
        {"/[a-\\Qb\\E-a]/", nullptr, 0},
        {"/[\\Qz-a\\E]/", nullptr, 0},
        {"/[z\\Q-\\Ea]/", nullptr, 0},
        {"/[\\Q\\E-a]/", nullptr, 0},
        // Mended: a leading "\\E" or "\\Q\\E" leaves the next "]" or "^" first in the set.
        {"/[\\E]/", "Unterminated [] set.", 5},
        {"/[\\Q\\E]/", "Unterminated [] set.", 7},
        {"/[\\E]a]/", nullptr, 0},
        {"/[^\\E]a]/", nullptr, 0},
        {"/[\\Q\\E^\\E]a]/", nullptr, 0},
    });
}

// 252 is the index just past the 251st opening parenthesis, since the delimiter takes index 0.
TEST(RegexParserTest, NestingIsLimitedAndLongPatternsAnswer) {
    // nested(2) gives "/((a))/".
    auto nested = [](int depth) { return "/" + std::string(depth, '(') + "a" + std::string(depth, ')') + "/"; };
    EXPECT_EQ(Describe(nested(rx::RegexParser::MaxNesting)), "ok");
    EXPECT_EQ(Describe(nested(rx::RegexParser::MaxNesting + 1)), "Parentheses are too deeply nested. @252");

    // A megabyte of groups, classes and calls: an answer, no stack overflow, no quadratic walk.
    std::string big = "/";
    // Within each repeat "(?-1)" calls the group just closed, and "(?+1)" calls the group that the
    // next repeat will open.
    while (big.size() < (1u << 20))
        big += "(a[b-c])(?+1)(?-1)\\1";
    // The last "(?+1)" needs a group after it. Without "(x)" the pattern would be refused for an
    // undefined subpattern.
    big += "(x)/";
    EXPECT_EQ(Describe(big), "ok");
    // None of these parentheses is closed either, so the message shows that the depth limit
    // strikes before the check for missing ")". The offset is the same as for one level too many.
    std::string deep = "/" + std::string(1 << 20, '(') + "/";
    EXPECT_EQ(Describe(deep), "Parentheses are too deeply nested. @252");
}

TEST(RegexParserTest, CaptureTables) {
    // Captures are numbered by their opening parenthesis and "(?:x)" takes no number, so year is
    // 1, the unnamed group 2 and day 3. The count of 4 includes capture 0, the whole match. A
    // group without a name is listed under its number as text.
    auto tree = rx::RegexParser::Parse(u"/(?<year>\\d+)-(\\d+)(?:x)(?<day>\\d+)/", rx::RegexOptions::CultureInvariant);
    EXPECT_EQ(tree.CapCount(), 4);
    EXPECT_EQ(tree.CapTop, 4);
    ASSERT_EQ(tree.CapsList.size(), 4u);
    EXPECT_EQ(tree.CapsList[1], u"year");
    EXPECT_EQ(tree.CapsList[2], u"2");
    EXPECT_EQ(tree.CapsList[3], u"day");
    EXPECT_TRUE(rx::HasFlag(tree.Options, rx::RegexOptions::CultureInvariant));

    // The caller passes no options, so what is found in the tree comes from the leading settings
    // and from the modifier after the closing delimiter.
    auto utf = rx::RegexParser::Parse(u"/(*UTF8)(*CRLF)a/i", rx::RegexOptions::None);
    EXPECT_TRUE(rx::HasFlag(utf.Options, rx::RegexOptions::PCRE_UTF8));
    EXPECT_TRUE(rx::HasFlag(utf.Options, rx::RegexOptions::PCRE_CASELESS));
    // The newline choice is a value within a mask and not a flag of its own, so the masked bits
    // are compared as a whole.
    EXPECT_EQ(static_cast<int>(utf.Options) & rx::NewlineMask, static_cast<int>(rx::RegexOptions::PCRE_NEWLINE_CRLF));
}

TEST(RegexParserTest, ConstructorChecksItsArguments) {
    // The casts make values that the enumeration's named options do not offer, to show that the
    // constructor checks the raw number.
    EXPECT_THROW(rx::Regex(u"/a/", static_cast<rx::RegexOptions>(1024), rx::Regex::InfiniteMatchTimeout, true),
                 quorvale::ArgumentOutOfRangeException);
    EXPECT_THROW(rx::Regex(u"/a/", static_cast<rx::RegexOptions>(-1), rx::Regex::InfiniteMatchTimeout, true),
                 quorvale::ArgumentOutOfRangeException);
    // ECMAScript goes with some options only: Singleline is refused here, while IgnoreCase passes
    // below.
    EXPECT_THROW(rx::Regex(u"/a/", rx::RegexOptions::ECMAScript | rx::RegexOptions::Singleline,
                           rx::Regex::InfiniteMatchTimeout, true),
                 quorvale::ArgumentOutOfRangeException);
    EXPECT_THROW(rx::Regex(u"/a/", rx::RegexOptions::None, std::chrono::milliseconds(0), true),
                 quorvale::ArgumentOutOfRangeException);
    // 2147483646 milliseconds, one less than the largest Int32, is still a valid timeout. Zero and
    // -5 are not.
    EXPECT_NO_THROW(rx::Regex(u"/a/", rx::RegexOptions::ECMAScript | rx::RegexOptions::IgnoreCase,
                              std::chrono::milliseconds(2147483646), false));
    // Written out by hand because EXPECT_THROW checks only the type, and here the name of the
    // rejected parameter matters too.
    try {
        rx::Regex(u"/a/", rx::RegexOptions::None, std::chrono::milliseconds(-5), true);
        // Reached only if the constructor did not throw. FAIL returns from the test and throws
        // nothing, so the handler below cannot swallow it.
        FAIL();
    } catch (const quorvale::ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), "matchTimeout");
    }
}

} // namespace
