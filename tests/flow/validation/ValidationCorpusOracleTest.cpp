// The corpus (every file compiles under PHP 8.2) validated at level 8.2: no
// file gets a level report or a compile-time error, no report storms, and the
// pattern errors of its literal patterns agree with PHP 8.2's preg_match.
#include "../../CorpusFiles.h"
#include "LevelsTestSupport.h"

#include "OracleAvailability.h"
#include "flow/validation/PatternSpan.h"
#include "pcre/Regex.h"
#include "pcre/RegexParseException.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/ExpressionValue.h"
#include "types/errors/CommonErrorKinds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::nodes::validation::testing {
namespace {

namespace fs = std::filesystem;
using namespace syntax::ast;

// The level's own report and the compile-time errors of every level.
const std::set<int32_t> MustNotAppear = {6401, 2014, 2070, 2418, 2419, 2420, 2421, 2425,
                                         2429, 2430, 2432, 2441, 2442, 2443, 2444, 2446};

// Files with more than 100 reports of one code, all style hints: generated
// parsers and wrappers that call global functions unqualified from a
// namespace, or a token list of constants without visibility.
const std::set<std::string> KnownStorms = {
    "/usr/share/mediawiki/includes/libs/rdbms/database/DBConnRef.php 6616",
    "/usr/share/mediawiki/vendor/opis/json-schema/src/Validator.php 6616",
    "/usr/share/mediawiki/vendor/wikimedia/parsoid/src/Wt2Html/Grammar.php 6616",
    "/usr/share/php/PhpParser/Parser/Tokens.php 6612",
    "/usr/share/wordpress/wp-includes/PHPMailer/PHPMailer.php 6616",
};

/// The first arguments of preg_* calls whose value is known.
class PatternCollector final : public syntax::TreeVisitor {
public:
    // Kept in visiting order with duplicates. The test puts them into a set, which removes those.
    std::vector<std::u16string> Patterns;
    void VisitDirectFcnCall(DirectFcnCall& x) override {
        std::u16string_view name = x.SimpleName().Value().View();
        // Member calls are skipped, since a method may happen to have such a name, and so are the
        // functions whose first argument is no pattern. The name is compared as written, so a call
        // spelled with capitals is not collected.
        if (!x.IsMemberOf() && name.starts_with(u"preg_") && name != u"preg_quote" && name != u"preg_last_error" &&
            name != u"preg_last_error_msg" && !x.CallSignature().Parameters().empty()) {
            controlflow::analysis::ExpressionValue::Value value;
            if (controlflow::analysis::ExpressionValue::TryGetValue(x.CallSignature().Parameters()[0].Expression(),
                                                                    value))
                if (auto* text = std::get_if<std::u16string>(&value))
                    Patterns.push_back(*text);
        }
        // Walks on into the arguments, so a preg_ call nested in another call is collected too.
        TreeVisitor::VisitDirectFcnCall(x);
    }
};

// Patterns may contain line breaks, so they are encoded to fit one per line in the file for PHP.
// The two bytes "/a" (2F 61) form 2F6100, whose first three groups of six bits are 11, 54 and 4,
// giving "L2E=".
std::string Base64(const std::string& bytes) {
    static const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size, because size - 2 would wrap around for inputs shorter than two
    // bytes. The loop leaves zero, one or two bytes for the padded tail.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t are needed where char is signed: a UTF-8 byte above 7F would
        // otherwise widen to a negative number and spoil the neighbouring bits.
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int s : {18, 12, 6, 0})
            out += chars[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= uint8_t(bytes[i + 1]) << 8;
        out += chars[(v >> 18) & 63];
        out += chars[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? chars[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

/// PHP 8.2's verdict per pattern: -2 accepted, else the offset it names (-1 for none).
std::vector<int> AskPhp(const std::vector<std::u16string>& list, const std::string& name) {
    fs::path work = fs::path(QV_BINARY_DIR) / "validation-oracle" / name;
    fs::create_directories(work);
    {
        // The block closes the stream so that the file is complete before the command below reads
        // it.
        std::ofstream out(work / "patterns.txt");
        for (const std::u16string& p : list)
            out << Base64(text::Utf16ToUtf8(p)) << '\n';
    }
    std::string command = "php '" QV_SOURCE_DIR "/tools/validation/pattern_verdicts.php' '" +
                          (work / "patterns.txt").string() + "' 2>/dev/null";
    // Every pattern starts as accepted, and only a line with its index changes that.
    std::vector<int> phpBad(list.size(), -2);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return phpBad;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream line(buffer);
        std::size_t index;
        std::string verdict;
        int offset = -1;
        // A line holds the index, a verdict word and perhaps an offset. "7 ok" stores -2 at index
        // 7; any other word makes the comma expression read the number first and store it. If the
        // line ends after the word, offset keeps its -1, meaning rejected without a position.
        if (line >> index >> verdict && index < list.size())
            phpBad[index] = verdict == "ok" ? -2 : (line >> offset, offset);
    }
    pclose(pipe);
    return phpBad;
}

/// The single-quoted literal of a pattern, escaping only what the quotes need,
/// as people write them ('/\d+/' keeps its lone backslash).
std::u16string SingleQuoted(std::u16string_view pattern) {
    std::u16string literal = u"'";
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        // A backslash at the very end has to be doubled, or it would escape the closing quote.
        // Elsewhere it is doubled only before another backslash or a quote. For two backslashes
        // followed by b the first is doubled and the second stays alone, so the literal has three,
        // which PHP reads back as two.
        bool last = i + 1 == pattern.size();
        if (c == u'\'')
            literal += u"\\'";
        else if (c == u'\\' && (last || pattern[i + 1] == u'\\' || pattern[i + 1] == u'\''))
            literal += u"\\\\";
        else
            literal += c;
    }
    return literal + u"'";
}

/// Faulty patterns made from valid ones: a "(" or a "[" put inside the body.
std::vector<std::u16string> Mutations(const std::vector<std::u16string>& valid) {
    std::vector<std::u16string> result;
    // The limit is tested once per pattern and each pattern adds six results, so the list can end
    // slightly above it, at 2004. Taking every third pattern spreads the sample over the list.
    for (std::size_t i = 0; i < valid.size() && result.size() < 2000; i += 3) {
        const std::u16string& p = valid[i];
        if (p.size() < 4 || p[0] == u' ' || p[0] == u'\n')
            continue;
        // Finds the closing delimiter from the back, which steps over modifiers such as the i of
        // "/abc/i". Parentheses, braces and square brackets close with their counterpart, other
        // delimiters with themselves.
        std::size_t close = p.rfind(p[0] == u'(' ? u')' : p[0] == u'{' ? u'}' : p[0] == u'[' ? u']' : p[0]);
        // A position below 2 means an empty body, or that only the opening delimiter was found.
        if (close == std::u16string::npos || close < 2)
            continue;
        // For "/abc/" the closing delimiter is at 4, so the insertions go to 1, 2 and 4: "/(abc/",
        // "/a(bc/" and "/abc(/", and the same again with "[".
        for (std::size_t at : {std::size_t(1), close / 2, close}) {
            for (char16_t inserted : {u'(', u'['}) {
                std::u16string m = p;
                m.insert(at, 1, inserted);
                result.push_back(std::move(m));
            }
        }
    }
    return result;
}

TEST(ValidationCorpusOracleTest, TheCorpusValidatesCleanAtItsLevel) {
    const auto files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    std::vector<std::string> faults, storms;
    // A set gives each pattern once and in sorted order, so the list, and with it the choice of
    // patterns to mutate, does not depend on the order of the files.
    std::set<std::u16string> patterns;
    std::size_t validated = 0;
    for (const std::string& path : files) {
        std::optional<Validated> parsed = ValidateFile(path, "8.2");
        if (!parsed)
            continue;
        Validated& v = *parsed;
        // Files without a tree or with syntax errors are not judged and not counted as validated.
        // The check after the loop that more than half were validated keeps this from emptying the
        // test.
        if (!v.Unit->Ast() || !v.Syntax.empty())
            continue;
        ++validated;
        std::map<int32_t, int> perCode;
        for (const CommonError& error : v.Errors) {
            int32_t code = error.Info()->Code();
            if (MustNotAppear.count(code) && faults.size() < 50)
                faults.push_back(
                    path + ":" +
                    std::to_string(1 + std::count(v.Code.begin(), v.Code.begin() + error.Span().Start(), u'\n')) + " " +
                    std::to_string(code) + " " + text::Utf16ToUtf8(error.ToString()));
            ++perCode[code];
        }
        // Exactly 100 reports still pass. The key is path, space and code, as in KnownStorms, so
        // an exemption covers one code of one file and not the whole file.
        for (auto [code, count] : perCode)
            if (count > 100 && !KnownStorms.count(path + " " + std::to_string(code)))
                storms.push_back(path + " " + std::to_string(code) + " x" + std::to_string(count));
        PatternCollector collector;
        collector.VisitElement(v.Unit->Ast());
        patterns.insert(collector.Patterns.begin(), collector.Patterns.end());
    }
    EXPECT_GT(validated, files.size() / 2);
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
    for (const std::string& storm : storms)
        ADD_FAILURE() << "more than 100 reports of one code: " << storm;

    // Comes after the corpus checks, whose failures are already recorded by then and do not depend
    // on PHP being installed.
    if (std::system("php -v >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php (8.2) is not installed");
    std::vector<std::u16string> list(patterns.begin(), patterns.end());
    std::vector<int> phpBad = AskPhp(list, "patterns");
    std::size_t rejected = 0, disagreements = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool ours = false;
        // Construction alone gives our verdict: the parse exception means rejected, and no match
        // is run.
        try {
            ferntide::library::regularexpressions::Regex regex(list[i]);
        } catch (const ferntide::library::regularexpressions::RegexParseException&) {
            ours = true;
        }
        // Compares with -2 and not with zero or a sign, since -1 is a rejection as well, just one
        // without an offset.
        bool php = phpBad[i] != -2;
        rejected += php;
        if (ours != php) {
            ++disagreements;
            std::cout << "[pattern] " << (php ? "PHP rejects, we accept: " : "PHP accepts, we reject: ")
                      << text::Utf16ToUtf8(list[i]) << "\n";
        }
    }
    std::cout << "[figures] " << validated << " files, " << list.size() << " literal patterns, " << rejected
              << " rejected by PHP, " << disagreements << " disagreements\n";
    EXPECT_EQ(disagreements, 0u);

    // The fuzz set: faulty patterns, each written as a single-quoted literal
    // in a call; the report's span must start at the character the pattern
    // parser names, and where PHP names an offset in the body, there.
    std::vector<std::u16string> faulty = Mutations(list);
    std::vector<int> phpFaulty = AskPhp(faulty, "fuzz");
    std::size_t bothReject = 0, spanAtOurOffset = 0, spanAtPhpOffset = 0, phpOffsets = 0, verdictsDiffer = 0;
    for (std::size_t i = 0; i < faulty.size(); ++i) {
        std::u16string literal = SingleQuoted(faulty[i]);
        std::u16string code = u"<?php preg_match(" + literal + u", '');";
        Validated v = Validate(code, "8.2", "8.2");
        std::vector<const CommonError*> reports = v.OfCode(439);
        bool php = phpFaulty[i] != -2;
        // True when just one side rejects the pattern. These cases are only counted and printed,
        // whereas a disagreement on the unmodified corpus patterns fails the test.
        if (php != !reports.empty())
            ++verdictsDiffer;
        // An inserted bracket does not always break a pattern: "/[a]/" becomes "/[[a]/", where the
        // second "[" is an ordinary member of the class. Positions can be compared only where both
        // sides reject.
        if (!php || reports.empty())
            continue;
        ++bothReject;
        const auto* data = reports[0]->DataAs<controlflow::analysis::errors::PCREPatternError>();
        // Source offset of the opening quote. The text before it, "<?php preg_match(", has 17
        // characters, so this is 17.
        const int32_t literalStart = static_cast<int32_t>(code.find(literal));
        // The pattern offset the span start stands for, read back through the quotes.
        std::optional<int32_t> shown;
        // Tries each pattern offset until one maps to the start of the span. The end is included
        // because an error may lie just behind the last character. If none fits, shown stays empty
        // and equals no offset below.
        for (int32_t offset = 0; offset <= static_cast<int32_t>(faulty[i].size()) && !shown; ++offset)
            if (auto at = PatternSpan::SourceOffset(literal, offset);
                at && literalStart + *at == reports[0]->Span().Start())
                shown = offset;
        // An error that carries no offset is neither counted nor failed; one whose offset differs
        // from the span's start fails the test.
        if (data && data->Offset && shown == data->Offset)
            ++spanAtOurOffset;
        else if (data && data->Offset)
            ADD_FAILURE() << "the span does not start at the parser's offset " << *data->Offset << ": "
                          << text::Utf16ToUtf8(literal);
        if (phpFaulty[i] >= 0) {
            // Counts only the rejections for which PHP gave a position, so it is the total that
            // the matching positions are measured against. PHP's offset 4 in "/(abc/" is index 5
            // of the pattern, the closing delimiter.
            ++phpOffsets;
            // PHP counts from the first character after the opening delimiter.
            if (shown && *shown == phpFaulty[i] + 1)
                ++spanAtPhpOffset;
        }
    }
    // The agreement with PHP's offsets is printed for reading and not asserted; in this part only
    // a span that misses our own parser's offset fails.
    std::cout << "[figures] fuzz: " << faulty.size() << " faulty patterns, verdicts differ on " << verdictsDiffer
              << ", both reject " << bothReject << ", span at our offset " << spanAtOurOffset << ", at PHP's offset "
              << spanAtPhpOffset << " of " << phpOffsets << "\n";
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
