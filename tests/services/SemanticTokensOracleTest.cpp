// Semantic tokens over real framework code, held against PHP's own tokenizer:
// the decoded tokens ascend and never overlap, each lies inside exactly one
// token_get_all token of the kind its rule colours (a name in code, a doc
// comment, a heredoc interpolation's part), and the full answer is the union
// of the range answers over 100-line windows. Class names in code hold up
// against PHP-Parser's resolution and reflection: an interface or enum token
// stands only on a name that resolves to an interface or enum, and every
// such name the project declares carries exactly one, over its last segment.
#include "services/SemanticTokensProvider.h"

#include "PlainTextSupport.h"

#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/SpanUtils.h"
#include "text/LineBreaks.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace quorvale::languageserver::services {
namespace {

namespace fs = std::filesystem;
using php::syntax::Span;

constexpr const char* FrameworkRoot = "/usr/share/php/Illuminate";
// EvenSample must return exactly this many paths. The per-file lists built below are all indexed
// by a path's position in the sample.
constexpr std::size_t SampleSize = 200;
constexpr int32_t Window = 100;

// Per file: "F" and then "kind start length" per token, in bytes.
constexpr const char* TokensScript = R"PHP(<?php
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $path) {
    echo "F\n";
    $at = 0;
    foreach (token_get_all(file_get_contents($path)) as $t) {
        $text = is_array($t) ? $t[1] : $t;
        $name = is_array($t) ? token_name($t[0]) : $t;
        echo $name, ' ', $at, ' ', strlen($text), "\n";
        $at += strlen($text);
    }
}
)PHP";

// One PHP token as the half-open range [Start, End). A file's tokens are stored in source order,
// which the binary searches below depend on.
struct PhpToken {
    std::string Kind;
    int32_t Start = 0; // UTF-16 units
    int32_t End = 0;
};

/// (offset, length, type, modifiers) of an answer, offsets in UTF-16 units.
using Decoded = std::tuple<int32_t, int32_t, uint32_t, uint32_t>;

std::vector<Decoded> Decode(const std::vector<uint32_t>& data, const php::syntax::ILineBreaks& lines) {
    std::vector<Decoded> tokens;
    int32_t line = 0, character = 0;
    // The bound stops before an incomplete last group, and empty data decodes to no tokens.
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        // The character delta counts from the previous token only while the line stays the same.
        // On a new line it is the column itself.
        character = data[i] == 0 ? character + static_cast<int32_t>(data[i + 1]) : static_cast<int32_t>(data[i + 1]);
        line += static_cast<int32_t>(data[i]);
        tokens.emplace_back(utils::SpanUtils::GetPos(line, character, lines), static_cast<int32_t>(data[i + 2]),
                            data[i + 3], data[i + 4]);
    }
    return tokens;
}

// PHP class names ignore ASCII case, so both sides of each lookup are folded here. The lambda
// takes unsigned char because tolower has undefined behaviour for negative values, which bytes
// above 0x7F can be where char is signed.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// The PHP token kinds a token of `type` may lie in.
bool KindFits(SemanticTokenTypes type, uint32_t modifiers, const std::string& kind) {
    using T = SemanticTokenTypes;
    // A doc comment is a single PHP token, so nearly any type may lie in it, with or without a
    // modifier. The two exceptions are types expected only in code.
    if (kind == "T_DOC_COMMENT")
        return type != T::Decorator && type != T::String;
    // From here on the holder is code, where a token must carry no modifier at all.
    if (modifiers != 0)
        return false;
    switch (type) {
    // PHP 8 reads Foo\Bar as one T_NAME_QUALIFIED token, so a token over just Bar still lies
    // inside a name. The words array, callable and static have token kinds of their own and are
    // listed beside the names.
    case T::Keyword:
    case T::Type:
    case T::Interface:
    case T::Enum:
        return kind == "T_STRING" || kind == "T_NAME_QUALIFIED" || kind == "T_NAME_FULLY_QUALIFIED" ||
               kind == "T_NAME_RELATIVE" || kind == "T_ARRAY" || kind == "T_CALLABLE" || kind == "T_STATIC";
    // The brace that opens {$a} is T_CURLY_OPEN. The closing one comes from token_get_all as a
    // bare string, so the script prints the character itself as its kind.
    case T::Decorator:
        return kind == "T_CURLY_OPEN" || kind == "}";
    case T::Variable:
        return kind == "T_VARIABLE";
    case T::Number:
        return kind == "T_LNUMBER" || kind == "T_DNUMBER";
    case T::String:
        return kind == "T_CONSTANT_ENCAPSED_STRING";
    // Types without a case, such as properties and type parameters, pass only through the doc
    // comment branch above.
    default:
        return false;
    }
}

// Runs in two stages: first the PHP tools' output is parsed into per-file tables, then each file's
// answer is checked against them, first token by token, then window by window, tag by tag and name
// by name.
TEST(SemanticTokensOracleTest, TokensAscendAndEachLiesInOnePhpTokenOfItsKind) {
    // The T_NAME_ kinds that KindFits accepts exist from PHP 8 on. Under PHP 7 a qualified name is
    // split at its separators.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null") != "8")
        QV_ORACLE_UNAVAILABLE("php 8 is not installed");
    if (!fs::is_directory(FrameworkRoot))
        QV_ORACLE_UNAVAILABLE("the framework's files are not installed");
    php::controlflow::analysis::FlowAnalysis::Install();

    const std::vector<std::string> sample = testing::EvenSample(FrameworkRoot, SampleSize);
    ASSERT_EQ(sample.size(), SampleSize);

    // The process id in the name keeps parallel runs from writing over each other's list.
    const fs::path dir = fs::temp_directory_path() / ("qv-tokens-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // This stream is a temporary and closes at the end of its statement, and `list` closes
        // with the block. Both files are therefore flushed before php opens them.
        std::ofstream(dir / "tokens.php") << TokensScript;
        std::ofstream list(dir / "list.txt");
        for (const std::string& path : sample)
            list << path << "\n";
    }
    // The script walks the list in order, so its n-th "F" row belongs to the n-th path of the
    // sample.
    std::istringstream output(quorvale::testing::ReadCommandOutput("php " + (dir / "tokens.php").string() + " " +
                                                                   (dir / "list.txt").string()));
    std::istringstream resolved(quorvale::testing::ReadCommandOutput(
        "php " + (fs::path(QV_SOURCE_DIR) / "tools/oracles/resolved_names.php").string() + " " +
        (dir / "list.txt").string() + " 2>/dev/null"));
    // The interfaces and enums PHP knows: its own, and those the packages declare.
    std::istringstream reflected(quorvale::testing::ReadCommandOutput(
        "php -r 'foreach (get_declared_interfaces() as $n) echo \"interface\\t$n\\n\";' 2>/dev/null; php " +
        (fs::path(QV_SOURCE_DIR) / "tools/oracles/class_reflection.php").string() +
        " /usr/share/php 2>/dev/null | awk -F'\\t' '$1 == \"C\" {print $6 \"\\t\" $2}'"));
    // The output of all commands is already held in the string streams, so the folder can go
    // before parsing starts.
    fs::remove_all(dir);
    std::set<std::string> interfacesOrEnums;
    for (std::string row; std::getline(reflected, row);) {
        const std::size_t tab = row.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string kind = row.substr(0, tab);
        if (kind == "interface" || kind == "enum")
            interfacesOrEnums.insert(Lower(row.substr(tab + 1)));
    }
    // A short list would make the name loop below skip nearly everything and pass without having
    // checked much.
    ASSERT_GT(interfacesOrEnums.size(), 500u) << "reflection listed the interfaces";
    // Per file: the byte offset and resolved text of each class name in code.
    std::vector<std::vector<std::pair<std::size_t, std::string>>> classNames;
    // A row "@ 3" or "! 3" opens file 3, and the "C" rows after it belong to that file. In "C 120
    // Foo\Bar x" the offset is 120 and the name Foo\Bar.
    for (std::string row; std::getline(resolved, row);) {
        if (row.starts_with("@ ") || row.starts_with("! ")) {
            // Growing to the number plus one makes back() the file just opened and leaves an empty
            // entry for any number skipped. The numbers have to ascend, as a smaller one would cut
            // entries off.
            classNames.resize(std::stoul(row.substr(2)) + 1);
            continue;
        }
        if (!row.starts_with("C ") || classNames.empty())
            continue;
        const std::size_t space = row.find(' ', 2);
        const std::size_t end = row.find(' ', space + 1);
        // When no third space follows, `end` is npos and substr takes the rest of the row.
        classNames.back().emplace_back(std::stoul(row.substr(2, space - 2)), row.substr(space + 1, end - space - 1));
    }
    // Files at the end of the list without a row get an empty entry, so classNames[f] is valid for
    // each sampled file.
    classNames.resize(sample.size());

    // Byte offsets turn into UTF-16 offsets through each file's own text.
    std::vector<std::string> texts;
    for (const std::string& path : sample) {
        // Binary mode keeps the bytes as they are on disk. The script counts with strlen, so any
        // translation of line ends would shift the offsets.
        std::ifstream in(path, std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        texts.push_back(read.str());
    }
    std::vector<std::vector<PhpToken>> phpTokens;
    std::vector<std::vector<int32_t>> unitsOf;
    std::vector<int32_t> unitsAt;
    std::string line;
    while (std::getline(output, line)) {
        if (line == "F") {
            phpTokens.emplace_back();
            const std::string& text = texts[phpTokens.size() - 1];
            // The additional slot is for the end of the text, which start + length reaches on the
            // last token.
            unitsAt.assign(text.size() + 1, 0);
            int32_t units = 0;
            for (std::size_t b = 0; b < text.size(); ++b) {
                unitsAt[b] = units;
                const auto c = static_cast<unsigned char>(text[b]);
                // Only bytes that begin a character advance the count, and four-byte sequences
                // count two units, for a surrogate pair. For the bytes C3 A9 24 the table reads 0,
                // 1, 1 and then 2 at the end, so the dollar sign at byte 2 is unit 1.
                if ((c & 0xC0) != 0x80)
                    units += c >= 0xF0 ? 2 : 1;
            }
            unitsAt[text.size()] = units;
            // The copy is for the class name check, which looks up byte offsets long after unitsAt
            // has been refilled for another file.
            unitsOf.push_back(unitsAt);
            continue;
        }
        ASSERT_FALSE(phpTokens.empty());
        // The row is read from the right, so the two numbers are found whatever the kind looks
        // like. "T_VARIABLE 6 2" gives kind T_VARIABLE, start 6 and length 2.
        const std::size_t second = line.rfind(' ');
        const std::size_t first = line.rfind(' ', second - 1);
        const std::size_t start = std::stoul(line.substr(first + 1, second - first - 1));
        const std::size_t length = std::stoul(line.substr(second + 1));
        phpTokens.back().push_back(PhpToken{line.substr(0, first), unitsAt[start], unitsAt[start + length]});
    }
    ASSERT_EQ(phpTokens.size(), sample.size()) << "php read every file of the list";

    auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    std::vector<std::pair<std::u16string, std::shared_ptr<const php::nodes::GlobalCodeNode>>> files;
    // All files enter the project before the first answer is asked for, so a name declared in a
    // later file is known when an earlier one is coloured.
    for (std::size_t f = 0; f < sample.size(); ++f) {
        std::u16string code = quorvale::text::Utf8ToUtf16(texts[f]);
        auto node = project->Add(quorvale::text::Utf8ToUtf16(sample[f]), code);
        files.emplace_back(std::move(code), std::move(node));
    }

    const SemanticTokensProvider provider;
    std::size_t total = 0, interfaces = 0, enums = 0, docs = 0, decorators = 0, namesChecked = 0, tags = 0;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const auto& [code, file] = files[f];
        std::shared_ptr<const php::syntax::ILineBreaks> lines(php::syntax::LineBreaks::Create(code));
        const testing::PlainText plain(lines);
        const auto full = provider.ResolveTokens(file->Root(), plain, 0);
        ASSERT_TRUE(full && full->data) << sample[f];
        const std::vector<Decoded> tokens = Decode(*full->data, *lines);
        total += tokens.size();
        const std::vector<PhpToken>& php = phpTokens[f];
        // Starting at -1 lets a token at offset 0 pass the strict comparison.
        int32_t previousEnd = -1, previousStart = -1;
        for (const auto& [start, length, type, modifiers] : tokens) {
            const auto kind = static_cast<SemanticTokenTypes>(type);
            const std::string where = sample[f] + " at " + std::to_string(start) + " " +
                                      quorvale::text::Utf16ToUtf8(SemanticTokensProvider::TypeName(kind));
            // Starts must strictly ascend, while a token may begin right where the one before
            // ends.
            EXPECT_GT(start, previousStart) << where;
            EXPECT_GE(start, previousEnd) << where << ": overlaps the token before";
            previousStart = start;
            previousEnd = start + length;
            // Finds the first PHP token that starts after `start`, so the one before it is the
            // holder. With PHP tokens at 0, 6 and 8, a start of 7 stops at 8 and gives the token
            // at 6. The end is checked separately against holder.End.
            const auto in = std::upper_bound(php.begin(), php.end(), start,
                                             [](int32_t at, const PhpToken& t) { return at < t.Start; });
            ASSERT_NE(in, php.begin()) << where;
            const PhpToken& holder = *(in - 1);
            EXPECT_LE(start + length, holder.End) << where << ": runs out of " << holder.Kind;
            EXPECT_TRUE(KindFits(kind, modifiers, holder.Kind)) << where << " inside " << holder.Kind;
            interfaces += kind == SemanticTokenTypes::Interface;
            enums += kind == SemanticTokenTypes::Enum;
            docs += holder.Kind == "T_DOC_COMMENT";
            decorators += kind == SemanticTokenTypes::Decorator;
        }

        // Two neighbouring windows may both return a token at their border, and the set merges the
        // copies. It also sorts by offset, so the comparison holds only if the full answer is in
        // that order too.
        std::set<Decoded> windows;
        // The bound is inclusive, so a window may begin at line Count() itself: a count of 100
        // gives windows at 0 and 100.
        for (int32_t first = 0; first <= lines->Count(); first += Window) {
            // The last window can end at a line number beyond the text, so this relies on ToSpan
            // accepting such a position.
            const Span filter = utils::SpanUtils::ToSpan(
                text::LineRange(text::LinePosition(first, 0), text::LinePosition(first + Window, 0)), *lines);
            const auto part = provider.ResolveTokens(file->Root(), plain, 0, filter);
            ASSERT_TRUE(part && part->data);
            for (const Decoded& token : Decode(*part->data, *lines))
                windows.insert(token);
        }
        EXPECT_EQ(std::vector<Decoded>(windows.begin(), windows.end()), tokens) << sample[f];

        // Every tag at the start of a doc comment's line is one keyword token
        // over its at sign and name.
        for (const PhpToken& comment : php) {
            if (comment.Kind != "T_DOC_COMMENT")
                continue;
            int32_t at = comment.Start;
            while (at < comment.End) {
                int32_t i = at;
                while (i < comment.End && (code[i] == u' ' || code[i] == u'\t'))
                    ++i;
                // The first line opens with the comment mark, later lines with at most one star.
                // In " * @param" the scan passes blank, star and blank and stops at the at sign.
                // Tags further along a line are not looked for.
                if (i == comment.Start && code.compare(i, 3, u"/**") == 0)
                    i += 3;
                else if (i < comment.End && code[i] == u'*')
                    ++i;
                while (i < comment.End && (code[i] == u' ' || code[i] == u'\t'))
                    ++i;
                if (i + 1 < comment.End && code[i] == u'@' && std::isalpha(static_cast<unsigned char>(code[i + 1]))) {
                    // The name may hold letters, digits, hyphen, underscore, backslash and colon,
                    // so @property-read is one token of 14 units.
                    int32_t end = i + 1;
                    while (end < comment.End &&
                           (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == u'-' ||
                            code[end] == u'_' || code[end] == u'\\' || code[end] == u':'))
                        ++end;
                    ++tags;
                    // The tag itself carries no documentation modifier, hence the 0. The binary
                    // search compares whole tuples and needs the ascending order checked above.
                    const Decoded keyword{i, end - i, static_cast<uint32_t>(SemanticTokenTypes::Keyword), 0};
                    EXPECT_TRUE(std::binary_search(tokens.begin(), tokens.end(), keyword))
                        << sample[f] << " at " << i << ": the tag "
                        << quorvale::text::Utf16ToUtf8(code.substr(i, end - i)) << " is no keyword token";
                }
                // Moves to the line after `at`. Once that lies past the comment's end, the loop
                // condition stops the scan.
                const std::size_t next = code.find(u'\n', static_cast<std::size_t>(at));
                if (next == std::u16string::npos)
                    break;
                at = static_cast<int32_t>(next) + 1;
            }
        }

        // names an interface or enum.
        std::map<int32_t, std::pair<int32_t, bool>> names; // start -> (end, interface or enum)
        for (const auto& [byte, name] : classNames[f]) {
            if (byte >= unitsOf[f].size())
                continue;
            const int32_t start = unitsOf[f][byte];
            // The name must begin exactly where a PHP token begins. Otherwise there is no token
            // whose end could be compared, and the name is passed over.
            const auto in = std::lower_bound(php.begin(), php.end(), start,
                                             [](const PhpToken& t, int32_t at) { return t.Start < at; });
            if (in == php.end() || in->Start != start)
                continue;
            // Recorded before the filter below, because the reverse check also has to accept
            // tokens on interfaces that the project's tables do not hold.
            names[start] = std::make_pair(in->End, interfacesOrEnums.contains(Lower(name)));
            if (!interfacesOrEnums.contains(Lower(name)) ||
                !project->Tables()->GetClass(
                    php::syntax::QualifiedName::Parse(quorvale::text::Utf8ToUtf16(name), true)))
                continue;
            ++namesChecked;
            std::size_t over = 0;
            // Counts the interface and enum tokens within the name. For Foo\Bar at 10 to 17 the
            // expected token covers 14 to 17, ending where the name ends.
            for (const auto& [at, length, type, modifiers] : tokens) {
                const auto kind = static_cast<SemanticTokenTypes>(type);
                if (at >= start && at + length <= in->End &&
                    (kind == SemanticTokenTypes::Interface || kind == SemanticTokenTypes::Enum)) {
                    ++over;
                    EXPECT_EQ(at + length, in->End) << sample[f] << " " << name << ": not over the last segment";
                }
            }
            EXPECT_EQ(over, 1u) << sample[f] << " at " << start << ": " << name;
        }
        // The reverse direction: an interface or enum token in code has to lie on a recorded name.
        // Tokens with a modifier are left out, since KindFits admits those in doc comments alone.
        for (const auto& [at, length, type, modifiers] : tokens) {
            const auto kind = static_cast<SemanticTokenTypes>(type);
            if (modifiers != 0 || (kind != SemanticTokenTypes::Interface && kind != SemanticTokenTypes::Enum))
                continue;
            // Steps back from the first name after the token to the last one starting at or before
            // it. The short circuit keeps the decrement from running at begin(). A token at 14 of
            // length 3 finds the name at 10, whose end 17 covers it.
            auto name = names.upper_bound(at);
            const bool onOne = name != names.begin() && (--name)->second.first >= at + length && name->second.second;
            EXPECT_TRUE(onOne) << sample[f] << " at " << at << ": an interface or enum token on no such name";
        }
    }
    // The sample has enough of each kind for the checks to mean something.
    EXPECT_GT(total, 10000u);
    // Enums and heredoc braces have no minimum here and are only printed, so a sample without them
    // still passes.
    EXPECT_GT(interfaces, 100u);
    EXPECT_GT(docs, 5000u);
    EXPECT_GT(namesChecked, 50u);
    EXPECT_GT(tags, 3000u);
    std::cout << "tokens " << total << ", interfaces " << interfaces << ", enums " << enums << ", in doc comments "
              << docs << ", heredoc braces " << decorators << ", interface names checked " << namesChecked << ", tags "
              << tags << "\n";
}

} // namespace
} // namespace quorvale::languageserver::services
