// The corpus (every file compiles under PHP 8.2) validated at level 8.2: no
// file gets a level report or a compile-time error, no report storms, and the
// pattern errors of its literal patterns agree with PHP 8.2's preg_match.
#include "../../CorpusFiles.h"
#include "LevelsTestSupport.h"

#include "OracleAvailability.h"
#include "pcre/Regex.h"
#include "pcre/RegexParseException.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "text/Utf.h"
#include "types/ExpressionValue.h"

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
    std::vector<std::u16string> Patterns;
    void VisitDirectFcnCall(DirectFcnCall& x) override {
        std::u16string_view name = x.SimpleName().Value().View();
        if (!x.IsMemberOf() && name.starts_with(u"preg_") && name != u"preg_quote" && name != u"preg_last_error" &&
            name != u"preg_last_error_msg" && !x.CallSignature().Parameters().empty()) {
            controlflow::analysis::ExpressionValue::Value value;
            if (controlflow::analysis::ExpressionValue::TryGetValue(x.CallSignature().Parameters()[0].Expression(),
                                                                    value))
                if (auto* text = std::get_if<std::u16string>(&value))
                    Patterns.push_back(*text);
        }
        TreeVisitor::VisitDirectFcnCall(x);
    }
};

std::string Base64(const std::string& bytes) {
    static const char* chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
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

TEST(ValidationCorpusOracleTest, TheCorpusValidatesCleanAtItsLevel) {
    const auto files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    std::vector<std::string> faults, storms;
    std::set<std::u16string> patterns;
    std::size_t validated = 0;
    for (const std::string& path : files) {
        std::optional<Validated> parsed = ValidateFile(path, "8.2");
        if (!parsed)
            continue;
        Validated& v = *parsed;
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

    if (std::system("php -v >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php (8.2) is not installed");
    fs::path work = fs::path(QV_BINARY_DIR) / "validation-oracle" / "patterns";
    fs::create_directories(work);
    std::vector<std::u16string> list(patterns.begin(), patterns.end());
    {
        std::ofstream out(work / "patterns.txt");
        for (const std::u16string& p : list)
            out << Base64(text::Utf16ToUtf8(p)) << '\n';
    }
    std::string command = "php '" QV_SOURCE_DIR "/tools/validation/pattern_verdicts.php' '" +
                          (work / "patterns.txt").string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::vector<int> phpBad(list.size(), -2);
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream line(buffer);
        std::size_t index;
        std::string verdict;
        int offset = -1;
        if (line >> index >> verdict && index < list.size())
            phpBad[index] = verdict == "ok" ? -2 : (line >> offset, offset);
    }
    pclose(pipe);
    std::size_t rejected = 0, disagreements = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool ours = false;
        try {
            ferntide::library::regularexpressions::Regex regex(list[i]);
        } catch (const ferntide::library::regularexpressions::RegexParseException&) {
            ours = true;
        }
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
}

} // namespace
} // namespace quorvale::php::nodes::validation::testing
