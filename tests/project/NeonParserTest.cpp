#include "project/neon/NeonParser.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

using namespace quorvale::neon::model;
using namespace quorvale::neon::parser;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

namespace {

// A compact dump: blocks as {k: v, ...}, entities as value(args)->next,
// literals as null/true/false/integers, strings quoted.
std::string Dump(const NeonValuePtr& v) {
    if (auto block = std::dynamic_pointer_cast<const Block>(v)) {
        std::string s = "{";
        for (std::size_t i = 0; i < block->Entries().size(); ++i) {
            if (i)
                s += ", ";
            s += Dump(block->Entries()[i].first) + ": " + Dump(block->Entries()[i].second);
        }
        return s + "}";
    }
    if (auto entity = std::dynamic_pointer_cast<const Entity>(v)) {
        std::string s = Dump(entity->Value()) + "(";
        for (std::size_t i = 0; i < entity->Arguments().size(); ++i) {
            if (i)
                s += ", ";
            s += Dump(entity->Arguments()[i].first) + ": " + Dump(entity->Arguments()[i].second);
        }
        s += ")";
        if (entity->Next())
            s += "->" + Dump(entity->Next());
        return s;
    }
    auto literal = std::dynamic_pointer_cast<const Literal>(v);
    if (!literal)
        return "?";
    if (auto str = std::get_if<std::u16string>(&literal->Value()))
        return "'" + Utf16ToUtf8(*str) + "'";
    return Utf16ToUtf8(literal->ToString());
}

std::string Parse(const std::string& text) {
    return Dump(NeonParser::Parse(Utf8ToUtf16(text)));
}

std::string Error(const std::string& text, int* line = nullptr) {
    try {
        NeonParser::Parse(Utf8ToUtf16(text));
    } catch (const NeonParseException& ex) {
        if (line)
            *line = ex.Line();
        return ex.what();
    }
    return "<no error>";
}

} // namespace

TEST(NeonParser, Values) {
    struct Case {
        const char* text;
        const char* dump;
    };
    const Case cases[] = {
        {"", "{}"},
        {"# only\n\n# comments\n", "{}"},
        {"a: yes", "{'a': true}"},
        {"a: Yes", "{'a': true}"},
        {"a: yEs", "{'a': 'yEs'}"},
        {"a: NULL", "{'a': null}"},
        {"a: nUll", "{'a': 'nUll'}"},
        {"a: 012", "{'a': 12}"},
        {"a: -5", "{'a': -5}"},
        {"a: 1.5", "{'a': '1.5'}"},
        {"a: 12345678901234567890", "{'a': '12345678901234567890'}"},
        {"a: -9223372036854775808", "{'a': -9223372036854775808}"},
        {"a: word   # comment", "{'a': 'word'}"},
        {"a:b", "'a:b'"},
        {"a: b", "{'a': 'b'}"},
        {"a:", "'a:'"},
        {"a = b\nc =\nd: 1", "{'a': 'b', 'c': null, 'd': 1}"},
        {"- x\n- y", "{0: 'x', 1: 'y'}"},
        {"- x\n- y\nk: v", "{0: 'x', 1: 'y', 'k': 'v'}"},
        {"p:\n  a: 1\n  b:\n    - c\n", "{'p': {'a': 1, 'b': {0: 'c'}}}"},
        {"a: [x: 1, y: , z: ]", "{'a': {'x': 1, 'y': null, 'z': null}}"},
        {"a: [y:, z=]", "{'a': {0: 'y:', 'z': null}}"}, // "y:" is one word
        {"a: [\n  x: 1,\n  y: 2,\n]", "{'a': {'x': 1, 'y': 2}}"},
        {"a: [b, c]", "{'a': {0: 'b', 1: 'c'}}"},
        {"a: f(x: 1) g", "{'a': 'f'('x': 1)->'g'()}"},
        {"a: f(x: 1) g(y: 2)", "{'a': 'f'('x': 1)->'g'('y': 2)}"},
        {"a: \"x\\_y\"", "{'a': 'x\xC2\xA0y'}"},
        {"a: 'x\\_y'", "{'a': 'x\\_y'}"},
        {"a: \"\\q\"", "{'a': '\\q'}"},
        {"a: \"\\u00e9\"", "{'a': '\xC3\xA9'}"},
        {"a: \"\"\"\n    one\n      two\n    \"\"\"", "{'a': 'one\n  two'}"},
        {"a: '''\n    one\n\n    two\n    '''", "{'a': '    one\n\n    two'}"},
        {"a: \"\"\"\n\tx\\ty\n\t\"\"\"", "{'a': 'x\ty'}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), std::string(c.dump)) << c.text;
}

TEST(NeonParser, NullCharacterEscape) {
    auto block = std::dynamic_pointer_cast<const Block>(NeonParser::Parse(u"a: \"\\u00zz\""));
    ASSERT_TRUE(block);
    auto literal = std::dynamic_pointer_cast<const Literal>(block->Entries()[0].second);
    EXPECT_EQ(std::get<std::u16string>(literal->Value()), std::u16string(1, u'\0'));
}

TEST(NeonParser, Errors) {
    struct Case {
        const char* text;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {"a:\n  b: 1\n   c: 2", "Unexpected token Literal \"c\" at line 2, column 4.", 2},
        {"k: v\n- y", "Unexpected token Literal \"y\" at line 1, column 3.", 1},
        {"a: 1, b: 2", "Unexpected token Char \",\" at line 0, column 5.", 0},
        {"a: [b\nc]", "Unexpected token Literal \"c\" at line 1, column 1.", 1},
        {"a: \"open\nb: 1", "Unexpected", 0},
        {"x\ny: 1", "Unexpected token Newline \"\n\" at line 1, column 0.", 1},
        {"a: ]", "Unexpected token Char \"]\" at line 0, column 4.", 0},
        {"a: \"\"\"\nnever closed", "Unexpected", 0},
    };
    for (const Case& c : cases) {
        int line = -1;
        EXPECT_EQ(Error(c.text, &line), c.message) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
}

TEST(NeonParser, DeepNestingFailsInsteadOfOverflowing) {
    std::string deep = "a: " + std::string(100000, '[');
    EXPECT_NE(Error(deep).find("Nesting too deep"), std::string::npos);
    std::string fine = "a: " + std::string(50, '[') + std::string(50, ']');
    EXPECT_NO_THROW(NeonParser::Parse(Utf8ToUtf16(fine)));
}

TEST(NeonStringUtils, Helpers) {
    EXPECT_TRUE(StringUtils::AllLetters(u""));
    EXPECT_TRUE(StringUtils::IsValidKeyword(u"Yes"));
    EXPECT_FALSE(StringUtils::IsValidKeyword(u"yEs"));
    EXPECT_EQ(StringUtils::ClosingBrace(u'<'), u'>');
    EXPECT_THROW(StringUtils::ClosingBrace(u'x'), quorvale::ArgumentException);
    EXPECT_EQ(StringUtils::SubStringOfAny(u"  \tx", 0, u" \t"), u"  \t");
    EXPECT_EQ(StringUtils::SubStringOfAny(u"ab", 5, u" "), u"");
    EXPECT_EQ(StringUtils::CommonPrefix(u"  a", u"   "), u"  ");
    EXPECT_THROW(Entity(nullptr, {}), quorvale::ArgumentNullException);
}
