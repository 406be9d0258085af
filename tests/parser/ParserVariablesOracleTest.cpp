// String values against the PHP-Parser library (Debian's php-parser) over the
// corpus: every interpolated string has the same literal parts with the same
// values, and every string literal with escapes, every heredoc and nowdoc and
// every text offset inside a string has the same value.
#include "CorpusFiles.h"
#include "OracleAvailability.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <unistd.h>

namespace quorvale::php::syntax {
namespace {

namespace fs = std::filesystem;

// The same path is written out again in the PHP script below, so both have to change together;
// this copy only serves the existence check that comes before the run.
constexpr const char* PhpParserAutoload = "/usr/share/php/PhpParser/autoload.php";

// Prints, per file that PHP-Parser reads: "F index", then "S pos hex" for a
// string literal whose text has a backslash or does not start with a quote,
// and "E pos part..." for an interpolated string, a literal part as its value
// in hex followed by "h" and any other part as "V". Positions are bytes.
constexpr const char* Script = R"PHP(<?php
require '/usr/share/php/PhpParser/autoload.php';
use PhpParser\Node;
$lexer = new PhpParser\Lexer\Emulative(['usedAttributes' => ['startFilePos', 'endFilePos']]);
$parser = (new PhpParser\ParserFactory)->create(PhpParser\ParserFactory::ONLY_PHP7, $lexer);
$finder = new PhpParser\NodeFinder;
$out = fopen($argv[2], 'w');
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $i => $file) {
    $code = file_get_contents($file);
    try {
        $ast = $parser->parse($code);
    } catch (Throwable $e) {
        continue;
    }
    fwrite($out, "F $i\n");
    $nodes = $finder->find($ast, fn($n) => $n instanceof Node\Scalar\String_ || $n instanceof Node\Scalar\Encapsed
                                            || $n instanceof Node\Expr\ShellExec);
    foreach ($nodes as $node) {
        $start = $node->getAttribute('startFilePos');
        if ($node instanceof Node\Scalar\String_) {
            $raw = substr($code, $start, $node->getAttribute('endFilePos') - $start + 1);
            if (strpos($raw, '\\') === false && ($raw[0] === '"' || $raw[0] === "'"))
                continue;
            fwrite($out, "S $start " . bin2hex($node->value) . "\n");
            continue;
        }
        $parts = [];
        foreach ($node->parts as $part)
            if (!($part instanceof Node\Scalar\EncapsedStringPart) || $part->value !== '')
                $parts[] = $part instanceof Node\Scalar\EncapsedStringPart ? bin2hex($part->value) . 'h' : 'V';
        fwrite($out, "E $start " . implode(' ', $parts) . "\n");
    }
}
)PHP";

// Writes two lowercase digits for each byte, as PHP's bin2hex does, because payloads are later
// compared as plain text. The unsigned loop variable matters: a byte such as 0xC3 must index the
// digits with 12 and 3, where a signed char would give a negative index.
std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses Hex and bin2hex pair by pair, so "6162" gives "ab" and an empty payload gives an empty
// string. A lone last digit is ignored, and std::stoi throws on a pair that does not begin with a
// hex digit.
std::string Unhex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

/// The value of a literal in UTF-8 (escaped bytes decoded as the file's
/// encoding does); none for bytes that have no text.
std::optional<std::string> PartValue(const ast::IStringLiteralValue& literal) {
    if (dynamic_cast<const ast::BinaryStringLiteral*>(&literal))
        return std::nullopt;
    return text::Utf16ToUtf8(literal.ToString());
}

// For 'S' the payload is the value in hex, for 'E' the parts joined by single spaces: "a$b"
// becomes "61h V". A literal that has no text is written as "?", which no hex payload can equal.
struct Entry {
    char Kind; // 'S' or 'E'
    std::string Payload;
};

/// Our entries of one tree, keyed by byte position.
class Collector {
public:
    // Spans count UTF-16 units while PHP-Parser counts bytes, so this table gives the byte offset
    // of each unit. In a text that starts with U+00E9 and "$a", unit 1 maps to byte 2. The extra
    // last slot lets a span that starts at the end of the text be mapped too.
    Collector(ast::LangElement* root, std::u16string_view text) {
        bytes_.resize(text.size() + 1);
        int32_t at = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes_[i] = at;
            char16_t c = text[i];
            // A surrogate pair takes four bytes in UTF-8: the high half adds all four and the low
            // half none, so the unit after the pair gets the right offset.
            at += c < 0x80                       ? 1
                  : c < 0x800                    ? 2
                  : (c >= 0xD800 && c <= 0xDBFF) ? 4
                  : (c >= 0xDC00 && c <= 0xDFFF) ? 0
                                                 : 3;
        }
        bytes_[text.size()] = at;
        // The walk looks positions up in bytes_, so the table has to be complete before it starts.
        Walk(root);
    }
    const std::map<int32_t, Entry>& Entries() const { return entries_; }

private:
    // Nodes without a usable span get -1, a key that matches no byte offset. All such nodes share
    // that one key, and the last one visited wins.
    int32_t BytePosition(const ast::LangElement* node) const {
        Span span = node->Span();
        if (!span.IsValid() || static_cast<std::size_t>(span.Start()) >= bytes_.size())
            return -1;
        return bytes_[static_cast<std::size_t>(span.Start())];
    }

    // Builds the payload of an 'E' entry in the format the script prints. A body that is not a
    // concatenation counts as a single part, and a null body gives an empty payload.
    std::string Parts(ast::Expression* body) {
        std::vector<ast::Expression*> parts;
        if (auto* concat = dynamic_cast<ast::ConcatEx*>(body))
            parts.assign(concat->Expressions().begin(), concat->Expressions().end());
        else if (body)
            parts.push_back(body);
        std::string out;
        for (ast::Expression* part : parts) {
            // Marking comes before the test for emptiness, so that an empty literal part is not
            // recorded later as a string of its own. Only the part itself is marked: in "$a[x]"
            // the part becomes "V", and the walk still reaches x and records it as 'S'.
            consumed_.insert(part);
            std::string item = "V";
            if (auto* literal = dynamic_cast<ast::IStringLiteralValue*>(part)) {
                std::optional<std::string> value = PartValue(*literal);
                if (value && value->empty())
                    continue;
                item = value ? Hex(*value) + "h" : "?";
            }
            if (!out.empty())
                out += ' ';
            out += item;
        }
        return out;
    }

    // Records at most one entry per node. It has to see a parent before its children, because the
    // parent decides which literals are already covered by its own entry.
    void Visit(ast::LangElement* node) {
        if (consumed_.count(node))
            return;
        int32_t at = BytePosition(node);
        if (auto* shell = dynamic_cast<ast::ShellEx*>(node)) {
            // A command without variables is a bare literal that starts where the shell expression
            // does. Parts marks it as consumed, otherwise its 'S' entry would replace the 'E'
            // entry under the same key. Any other command is recorded when the walk reaches it as
            // a child.
            if (dynamic_cast<ast::IStringLiteralValue*>(shell->Command()))
                entries_[at] = {'E', Parts(shell->Command())};
            return;
        }
        auto* encapsed = dynamic_cast<ast::StringEncapsedExpression*>(node);
        if (encapsed) {
            ast::Expression* body = encapsed->Expression();
            auto* literal = dynamic_cast<ast::IStringLiteralValue*>(body);
            // PHP-Parser has a plain string node for a heredoc or nowdoc without interpolation, so
            // this is an 'S' entry. It is keyed by the start of the whole heredoc, not by that of
            // its body, as startFilePos is.
            if (literal &&
                (dynamic_cast<ast::HereDocExpression*>(node) || dynamic_cast<ast::NowDocExpression*>(node))) {
                consumed_.insert(body);
                std::optional<std::string> value = PartValue(*literal);
                entries_[at] = {'S', value ? Hex(*value) : "?"};
            } else {
                entries_[at] = {'E', Parts(body)};
            }
            return;
        }
        // Literals without escapes are recorded as well, although the script leaves out the quoted
        // ones. The extra entries do no harm, since the test only looks up positions that PHP
        // printed.
        if (auto* literal = dynamic_cast<ast::IStringLiteralValue*>(node)) {
            std::optional<std::string> value = PartValue(*literal);
            entries_[at] = {'S', value ? Hex(*value) : "?"};
        }
    }

    // Walks with its own stack, so deeply nested trees do not use up the call stack. A node is
    // visited before its children are pushed, which is the order consumed_ depends on. The root
    // must not be null.
    void Walk(ast::LangElement* root) {
        helpers::TraverseChildrenVisitor visitor;
        std::vector<ast::LangElement*> stack{root}, children;
        while (!stack.empty()) {
            ast::LangElement* node = stack.back();
            stack.pop_back();
            Visit(node);
            children.clear();
            visitor.CollectChildren(node, &children);
            for (ast::LangElement* child : children)
                if (child)
                    stack.push_back(child);
        }
    }

    std::vector<int32_t> bytes_;
    std::map<int32_t, Entry> entries_;
    // Literals already counted in the entry of an enclosing string, shell command or heredoc.
    std::unordered_set<const ast::LangElement*> consumed_;
};

// Binary mode keeps line ends as they are, so that offsets agree with those PHP counts in the same
// file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// PHP runs once over the whole corpus and leaves its entries in a file; each source is then parsed
// here and its entries are looked up by position. The comparison goes one way: a string that only
// our tree has is not reported.
TEST(ParserVariablesOracleTest, StringValuesEqualPhpParsersOverTheCorpus) {
    if (std::system("php -v >/dev/null 2>&1") != 0 || !fs::exists(PhpParserAutoload))
        QV_ORACLE_UNAVAILABLE("php or the php-parser package is not installed");
    std::vector<std::string> files = ::quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no corpus installed");

    // The process id keeps test runs that overlap in time out of each other's files.
    fs::path work = fs::temp_directory_path() / ("qv-strings-" + std::to_string(::getpid()));
    fs::create_directories(work);
    {
        // The inner block closes the list before PHP reads it. The line number in the list is the
        // index the script prints after "F", and so the index into files.
        std::ofstream(work / "strings.php") << Script;
        std::ofstream list(work / "files.txt");
        for (const std::string& file : files)
            list << file << '\n';
    }
    std::string command = "php -d memory_limit=4G " + (work / "strings.php").string() + " " +
                          (work / "files.txt").string() + " " + (work / "out.txt").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    // PHP-Parser's entries per file index.
    std::map<std::size_t, std::vector<std::pair<int32_t, Entry>>> expected;
    {
        std::ifstream in(work / "out.txt");
        std::string line;
        // Points into the map while more files are added, which is fine because inserting into a
        // std::map does not move its elements.
        std::vector<std::pair<int32_t, Entry>>* current = nullptr;
        while (std::getline(in, line)) {
            if (line.size() < 2)
                continue;
            if (line[0] == 'F') {
                current = &expected[std::stoul(line.substr(2))];
                continue;
            }
            // For "S 12 6162" this finds the space after 12, giving position 12 and payload
            // "6162". An empty string is printed as "S 12 " and yields an empty payload.
            std::size_t space = line.find(' ', 2);
            int32_t at = std::stoi(line.substr(2, space - 2));
            std::string payload = space == std::string::npos ? "" : line.substr(space + 1);
            if (current)
                current->push_back({at, Entry{line[0], payload}});
        }
    }
    fs::remove_all(work);
    // If PHP could read none of the files, the loops below would have nothing to compare.
    ASSERT_FALSE(expected.empty());

    int compared = 0, bytes = 0, mismatches = 0, noTree = 0;
    std::ostringstream report;
    for (const auto& [index, entries] : expected) {
        std::string source = ReadFile(files[index]);
        if (!text::IsValidUtf8(source))
            continue; // positions and values of other encodings are not comparable
        std::u16string text = text::Utf8ToUtf16(source);
        auto unit = CodeSourceUnit::ParseCode(text, u"corpus.php", nullptr, nullptr, LanguageFeatures::PhpLevel82,
                                              LexicalStates::INITIAL, 0);
        // A file that PHP reads but that gives no tree here is counted and printed, but does not
        // fail the test.
        if (!unit->Ast()) {
            ++noTree;
            continue;
        }
        // The collector gets the very text that was parsed, since the spans index into it.
        Collector ours(unit->Ast(), text);
        for (const auto& [at, entry] : entries) {
            // Tells whether the value PHP found is valid UTF-8. PHP's value for "\xFF" is the
            // single byte ff, which is not, so that entry goes to the bytes counter. For 'E' one
            // such part is enough; the trailing "h" is cut off before decoding.
            bool text8 = true;
            if (entry.Kind == 'S') {
                text8 = text::IsValidUtf8(Unhex(entry.Payload));
            } else {
                std::istringstream parts(entry.Payload);
                std::string part;
                while (parts >> part)
                    if (part != "V" && !text::IsValidUtf8(Unhex(part.substr(0, part.size() - 1))))
                        text8 = false;
            }
            if (!text8) {
                ++bytes; // raw bytes are kept as text of the file's encoding
                continue;
            }
            ++compared;
            auto found = ours.Entries().find(at);
            if (found != ours.Entries().end() && found->second.Kind == entry.Kind &&
                found->second.Payload == entry.Payload)
                continue;
            // Only the first 20 mismatches are described, but all are counted.
            if (++mismatches <= 20) {
                report << files[index] << " @" << at << ": php " << entry.Kind << " " << entry.Payload.substr(0, 200)
                       << " ours ";
                if (found == ours.Entries().end())
                    report << "none";
                else
                    report << found->second.Kind << " " << found->second.Payload.substr(0, 200);
                report << "\n";
            }
        }
    }
    std::printf("strings compared=%d bytes=%d mismatches=%d files-without-tree=%d\n", compared, bytes, mismatches,
                noTree);
    // Guards against a pass in which every entry was skipped.
    EXPECT_GT(compared, 0);
    EXPECT_EQ(mismatches, 0) << report.str();
}

} // namespace
} // namespace quorvale::php::syntax
