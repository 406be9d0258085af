#include "project/iniparser/IniDataParser.h"
#include "project/iniparser/DefaultIniDataFormatter.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quorvale::iniparser;
using quorvale::text::Utf16ToUtf8;

namespace {

std::string Long(const std::string& cause, int line, const std::string& text) {
    return cause + " while parsing line number " + std::to_string(line) + " with value '" + text +
           "' - IniParser version: " + ParsingException::Version;
}

std::string Value(const IniData& data, std::u16string_view section, std::u16string_view key) {
    const KeyDataCollection* keys = section.empty() ? &data.Global() : data.Sections()[section];
    if (!keys)
        return "<no section>";
    const std::u16string* value = keys->Get(key);
    return value ? Utf16ToUtf8(*value) : "<no key>";
}

IniDataParser Lenient() {
    IniParserConfiguration config;
    config.SkipInvalidLines = true;
    config.AllowDuplicateSections = true;
    return IniDataParser(config);
}

} // namespace

TEST(IniDataParser, KeysValuesAndSections) {
    IniDataParser parser;
    auto data = parser.Parse(u"g=1\n[ s p ]\nkey = a = b\nempty=\r\n[a]b]\nx=y\n");
    ASSERT_TRUE(data);
    EXPECT_EQ(Value(*data, u"", u"g"), "1");
    EXPECT_EQ(Value(*data, u"s p", u"key"), "a = b");
    EXPECT_EQ(Value(*data, u"s p", u"empty"), "");
    EXPECT_EQ(Value(*data, u"a]b", u"x"), "y");
    ASSERT_EQ(data->Sections().Count(), 2u);
    EXPECT_EQ(data->Sections().begin()->SectionName(), u"s p");
}

TEST(IniDataParser, HashLinesAreNotComments) {
    IniDataParser parser;
    auto data = parser.Parse(u"[s]\n# a = b\n");
    ASSERT_TRUE(data);
    EXPECT_EQ(Value(*data, u"s", u"# a"), "b");

    try {
        parser.Parse(u"[s]\n# note\n");
        FAIL();
    } catch (const ParsingException& ex) {
        EXPECT_EQ(ex.LineNumber(), 2);
        EXPECT_EQ(std::string(ex.what()),
                  Long(Long("Unknown file format. Couldn't parse the line: '# note'.", 0, ""), 2, "# note"));
    }
    auto lenient = Lenient().Parse(u"[s]\n# note\nk=v\n");
    ASSERT_TRUE(lenient);
    EXPECT_EQ(Value(*lenient, u"s", u"k"), "v");
}

TEST(IniDataParser, ErrorMessagesAndLines) {
    struct Case {
        std::u16string text;
        std::string cause;
        int line;
        std::string lineText;
    };
    const Case cases[] = {
        {u"[s]\n[   ]\n", "Section name is empty", 2, "[   ]"},
        {u"[s]\n\n[s]\n", "Duplicate section with name 's' on line '[s]'", 3, "[s]"},
        {u"[s]\nk=1\nk=2\n", "Duplicated key 'k' found in section 's", 3, "k=2"},
        {u"k=1\nk=2\n", "Duplicated key 'k' found in section 'global", 2, "k=2"},
        {u"[s]\n[a<b]\n", "Unknown file format. Couldn't parse the line: '[a<b]'.", 2, "[a<b]"},
    };
    for (const Case& c : cases) {
        IniDataParser parser;
        try {
            parser.Parse(c.text);
            ADD_FAILURE() << c.cause;
        } catch (const ParsingException& ex) {
            EXPECT_EQ(std::string(ex.what()), Long(Long(c.cause, 0, ""), c.line, c.lineText));
            EXPECT_EQ(ex.LineNumber(), c.line);
        }
    }
    IniParserConfiguration strict;
    strict.AllowKeysWithoutSection = false;
    IniDataParser parser(strict);
    EXPECT_THROW(parser.Parse(u"k=v\n"), ParsingException);

    // An empty key name reaches the key collection and is refused there.
    IniDataParser plain;
    try {
        plain.Parse(u"[s]\n= v\n");
        FAIL();
    } catch (const ParsingException& ex) {
        EXPECT_EQ(std::string(ex.what()), Long("key name can not be empty", 2, "= v"));
    }
    EXPECT_TRUE(Lenient().Parse(u"[s]\n= v\n"));
}

TEST(IniDataParser, CollectedErrorsGiveNothing) {
    IniParserConfiguration config;
    config.ThrowExceptionsOnError = false;
    IniDataParser parser(config);
    EXPECT_FALSE(parser.Parse(u"[s]\nbad\nk=1\nalso bad\n"));
    ASSERT_EQ(parser.Errors().size(), 2u);
    EXPECT_EQ(parser.Errors()[0].LineNumber(), 2);
    EXPECT_EQ(parser.Errors()[1].LineNumber(), 4);
}

TEST(IniDataParser, CommentsAttachWhereTheyStand) {
    IniDataParser parser;
    auto data = parser.Parse(u";lead\n[s]\n; on key\nk=v ; not a comment\n;tail\n");
    ASSERT_TRUE(data);
    const SectionData* s = data->Sections().GetSectionData(u"s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->LeadingComments(), std::vector<std::u16string>{u"lead"});
    EXPECT_EQ(s->Keys().GetKeyData(u"k")->Comments(), std::vector<std::u16string>{u" on key"});
    EXPECT_EQ(Value(*data, u"s", u"k"), "v ; not a comment");
    EXPECT_EQ(s->TrailingComments(), std::vector<std::u16string>{u"tail"});

    auto global = parser.Parse(u"a=1\nb=2\n;end\n");
    ASSERT_TRUE(global);
    EXPECT_EQ(global->Global().GetLast()->Comments(), std::vector<std::u16string>{u"end"});
}

TEST(IniDataParser, DuplicatesAndCase) {
    IniParserConfiguration config;
    config.AllowDuplicateKeys = true;
    auto first = IniDataParser(config).Parse(u"[s]\nk=1\nk=2\n");
    ASSERT_TRUE(first);
    EXPECT_EQ(Value(*first, u"s", u"k"), "1");
    config.OverrideDuplicateKeys = true;
    auto last = IniDataParser(config).Parse(u"[s]\nk=1\nk=2\n");
    EXPECT_EQ(Value(*last, u"s", u"k"), "2");

    auto joined = Lenient().Parse(u"[s]\na=1\n[t]\n[s]\nb=2\n");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->Sections().Count(), 2u);
    EXPECT_EQ(Value(*joined, u"s", u"b"), "2");

    IniParserConfiguration insensitive;
    insensitive.CaseInsensitive = true;
    IniDataParser parser(insensitive);
    EXPECT_THROW(parser.Parse(u"[A]\n[a]\n"), ParsingException);
    EXPECT_THROW(parser.Parse(u"[A]\nK=1\nk=2\n"), ParsingException);
    auto data = parser.Parse(u"[A]\nK=1\n");
    EXPECT_EQ(Value(*data, u"a", u"k"), "1");
    EXPECT_EQ(Value(*IniDataParser().Parse(u"[A]\nK=1\n"), u"a", u"k"), "<no section>");
}

TEST(IniParserConfiguration, DelimitersAndCommentString) {
    IniParserConfiguration config;
    EXPECT_EQ(config.CommentChar(), u';');
    EXPECT_THROW(config.SetSectionStartChar(u' '), quorvale::ArgumentException);
    EXPECT_THROW(config.SetSectionEndChar(u'='), quorvale::ArgumentException);
    EXPECT_THROW(config.SetSectionEndChar(u';'), quorvale::ArgumentException);
    try {
        config.SetSectionStartChar(u'\t');
    } catch (const quorvale::ArgumentException& ex) {
        EXPECT_EQ(std::string(ex.what()), "Invalid character for section delimiter: '\t");
    }
    config.SetCommentString(u"*");
    EXPECT_EQ(config.CommentString(), u"\\*");
    config.SetSectionStartChar(u'<');
    config.SetSectionEndChar(u'>');
    auto data = IniDataParser(config).Parse(u"*c\n<s>\nk=v\n");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Sections().GetSectionData(u"s")->LeadingComments(), std::vector<std::u16string>{u"c"});
    IniParserConfiguration copy = config;
    EXPECT_EQ(copy.SectionStartChar(), u'<');
    EXPECT_TRUE(copy.SectionRegex().IsMatch(u"<x>"));
}

TEST(IniData, TextFormAndCopies) {
    auto data = IniDataParser().Parse(u"g=1\n;c\n[s]\n;k\nk=v\n");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ToString(), u"g = 1\r\n\r\n;c\r\n[s]\r\n\r\n;k\r\nk = v\r\n");
    EXPECT_EQ(IniData().ToString(), u"");
    IniData copy = data->Clone();
    copy.Sections().GetSectionData(u"s")->Keys().Set(u"k", u"changed");
    EXPECT_EQ(Value(*data, u"s", u"k"), "v");
    EXPECT_THROW(KeyData(u""), quorvale::ArgumentException);
    EXPECT_THROW(SectionData(u""), quorvale::ArgumentException);
}

TEST(StreamIniDataParser, ReadsStreams) {
    StreamIniDataParser parser;
    EXPECT_THROW(parser.ReadData(nullptr), quorvale::ArgumentNullException);
    std::istringstream in("\xEF\xBB\xBF[s]\nk=\xC3\xA9\n");
    auto data = parser.ReadData(&in);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Sections()[u"s"]->Get(u"k")[0], u"\u00e9");
}
