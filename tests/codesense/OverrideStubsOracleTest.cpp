// Override stubs against PHP 8.2: for every overridable method (not private,
// static or final) of the classes and interfaces of the Laravel framework
// under /usr/share/php/Illuminate and of the built-in classes of the
// library's books, `abstract class T extends B { public function <stub> {} }`
// (`implements` for an interface) must load. tools/oracles/override_stubs.php
// declares them all in one PHP run; a fatal error ends a run, and the run
// goes on after the case that caused it.
#include "../library/LibraryNodesSupport.h"
#include "../nodes/DeclNodesSupport.h"

#include "codesense/tables/FunctionOverrideNode.h"
#include "library/manual/ManualProvider.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"

#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::codesense::tables {
namespace {

namespace fs = std::filesystem;
using text::Utf16ToUtf8;

// One stub to try out. Its position in the vector is its identity: `RunPhp` passes a position to
// PHP as the starting point and reads positions back from the output. The strings are copies in
// UTF-8, so a case does not point into the parsed nodes.
struct Case {
    char Origin; // 'L' a package class, 'B' built in
    bool Interface;
    std::string Class;
    std::string Stub;
};

// Compares the declaring type's qualified name with that of `type`, so a method that reaches
// `type` from elsewhere gives no second case. A method without a type member, or whose member has
// no owner, counts as not overridable.
bool Overridable(const nodes::IMethodNode& method, const nodes::ITypeNode& type) {
    const nodes::tables::ITableTypeMember* member = method.AsTypeMember();
    if (!member || !member->MemberOf() || !(member->MemberOf()->QualifiedName() == type.QualifiedName()))
        return false; // inherited or from a trait: checked where it is declared
    const auto attributes = static_cast<int32_t>(member->MemberAttributes());
    // The flags are joined into one mask, so a single one of them is enough to rule the method
    // out.
    constexpr int32_t excluded = static_cast<int32_t>(syntax::PhpMemberAttributes::Private) |
                                 static_cast<int32_t>(syntax::PhpMemberAttributes::Static) |
                                 static_cast<int32_t>(syntax::PhpMemberAttributes::Final);
    return (attributes & excluded) == 0 && (attributes & 3) != 1;
}

// Appends one case per overridable method. Traits, enums, final classes and anonymous classes are
// left out first, because PHP lets no named class extend them and every stub would fail for that
// reason alone.
void AddCases(std::vector<Case>& cases, char origin, const nodes::ITypeNode& type) {
    if (type.IsTrait() || type.IsEnum() || type.IsFinal() || type.IsAnonymous())
        return;
    parser::CodeSenseContext context; // global code: names are written in full
    for (const std::shared_ptr<const nodes::IMethodNode>& method : type.Methods()) {
        if (!method || !Overridable(*method, type))
            continue;
        // The language level has to match the PHP version the test insists on, since the stub's
        // syntax is judged by that interpreter.
        FunctionOverrideNode stub(method, {context, nullptr}, syntax::LanguageFeatures::PhpLevel82);
        cases.push_back({origin, type.IsInterface(), Utf16ToUtf8(type.QualifiedName().ToString()),
                         Utf16ToUtf8(stub.Replacement().View())});
    }
}

/// Stubs may hold line breaks (a default spread over lines): the cases file
/// carries them in base64.
std::string Base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The casts to `uint8_t` matter: where `char` is signed, a byte from 0x80 up would be
        // sign-extended and overwrite the neighbouring bits. Missing bytes at the end count as
        // zero. The single byte "A" (0x41) gives the chunk 0x410000, hence digits 16 and 16 and
        // two pads: "QQ==".
        const uint32_t chunk = (static_cast<uint8_t>(bytes[i]) << 16) |
                               (i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < bytes.size() ? static_cast<uint8_t>(bytes[i + 2]) : 0);
        out += digits[(chunk >> 18) & 63];
        out += digits[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
    }
    return out;
}

// Totals over all PHP runs. The two sets hold a name once even if several runs report it, while
// `Failures` keeps one entry per report.
struct Outcome {
    std::size_t Declared = 0;
    std::set<std::string> Unloadable, Skipped;
    std::vector<std::string> Failures;
    std::size_t Runs = 0;
};

// Runs the script from `start`, reads its line protocol and, if the run did not finish, works out
// which case ended it and starts again behind that case. `input` must list the cases in the same
// order as `cases`, and its path must hold no single quote, as it is quoted that way for the
// shell.
Outcome RunPhp(const std::vector<Case>& cases, const std::string& input) {
    // A declaration PHP announced before trying it. `Serial` is the part of the generated class
    // name after "QvCase", by which a fatal message is matched. `Control` marks a 'C' line, whose
    // failure is blamed on the base class and not on a stub.
    struct Started {
        std::size_t Index;
        std::string Serial;
        bool Control;
    };
    Outcome outcome;
    std::size_t start = 0;
    while (start < cases.size() && outcome.Runs < 100) {
        ++outcome.Runs;
        const std::string output = quorvale::testing::ReadCommandOutput(
            "php -d memory_limit=4G '" QV_SOURCE_DIR "/tools/oracles/override_stubs.php' '" + input + "' " +
            std::to_string(start) + " 2>/dev/null");
        std::istringstream lines(output);
        std::string line, fatal;
        std::vector<Started> started;
        std::set<std::size_t> refused;
        bool done = false;
        while (std::getline(lines, line)) {
            if (line.size() < 2)
                continue;
            // The first character is the kind and the text starts at the third. Shorter lines were
            // dropped above, so even the closing 'D' needs a second character to be seen.
            const std::string rest = line.substr(2);
            switch (line[0]) {
            case 'U':
                outcome.Unloadable.insert(rest);
                break;
            case 'K':
                outcome.Skipped.insert(rest);
                break;
            case 'C':
            case 'S': {
                // "S 12 7" gives index 12 and serial "7". Without a space, `npos + 1` wraps to 0
                // and the serial is the same text as the index.
                const std::size_t space = rest.find(' ');
                started.push_back({std::stoul(rest.substr(0, space)), rest.substr(space + 1), line[0] == 'C'});
                break;
            }
            case 'F': {
                // `std::stoul` stops at the space before the message. An index outside `cases`
                // makes `at` throw.
                const std::size_t index = std::stoul(rest);
                refused.insert(index);
                outcome.Failures.push_back(cases.at(index).Class + "::" + cases.at(index).Stub + " -- " +
                                           rest.substr(rest.find(' ') + 1));
                break;
            }
            case 'X':
                fatal = rest;
                break;
            case 'D':
                done = true;
                break;
            }
        }
        // Counts the stubs among the first `end` started entries, without controls and refused
        // ones. With C 0, S 0, S 1, S 2 started and 1 refused, `end` = 4 gives 2.
        auto declaredBefore = [&](std::size_t end) {
            std::size_t count = 0;
            for (std::size_t i = 0; i < end; ++i)
                count += !started[i].Control && !refused.count(started[i].Index);
            return count;
        };
        if (done) {
            outcome.Declared += declaredBefore(started.size());
            break;
        }
        // With nothing started there is no case to step over, and another run from the same
        // `start` would begin at the same place, so the loop ends with a failure.
        if (started.empty()) {
            outcome.Failures.push_back("PHP stopped before the case at " + std::to_string(start) + ": " + fatal);
            break;
        }
        // The message names the class it is about, which need not be the
        // last one started.
        std::size_t culprit = started.size() - 1;
        // The "::" or space after the serial keeps "QvCase1" from matching a message about
        // "QvCase12". If no name matches, the last started entry stays the culprit.
        for (std::size_t i = 0; i < started.size(); ++i)
            if (fatal.find("QvCase" + started[i].Serial + "::") != std::string::npos ||
                fatal.find("QvCase" + started[i].Serial + " ") != std::string::npos)
                culprit = i;
        // Only entries before the culprit are counted here. Later ones fall to the next run, which
        // starts behind the culprit, so counting them now would count them twice.
        outcome.Declared += declaredBefore(culprit);
        const Case& at = cases.at(started[culprit].Index);
        if (started[culprit].Control) {
            outcome.Skipped.insert(at.Class + " not subclassable: " + fatal);
            start = started[culprit].Index;
            // Steps over all remaining cases of the class, which works only because the caller
            // sorted them next to each other.
            while (start < cases.size() && cases[start].Class == at.Class)
                ++start;
        } else {
            outcome.Failures.push_back(at.Class + "::" + at.Stub + " -- " + fatal);
            start = started[culprit].Index + 1;
        }
    }
    return outcome;
}

TEST(OverrideStubsOracleTest, EveryStubLoadsInPhp82) {
    // Major and minor are printed without a dot, so exactly 8.2 passes; 8.3 would print "83" and
    // count as unavailable.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION . PHP_MINOR_VERSION;' 2>/dev/null") !=
            "82" ||
        !fs::exists("/usr/share/php/Illuminate/Support/autoload.php"))
        QV_ORACLE_UNAVAILABLE("PHP 8.2 or the Laravel framework under /usr/share/php is missing");

    std::vector<Case> cases;
    auto files = std::make_shared<nodes::testing::ParsedFiles>();
    std::size_t parsedFiles = 0;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator("/usr/share/php/Illuminate"))
        if (entry.path().extension() == ".php" && entry.is_regular_file())
            paths.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes the parse order repeatable.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text::IsValidUtf8(bytes))
            continue;
        const nodes::GlobalCodeNode& file = files->Add(text::Utf8ToUtf16(bytes), text::Utf8ToUtf16(path.string()),
                                                       syntax::LanguageFeatures::PhpLevel82);
        ++parsedFiles;
        for (const auto& type : file.Types())
            if (const nodes::ITypeNode* node = type->AsType())
                AddCases(cases, 'L', *node);
    }
    // Must be read before the built-in classes are added to the same vector.
    const std::size_t packageCases = cases.size();

    std::vector<std::shared_ptr<library::LibraryNode>> books;
    for (const std::u16string& name : manual::ManualProvider::GetBookNames()) {
        std::optional<manual::model::Content> content = manual::ManualProvider::GetManual(name);
        if (!content)
            continue;
        books.push_back(library::testing::BuildLibrary(*content, u"en", true, name));
        for (const nodes::ITypeNode* type : books.back()->Types())
            if (type)
                AddCases(cases, 'B', *type);
    }
    // Lines of one class stay together.
    std::stable_sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) {
        // 'B' sorts before 'L', so built-in classes run first. The stable sort keeps a class's
        // methods in the order they were added.
        return std::tie(a.Origin, a.Class) < std::tie(b.Origin, b.Class);
    });

    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    const fs::path input = fs::temp_directory_path() / ("qv-override-stubs-" + std::to_string(::getpid()) + ".tsv");
    {
        // The inner scope closes the stream, so the rows are flushed before PHP opens the file.
        // Row n is `cases[n]`.
        std::ofstream out(input, std::ios::binary);
        for (const Case& c : cases)
            out << c.Origin << '\t' << (c.Interface ? 'I' : 'C') << '\t' << c.Class << '\t' << Base64(c.Stub) << '\n';
    }
    const Outcome outcome = RunPhp(cases, input.string());
    fs::remove(input);

    std::size_t unloadablePackageClasses = 0;
    // Counts a class only at its first case, again relying on the sort. The test for the front
    // element comes first so that `[-1]` never reaches before the vector.
    for (const Case& c : cases)
        if (c.Origin == 'L' && outcome.Unloadable.count(c.Class) && (&c == &cases.front() || (&c)[-1].Class != c.Class))
            ++unloadablePackageClasses;
    std::cout << "files parsed: " << parsedFiles << ", stubs: " << cases.size() << " (" << packageCases
              << " of the packages), declared: " << outcome.Declared << ", PHP runs: " << outcome.Runs
              << ", classes that do not load: " << outcome.Unloadable.size() << " (" << unloadablePackageClasses
              << " of the packages)"
              << ", classes skipped: " << outcome.Skipped.size() << "\n";
    // `Skipped` also holds the names from 'K' lines; these are in the total but only failed
    // controls are listed.
    for (const std::string& skipped : outcome.Skipped)
        if (skipped.find("not subclassable") != std::string::npos)
            std::cout << "  skipped: " << skipped << "\n";
    std::size_t shown = 0;
    // Prints the first 40 failures; the assertion below still reports the full number.
    for (const std::string& failure : outcome.Failures)
        if (++shown <= 40)
            std::cout << "  refused: " << failure << "\n";
    EXPECT_TRUE(outcome.Failures.empty()) << outcome.Failures.size() << " stubs refused";
    // Not vacuous: most stubs were declared.
    EXPECT_GT(outcome.Declared, 5000u);
    // Guards against a framework tree that is present but yields few stubs, which the built-in
    // classes could otherwise hide.
    EXPECT_GT(packageCases, 3000u);
}

} // namespace
} // namespace quorvale::php::codesense::tables
