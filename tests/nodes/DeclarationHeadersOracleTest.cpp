// Headers and generated doc comments of every corpus function and method,
// checked by real tools: PHP 8.2's parser reads each header as a method of
// an interface, and PHPStan's phpdoc-parser reads each generated doc comment
// with valid @param and @return tags.
#include "CorpusFiles.h"
#include "DeclNodesSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include "nodes/FunctionHelpers.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"
#include "types/nodes/TypeHintValue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::nodes;

namespace {

// The input file is a JSON array of texts; the script prints one line per
// rejected text ("index<TAB>reason") and then "checked N".
constexpr const char* HeaderScript = R"PHP(<?php
$records = json_decode(file_get_contents($argv[1]), true, 4, JSON_THROW_ON_ERROR);
foreach ($records as $i => $header) {
    try {
        token_get_all("<?php interface I { " . $header . "; }", TOKEN_PARSE);
    } catch (\ParseError $e) {
        echo $i, "\t", str_replace("\n", " ", $e->getMessage()), "\n";
    }
}
echo "checked ", count($records), "\n";
)PHP";

// Prints one line for each bad tag, so a single doc comment can be reported more than once. A text
// the parser throws on gets one line without a tag name and its tags are skipped. Tabs are removed
// from the reason because a tab separates it from the offending text.
constexpr const char* DocCommentScript = R"PHP(<?php
require '/usr/share/php/PHPStan/PhpDocParser/autoload.php';
use PHPStan\PhpDocParser\Lexer\Lexer;
use PHPStan\PhpDocParser\Parser\{ConstExprParser, PhpDocParser, TokenIterator, TypeParser};
use PHPStan\PhpDocParser\Ast\PhpDoc\{InvalidTagValueNode, ParamTagValueNode, ReturnTagValueNode};
$records = json_decode(file_get_contents($argv[1]), true, 4, JSON_THROW_ON_ERROR);
$lexer = new Lexer();
$constants = new ConstExprParser();
$parser = new PhpDocParser(new TypeParser($constants), $constants);
foreach ($records as $i => $doc) {
    try {
        $node = $parser->parse(new TokenIterator($lexer->tokenize($doc)));
    } catch (\Throwable $e) {
        echo $i, "\t", str_replace("\n", " ", $e->getMessage()), "\n";
        continue;
    }
    foreach ($node->getTags() as $tag) {
        $ok = true;
        if ($tag->name === '@param')
            $ok = $tag->value instanceof ParamTagValueNode;
        elseif ($tag->name === '@return')
            $ok = $tag->value instanceof ReturnTagValueNode;
        if (!$ok) {
            $invalid = $tag->value instanceof InvalidTagValueNode;
            $why = $invalid ? $tag->value->exception->getMessage() : get_class($tag->value);
            $text = $invalid ? $tag->value->value : '';
            echo $i, "\t", $tag->name, ": ", str_replace(["\n", "\t"], " ", $why), "\t", str_replace("\n", " ", $text), "\n";
        }
    }
}
echo "checked ", count($records), "\n";
)PHP";

// One line of a script's answer, tied back to its text by position.
struct Rejection {
    // Position in the records handed to RunPhp, counted from 0 as in the JSON array.
    std::size_t Index;
    // Everything after the first tab. For doc comments it starts with the tag name, as in
    // "@return: ...", which the doc comment test relies on to sort the rejections.
    std::string Reason;
};

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    // Unsigned matters: where char is signed, the bytes of a multi-byte character would be
    // negative and fall into the control character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            // An escape takes six characters and the terminator, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + '"';
}

/// Runs `script` over the records in one PHP process; false when PHP did not
/// answer.
bool RunPhp(const std::string& tag, const char* script, const std::vector<std::string>& records,
            std::vector<Rejection>& rejected, std::size_t& checked) {
    namespace fs = std::filesystem;
    // The tag separates the two tests and the process id separates processes, so neither
    // overwrites the other's input.
    const fs::path dir = fs::temp_directory_path() / ("qv-" + tag + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "oracle.php") << script;
    {
        // Lives in its own block so that it is flushed and closed before PHP reads the file.
        std::ofstream input(dir / "input.bin", std::ios::binary);
        input << '[';
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i > 0)
                input << ',';
            input << JsonString(records[i]);
        }
        input << ']';
    }
    // Error output is merged in, so PHP's own messages arrive among the lines. Those with neither
    // a tab nor the closing "checked" line are passed over.
    const std::string output = quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=2G '" + (dir / "oracle.php").string() + "' '" + (dir / "input.bin").string() + "' 2>&1");
    fs::remove_all(dir);
    std::istringstream lines(output);
    std::string line;
    bool finished = false;
    while (std::getline(lines, line)) {
        // The scripts print this line last, so its presence proves that PHP got through all
        // records. After a fatal error it is missing and the function returns false, which keeps a
        // crash from looking like zero rejections.
        if (line.rfind("checked ", 0) == 0) {
            checked = std::stoul(line.substr(8));
            finished = true;
        } else if (const std::size_t tab = line.find('\t'); tab != std::string::npos) {
            // Splits at the first tab only: "12<TAB>syntax error" gives index 12 and the reason
            // "syntax error", and a later tab stays inside the reason.
            rejected.push_back({std::stoul(line.substr(0, tab)), line.substr(tab + 1)});
        }
    }
    return finished;
}

/// Every function and method of the PHP libraries' corpus.
class CorpusRoutines {
public:
    // Collects plain pointers into the trees and stores each unit beside them, because the visitor
    // only lends the unit for the duration of the call.
    CorpusRoutines() {
        nodes::testing::ForEachLibraryCorpusFile(
            [this](const std::string&, const std::string&, const std::shared_ptr<AstSourceUnit>& unit) {
                const GlobalCodeNode& root = GlobalCodeNode::GetNode(*unit->Ast());
                for (const auto& function : root.Functions())
                    Functions.push_back(function.get());
                for (const auto& type : root.Types())
                    for (const auto& method : type->Methods())
                        Methods.push_back(method.get());
                units_.push_back(unit);
            });
    }

    // Borrowed from the units held below; valid only while this object lives.
    std::vector<const IFunctionNode*> Functions;
    std::vector<const IFunctionNode*> Methods;

private:
    // Keeps the trees behind Functions and Methods alive; nothing else reads it.
    std::vector<std::shared_ptr<AstSourceUnit>> units_;
};

bool PhpAvailable() {
    // The shell's complaint about a missing php is discarded, leaving empty output, which does not
    // equal "8".
    return quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null") == "8";
}

// Prints the totals in any case and fails the test once for each rejection, up to ten, so that a
// systematic mistake does not flood the log.
void Report(const char* what, const std::vector<std::string>& records, const std::vector<Rejection>& rejected,
            std::size_t checked) {
    std::cout << what << ": " << checked << " checked, " << rejected.size() << " rejected\n";
    // Rejection indexes refer to the full list of records, so that list must be passed here even
    // when the rejections were filtered.
    for (std::size_t i = 0; i < rejected.size() && i < 10; ++i)
        ADD_FAILURE() << what << " rejected (" << rejected[i].Reason << "):\n" << records.at(rejected[i].Index);
}

} // namespace

TEST(DeclarationHeadersOracleTest, EveryMethodHeaderParsesAsAnInterfaceMethod) {
    if (!PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php is missing");
    CorpusRoutines corpus;
    if (corpus.Methods.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share/php");
    FunctionHelpers::HeaderOptions options;
    // Only types from the declaration itself are used. A PHPDoc type such as array<int, string> is
    // not PHP syntax, and the parser would reject a header that is correct for its purpose.
    options.ParameterTypes = TypeHintSources::TypeHint;
    options.ReturnTypes = TypeHintSources::TypeHint;
    options.ModifierMask = 0xffff;
    options.ShowPublic = true;
    options.MaxWidth = 60;
    std::vector<std::string> records;
    records.reserve(corpus.Methods.size());
    // Keeps the order of corpus.Methods, so a rejected index names the method as well as its text.
    for (const IFunctionNode* method : corpus.Methods)
        records.push_back(quorvale::text::Utf16ToUtf8(FunctionHelpers::HeaderString(*method, options)));
    std::vector<Rejection> rejected;
    std::size_t checked = 0;
    ASSERT_TRUE(RunPhp("headers", HeaderScript, records, rejected, checked)) << "PHP gave no answer";
    // Guards against records lost on the way: without it a truncated input could pass with no
    // rejections.
    EXPECT_EQ(checked, records.size());
    Report("method headers", records, rejected, checked);
}

// Covers free functions as well as methods, since a doc comment, unlike an interface header, can
// be judged without a surrounding type.
TEST(DeclarationHeadersOracleTest, EveryGeneratedDocCommentHasValidParamAndReturnTags) {
    if (!PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php is missing");
    if (!std::filesystem::exists("/usr/share/php/PHPStan/PhpDocParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("php-phpstan-phpdoc-parser is missing");
    CorpusRoutines corpus;
    if (corpus.Methods.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share/php");
    std::vector<std::string> records;
    // Runs parallel to `records`: entry i tells whether routine i has a return type that exists
    // only as text.
    std::vector<bool> returnVerbatim;
    records.reserve(corpus.Functions.size() + corpus.Methods.size());
    // Functions come first, then methods; both vectors built in this loop follow that one order.
    for (const auto* list : {&corpus.Functions, &corpus.Methods})
        for (const IFunctionNode* routine : *list) {
            std::vector<std::u16string> lines;
            FunctionHelpers::GenerateDocComment(*routine, lines, u"    ", nullptr);
            std::u16string doc;
            // Joins the lines again, since the parser takes one whole comment as a record.
            for (const auto& line : lines) {
                doc += line;
                doc += u'\n';
            }
            records.push_back(quorvale::text::Utf16ToUtf8(doc));
            const TypeHintValue declared = routine->GetReturnType(TypeHintSources::TypeHint | TypeHintSources::PhpDoc);
            // True when there is type text but no parsed type hint behind it.
            returnVerbatim.push_back(declared.TypeHint() == nullptr && !declared.TypeText().IsEmpty());
        }
    std::vector<Rejection> rejected;
    std::size_t checked = 0;
    ASSERT_TRUE(RunPhp("doccomments", DocCommentScript, records, rejected, checked)) << "PHP gave no answer";
    EXPECT_EQ(checked, records.size());
    // One kind of rejection is not the doc-comment writer's: a return type
    // that is the author's own malformed text, passed through as written.
    std::vector<Rejection> own;
    std::size_t verbatim = 0;
    // Both conditions are needed to excuse a rejection. A bad @param in the same comment, or a bad
    // @return built from a parsed type hint, still counts as ours, and so does a text the parser
    // threw on, since its reason does not start with a tag name.
    for (const Rejection& rejection : rejected) {
        if (rejection.Reason.rfind("@return", 0) == 0 && returnVerbatim.at(rejection.Index))
            ++verbatim;
        else
            own.push_back(rejection);
    }
    // The excused rejections are counted in the output, so a sudden rise is visible although it
    // fails nothing.
    std::cout << "doc comments: " << verbatim << " rejected return types written so in the source\n";
    Report("doc comments", records, own, checked);
}
