// Generated doc blocks: the declaration below a typed "/**", the block's
// tags and summary, the user's settings, plain and snippet forms.
#include "services/PHPDocSnippet.h"

#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "text/TextUtils.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvale::languageserver::utils {
namespace {

using jsonrpc::RawJson;

// Failure messages are byte streams, so the UTF-16 texts are converted before they are printed.
std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

/// Line breaks compared as "\n".
std::u16string Neutral(std::u16string text) {
    // Erasing the "\r" leaves the "\n" at the same index, so the search goes on from there without
    // skipping a following pair. A "\r" with no "\n" after it is kept and would show up as a
    // difference.
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at))
        text.erase(at, 1);
    return text;
}

// The parse result is dereferenced at once, so the argument has to be valid JSON. The false is the
// single-line default, used when the JSON doesn't set that member.
PHPDocSnippetSetting Setting(std::string_view json) {
    return PHPDocSnippetSetting::FromJson(*RawJson::Parse(json), false);
}

// Each test gets a new fixture, but Block may be called many times within one test. Every call
// builds its own project and file from the code it is given.
class PHPDocSnippetTest : public ::testing::Test {
protected:
    // Both calls are static, so they act on state beyond the fixture. Running them before each
    // test gives all of them the same starting point, with no visitor factory set.
    void SetUp() override {
        php::controlflow::analysis::FlowAnalysis::Install();
        php::controlflow::analysis::State::SetVisitorFactory(nullptr);
    }

    /// The block that replaces the line "/**" (or "/** */") of `code`, as the
    /// typing trigger makes it: the line emptied, the text parsed, the
    /// declaration found on the next line.
    std::optional<std::u16string> Block(std::u16string code, bool snippet, const PHPDocSnippetSettings* settings = {},
                                        bool withProject = false, bool fullyQualified = false) {
        // In the loop, start and end bound one line. On the last line end is npos, and substr then
        // clamps the length to what is left.
        std::size_t start = 0;
        std::size_t end = 0;
        for (;;) {
            end = code.find(u'\n', start);
            std::u16string_view line = std::u16string_view(code).substr(start, end - start);
            // Only leading blanks are dropped. Anything after the marker on its line makes the
            // comparison fail and the search move on.
            while (!line.empty() && (line.front() == u' ' || line.front() == u'\t'))
                line.remove_prefix(1);
            if (line == u"/**" || line == u"/** */")
                break;
            if (end == std::u16string::npos)
                throw std::invalid_argument("no /** line");
            start = end + 1;
        }
        const std::u16string text = code.substr(0, start) + u"\n" + code.substr(end + 1);
        project_ = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
        file_ = project_->Add(u"/w/a.php", text);
        const int32_t next = static_cast<int32_t>(start + 1);
        // The range covers the next line with its line break, or runs to the end of the text when
        // there is none. In the class Foo example the break is at 19, so the length is 20 - 7 =
        // 13.
        const std::size_t nextEnd = text.find(u'\n', static_cast<std::size_t>(next));
        const int32_t length =
            static_cast<int32_t>((nextEnd == std::u16string::npos ? text.size() : nextEnd + 1)) - next;
        // The resolver gets the range of that one line, so a declaration further down isn't picked
        // up. A blank line after the marker therefore yields no block.
        PHPDocDeclarationResolver resolver(next, length);
        if (!resolver.Resolve(file_->Root().Statements()))
            return std::nullopt;
        // The declaration's own indentation.
        const int32_t anchor = PHPDocSnippet::BlockAnchor(*resolver.Found());
        // The search starts one before the anchor, so a break at the anchor itself isn't taken for
        // the start of its line; anchor 0 is kept from going negative. In "<?php\n\n    function",
        // an anchor of 11 finds the break at 6, giving a line start of 7 and an indent of four
        // blanks.
        std::size_t lineStart = text.rfind(u'\n', static_cast<std::size_t>(anchor == 0 ? 0 : anchor - 1));
        lineStart = lineStart == std::u16string::npos ? 0 : lineStart + 1;
        std::size_t indentEnd = lineStart;
        while (indentEnd < text.size() && (text[indentEnd] == u' ' || text[indentEnd] == u'\t'))
            ++indentEnd;
        PHPDocSnippet::BlockOptions options;
        // Without a project, types that have to be inferred come out as mixed. The tests use this
        // switch to compare both results for the same code.
        options.Project = withProject ? project_.get() : nullptr;
        options.Settings = settings;
        options.FullyQualified = fullyQualified;
        std::optional<std::u16string> block = PHPDocSnippet::BuildBlock(resolver, options, snippet, u"\r\n",
                                                                        text.substr(lineStart, indentEnd - lineStart));
        // The built block ends at its closing line without a break. One is added here so that the
        // expected texts can end in "\n", and then all breaks are made neutral.
        if (block)
            *block = Neutral(*block + u"\r\n");
        return block;
    }

    // Kept as members so that the project and the syntax tree stay alive while the resolver and
    // its found declaration are in use. The next Block call replaces them.
    std::shared_ptr<php::controlflow::analysis::testing::FlowProject> project_;
    std::shared_ptr<const php::nodes::GlobalCodeNode> file_;
};

// Tab stops are numbered in the order of the lines: 1 for the summary, 2 and 3 for the parameter
// types, 4 for the return type, and $0 behind the block. The dollar of a variable name is escaped
// in the snippet and bare in the plain form. A variadic parameter is documented as array.
TEST_F(PHPDocSnippetTest, AFunctionGetsItsSummaryParametersAndReturn) {
    EXPECT_EQ(Block(u"<?php\n    /**\n    function f(int $a, ...$rest): string { return 'x'; }\n", true),
              u"    /**\n"
              u"     * ${1:Summary of f}\n"
              u"     * @param ${2:int} \\$a\n"
              u"     * @param ${3:array} \\$rest\n"
              u"     * @return ${4:string}\n"
              u"     */$0\n");
    EXPECT_EQ(Block(u"<?php\n/**\nfunction f(int $a, ...$rest): string { return 'x'; }\n", false),
              u"/**\n * Summary of f\n * @param int $a\n * @param array $rest\n * @return string\n */\n");
}

// A bare return gives void and a yield gives Generator, with a leading backslash inside a
// namespace. A returned 1 is mixed without a project and int with one. A constructor gets no
// return tag.
TEST_F(PHPDocSnippetTest, ReturnTags) {
    const struct {
        const char16_t* code;
        // The two h() rows differ in this flag alone, which isolates what the project adds to the
        // result.
        bool withProject;
        const char16_t* returnLine; // nullptr: no return tag
    } cases[] = {
        {u"<?php\n/**\nfunction f($x) { if ($x) return; echo 1; }\n", false, u" * @return void"},
        {u"<?php\n/**\nfunction g() { yield 1; }\n", false, u" * @return Generator"},
        {u"<?php\nnamespace N;\n/**\nfunction g() { yield 1; }\n", false, u" * @return \\Generator"},
        {u"<?php\n/**\nfunction h() { return 1; }\n", false, u" * @return mixed"},
        {u"<?php\n/**\nfunction h() { return 1; }\n", true, u" * @return int"},
        {u"<?php\nclass C {\n/**\nfunction __construct() {}\n}\n", false, nullptr},
        // What nested routines return, throw or yield is theirs.
        {u"<?php\n/**\nfunction f() {\n    array_map(function ($x) { return $x; }, []);\n}\n", false,
         u" * @return void"},
        {u"<?php\n/**\nfunction f() {\n    $g = function () { yield 1; };\n}\n", false, u" * @return void"},
        {u"<?php\n/**\nfunction f() {\n    $g = fn() => throw new E();\n}\n", false, u" * @return void"},
    };
    for (const auto& c : cases) {
        const std::optional<std::u16string> block = Block(c.code, false, nullptr, c.withProject);
        // The block is dereferenced below, so a missing one has to end the test here and not just
        // be recorded.
        ASSERT_TRUE(block) << Utf8(c.code);
        // The "\n" is part of the search, so "@return int" can't be satisfied by the beginning of
        // a longer type.
        if (c.returnLine)
            EXPECT_NE(block->find(std::u16string(c.returnLine) + u"\n"), std::u16string::npos) << Utf8(c.code) << "\n"
                                                                                               << Utf8(*block);
        else
            EXPECT_EQ(block->find(u"@return"), std::u16string::npos) << Utf8(*block);
        // No row throws in its own body. The arrow function that throws E is the row that would
        // fail if nested routines were counted.
        EXPECT_EQ(block->find(u"@throws"), std::u16string::npos) << Utf8(*block);
    }
}

// Oops is thrown twice but listed once, under the name the code uses and not as Lib\Oops. Throwing
// the variable $e adds no tag, since no class is created there. The throws tag stands between the
// parameters and the return.
TEST_F(PHPDocSnippetTest, ThrowsNameEachDirectlyMadeClassOnce) {
    const std::optional<std::u16string> block =
        Block(u"<?php\nnamespace App;\nuse Lib\\Oops;\n/**\nfunction f($e) { if ($e) throw new Oops(); "
              u"throw new Oops('again'); throw $e; }\n",
              false);
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, u"/**\n * Summary of f\n * @param mixed $e\n * @throws Oops\n * @return void\n */\n");
}

// A nullable int is written as int|null. A constant list is described by its last entry, here B
// with the type of 2. A define call has a summary without a name, while global statements and
// plain variables have tags but no summary.
TEST_F(PHPDocSnippetTest, DeclarationsOfEveryKind) {
    const struct {
        const char16_t* code;
        const char16_t* plain;
    } cases[] = {
        {u"<?php\n/**\nclass Foo {}\n", u"/**\n * Summary of Foo\n */\n"},
        {u"<?php\nclass C {\n    /**\n    public ?int $p;\n}\n",
         u"    /**\n     * Summary of p\n     * @var int|null\n     */\n"},
        {u"<?php\nclass C {\n    /**\n    const A = 'x', B = 2;\n}\n",
         u"    /**\n     * Summary of B\n     * @var int\n     */\n"},
        {u"<?php\n/**\ndefine('X', 1);\n", u"/**\n * Summary\n */\n"},
        {u"<?php\nfunction f() {\n    /**\n    global $a, $b;\n}\n",
         u"    /**\n     * @global mixed $a\n     * @global mixed $b\n     */\n"},
        {u"<?php\n/**\n$x = 5;\n", u"/**\n * @var mixed\n */\n"},
        {u"<?php\n/**\nnamespace A\\B;\n", u"/**\n * Summary of namespace A\\B\n */\n"},
        // Found by the corpus oracle: a tag needs a type, and func_get_args()
        // adds no parameter anybody writes.
        {u"<?php\nclass C {\n    /**\n    public $p;\n}\n",
         u"    /**\n     * Summary of p\n     * @var mixed\n     */\n"},
        {u"<?php\n/**\nfunction f($a) {\n    return func_get_args();\n}\n",
         u"/**\n * Summary of f\n * @param mixed $a\n * @return mixed\n */\n"},
    };
    for (const auto& c : cases) {
        const std::optional<std::u16string> block = Block(c.code, false);
        ASSERT_TRUE(block) << Utf8(c.code);
        // The whole block is compared, so the indentation, the order of the lines and the absence
        // of further tags are checked too.
        EXPECT_EQ(*block, c.plain) << Utf8(c.code);
    }
    // The line after the marker is empty here, and the echo below it must not be reached.
    EXPECT_FALSE(Block(u"<?php\n/**\n\necho 1;\n", false));
}

// One settings object is changed step by step, so earlier members stay in force. This does no
// harm, since each step looks at a declaration kind whose member was just set.
TEST_F(PHPDocSnippetTest, SettingsShapeTheBlock) {
    PHPDocSnippetSettings settings;
    // False removes the return tag that the int type would have given, the empty summary drops
    // that line, and the since tag is added with its text. Only the since line is left.
    settings.Function = Setting(R"({"@return": false, "@since": "1.0", "summary": ""})");
    EXPECT_EQ(Block(u"<?php\n/**\nfunction f(): int { return 1; }\n", false, &settings), u"/**\n * @since 1.0\n */\n");
    // A summary that isn't a string also removes the summary line, while the tags taken from the
    // code stay.
    settings.Function = Setting(R"({"summary": 5})");
    EXPECT_EQ(Block(u"<?php\n/**\nfunction f() {}\n", false, &settings), u"/**\n * @return void\n */\n");
    // A plain false switches the whole declaration kind off, so there is no block at all, not an
    // empty one.
    settings.Function = Setting("false");
    EXPECT_FALSE(Block(u"<?php\n/**\nfunction f() {}\n", false, &settings));
    // A define call never gets the setting's tags.
    settings.Variable = Setting(R"({"@since": "1.0"})");
    EXPECT_EQ(Block(u"<?php\n/**\ndefine('X', 1);\n", true, &settings), u"/**\n * ${1:Summary}\n */$0\n");
    // A single-line property block without a code summary.
    settings.Property = Setting(R"({"singleline": true})");
    EXPECT_EQ(Block(u"<?php\nclass C {\n    /**\n    public string $p;\n}\n", false, &settings),
              u"    /** @var string */\n");
    // The block typed as "/** */" in one change.
    EXPECT_EQ(Block(u"<?php\n/** */\nclass Foo {}\n", false), u"/**\n * Summary of Foo\n */\n");
}

// A bare false disables the setting, while a value of another unfitting kind leaves the defaults:
// enabled and without tags.
TEST_F(PHPDocSnippetTest, FromJsonReadsEachMember) {
    const PHPDocSnippetSetting off = Setting("false");
    EXPECT_FALSE(off.Enabled);
    const PHPDocSnippetSetting other = Setting("\"text\"");
    EXPECT_TRUE(other.Enabled);
    EXPECT_TRUE(other.Tags.empty());
    // "Enable", "SingleLine" and "Summary" are written with capitals here and still read, as the
    // lower-case names are in the test above. The number under "@x" and the empty key are dropped,
    // which leaves two tags in the order of the JSON, their "@" removed.
    const PHPDocSnippetSetting full = Setting(
        R"({"Enable": false, "SingleLine": true, "@author": "me", "@see": null, "@x": 3, "": 1, "Summary": "S"})");
    EXPECT_FALSE(full.Enabled);
    EXPECT_TRUE(full.SingleLine);
    // The tags are indexed below, so a wrong count has to stop the test.
    ASSERT_EQ(full.Tags.size(), 2u);
    EXPECT_EQ(full.Tags[0].Name, u"author");
    EXPECT_EQ(full.Tags[0].Template, std::optional<std::u16string>(u"me"));
    EXPECT_EQ(full.Tags[1].Name, u"see");
    // Null keeps the tag but gives it no template, which differs from a tag that isn't mentioned.
    EXPECT_FALSE(full.Tags[1].Template);
    EXPECT_EQ(full.Summary, std::optional<std::u16string>(u"S"));
    // With no member given, the second argument decides the single-line form.
    EXPECT_TRUE(PHPDocSnippetSetting::FromJson(*RawJson::Parse("{}"), true).SingleLine);
}

// The same content is rendered both ways. The summary is literal text, so its dollar, closing
// brace and backslash are escaped for the snippet only.
TEST_F(PHPDocSnippetTest, SnippetDefaultsAreEscapedAndPlainTextIsNot) {
    SnippetContent content;
    content.AddLine(u"/**");
    content.AddSummary(std::u16string_view(u"Uses $x } and \\ here"), nullptr);
    // Text passed to AddTag is already in snippet form: "$$" stands for one literal dollar,
    // written as "\$" in the snippet and "$" in plain text. The placeholder gets number 2, after
    // the summary's 1.
    content.AddTag(u"global", content.Placeholder(u"mixed") + u" $$g");
    content.AddLine(u" */");
    EXPECT_EQ(Neutral(content.GetVsCodeSnippet(false)),
              u"/**\n * ${1:Uses \\$x \\} and \\\\ here}\n * @global ${2:mixed} \\$g\n */$0");
    EXPECT_EQ(Neutral(content.ToString()), u"/**\n * Uses $x } and \\ here\n * @global mixed $g\n */");
    // A template's own tab stops read as their defaults in plain text.
    PHPDocSnippetSetting setting = Setting(R"({"@since": "${1:1.0}"})");
    SnippetContent templated;
    templated.AddLine(u"/**");
    // The tag from the code comes first and the setting's tag follows. With true, ToString joins
    // the lines into one and drops their leading asterisks.
    templated.AddTags(&setting, {{u"var", templated.Placeholder(u"int")}});
    templated.AddLine(u" */");
    EXPECT_EQ(Neutral(templated.ToString(true)), u"/** @var int @since 1.0 */");
}

// Tag names are given without "@", and the snippet starts with it. The same string is reused for
// each call, so every comparison depends on the call before it having filled it.
TEST_F(PHPDocSnippetTest, TagSnippets) {
    std::u16string snippet;
    ASSERT_TRUE(PHPDocTagsHelper::TryGetTagSnippet(u"author", snippet));
    const std::u16string author = snippet;
    // Only the beginning and the end are compared, which leaves the default name between them
    // open.
    EXPECT_TRUE(snippet.starts_with(u"@author ${1:")) << Utf8(snippet);
    EXPECT_TRUE(snippet.ends_with(u"} <${2:email}>")) << Utf8(snippet);
    ASSERT_TRUE(PHPDocTagsHelper::TryGetTagSnippet(u"copyright", snippet));
    EXPECT_TRUE(snippet.starts_with(u"@copyright ${1:20")) << Utf8(snippet);
    ASSERT_TRUE(PHPDocTagsHelper::TryGetTagSnippet(u"source", snippet));
    EXPECT_EQ(snippet, u"@source ${1:location} ${2:description}");
    // Only the exact names are ours; other spellings are the catalogue's.
    ASSERT_TRUE(PHPDocTagsHelper::TryGetTagSnippet(u"Author", snippet));
    EXPECT_EQ(snippet, u"@author ${1:name} <${2:email}>");
    EXPECT_TRUE(PHPDocTagsHelper::TryGetTagSnippet(u"param", snippet));
    // An unknown name is reported through the return value, so callers have to test it before they
    // use the snippet.
    EXPECT_FALSE(PHPDocTagsHelper::TryGetTagSnippet(u"no-such-tag", snippet));
}

} // namespace
} // namespace quorvale::languageserver::utils
