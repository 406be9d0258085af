// The diagnostics of the parser's actions and node factory against `php -l`
// (PHP 8.2) on twin fixtures: ID-CASE.invalid.php raises diagnostic ID, and
// PHP rejects it on the same line; ID-CASE.valid.php, the same code made
// right, is accepted by both without any diagnostic. Assigning `new` by
// reference (181) is a known difference: PHP 8 rejects it as a syntax error,
// the parser accepts it with a warning.
#include "OracleAvailability.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ErrorInfo.h"
#include "syntax/IErrorSink.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quorvale::php::syntax {
namespace {

namespace fs = std::filesystem;

struct Report {
    int32_t Id;
    ErrorSeverity Severity;
    int32_t Line;
};

class LineSink final : public IErrorSink<Span> {
public:
    explicit LineSink(std::u16string_view text) : text_(text) {}
    using IErrorSink<Span>::Error;
    void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view>) override {
        Reports.push_back({info.Id(), info.Severity(), LineOf(span.Start())});
    }
    std::vector<Report> Reports;

private:
    int32_t LineOf(int32_t offset) const {
        int32_t line = 1;
        for (std::size_t i = 0; i < text_.size() && static_cast<int32_t>(i) < offset; ++i)
            if (text_[i] == u'\n' || (text_[i] == u'\r' && (i + 1 == text_.size() || text_[i + 1] != u'\n')))
                ++line;
        return line;
    }
    std::u16string_view text_;
};

struct Verdict {
    bool Accepted = false;
    int32_t Line = 0; // of the first error, when rejected
    std::vector<Report> Reports;
    std::string Message; // PHP's
};

Verdict Ours(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::u16string text =
        text::Utf8ToUtf16(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    LineSink sink(text);
    auto unit = CodeSourceUnit::ParseCode(text, text::Utf8ToUtf16(path.string()), nullptr, &sink,
                                          LanguageFeatures::PhpLevel82, LexicalStates::INITIAL, 0);
    Verdict v;
    v.Reports = sink.Reports;
    v.Accepted = unit->Ast() != nullptr;
    for (const Report& r : sink.Reports)
        if (r.Severity == ErrorSeverity::Error || r.Severity == ErrorSeverity::FatalError) {
            v.Accepted = false;
            v.Line = r.Line;
            break;
        }
    return v;
}

/// `php -l`: compile errors count, as they do for the parser's checks.
Verdict Php(const fs::path& path) {
    std::string command = "php -n -d display_errors=stderr -d log_errors=0 -l '" + path.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    char buffer[1024];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    Verdict v;
    v.Accepted = output.find("No syntax errors detected") != std::string::npos;
    std::smatch match;
    static const std::regex line(" on line ([0-9]+)");
    if (!v.Accepted && std::regex_search(output, match, line))
        v.Line = std::stoi(match[1]);
    v.Message = output.substr(0, output.find('\n'));
    return v;
}

std::string Describe(const std::vector<Report>& reports) {
    std::string out;
    for (const Report& r : reports)
        out += " " + std::to_string(r.Id) + "@" + std::to_string(r.Line);
    return out.empty() ? " none" : out;
}

TEST(ParserDiagnosticsOracleTest, TwinFixturesAgreeWithPhpLint) {
    if (std::system("php -v >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    fs::path folder = fs::path(QV_SOURCE_DIR) / "tests" / "parser" / "fixtures" / "diagnostics";
    std::map<std::string, int32_t> cases; // stem -> diagnostic id
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        static const std::regex pattern("(([0-9]+)-[a-z0-9-]+)\\.(valid|invalid)\\.php");
        std::smatch match;
        if (std::regex_match(name, match, pattern))
            cases[match[1]] = std::stoi(match[2]);
    }
    std::set<int32_t> ids;
    for (const auto& [stem, id] : cases) {
        SCOPED_TRACE(stem);
        fs::path valid = folder / (stem + ".valid.php"), invalid = folder / (stem + ".invalid.php");
        if (!fs::exists(valid) || !fs::exists(invalid)) {
            ADD_FAILURE() << "a fixture without its twin";
            continue;
        }
        ids.insert(id);

        Verdict ours = Ours(valid), php = Php(valid);
        EXPECT_TRUE(php.Accepted) << "PHP: " << php.Message;
        EXPECT_TRUE(ours.Accepted && ours.Reports.empty()) << "valid twin, our reports:" << Describe(ours.Reports);

        ours = Ours(invalid);
        php = Php(invalid);
        EXPECT_FALSE(php.Accepted) << "PHP accepts the invalid twin";
        if (id == 181) {
            // PHP 8 rejects the construct; the parser keeps it with a warning.
            if (ours.Reports.size() != 1u) {
                ADD_FAILURE() << "one warning expected, our reports:" << Describe(ours.Reports);
                continue;
            }
            EXPECT_TRUE(ours.Accepted);
            EXPECT_EQ(ours.Reports[0].Id, 181);
            EXPECT_EQ(ours.Reports[0].Severity, ErrorSeverity::Warning);
            EXPECT_EQ(ours.Reports[0].Line, php.Line) << "PHP: " << php.Message;
            continue;
        }
        EXPECT_FALSE(ours.Accepted) << "we accept; PHP: " << php.Message;
        if (ours.Reports.empty())
            continue;
        EXPECT_EQ(ours.Reports[0].Id, id) << "our reports:" << Describe(ours.Reports);
        EXPECT_EQ(ours.Reports.size(), 1u) << "our reports:" << Describe(ours.Reports);
        EXPECT_EQ(ours.Line, php.Line) << "PHP: " << php.Message;
    }
    EXPECT_EQ(ids, (std::set<int32_t>{181, 1022, 1043, 2008, 2015, 2016, 2040, 2060}));
}

} // namespace
} // namespace quorvale::php::syntax
