// The hover header of every built-in function against what PHP 8.2's
// Reflection says of it: parameter names and order, by-reference marks,
// variadics, optional parameters, parameter types and the return type. The
// differences there are, by cause, are kept in data/hover-header-differences.tsv;
// the test fails when one appears or goes away (QV_WRITE_DIFFERENCES=1 writes
// the file anew from the run).
#include "../library/LibraryNodesSupport.h"

#include "library/manual/ManualProvider.h"
#include "services/NodeUtils.h"
#include "text/Utf.h"

#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::languageserver::utils {
namespace {

namespace library = quorvale::php::library;

// Both readers, ParseHeader for the hover text and ParseReflection for PHP's answer, fill this one
// shape, so Causes can compare the two sides field by field. Type is in NormalType's form and
// stays empty where no type is written.
struct Parameter {
    std::string Name;
    bool ByRef = false;
    bool Variadic = false;
    // ParseHeader sets this for a parameter with a default and for a variadic one; ParseReflection
    // takes it from the '?' flag alone.
    bool Optional = false;
    std::string Type;
};

// An empty Return means that no return type was given. Causes reads that differently by side:
// nothing to check when Reflection has none, a difference when only the header lacks it.
struct Signature {
    std::string Return;
    std::vector<Parameter> Parameters;
};

// Empty parts are kept and the result has at least one element: "" gives {""} and "a;" gives {"a",
// ""}. Callers rely on this when they read element 0 without a check.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The `<=` yields the empty part after a trailing separator. Once the last part is taken,
    // start becomes text.size() + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Strips only spaces and line feeds, so a header broken over several lines reads like one on a
// single line.
std::string Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.remove_suffix(1);
    return std::string(text);
}

// A type as a set of lower-case parts: "?int" and "int|null" compare equal,
// and so do unions written in another order.
std::string NormalType(std::string text) {
    text = Trim(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of non-ASCII UTF-8 text can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    // The set sorts the parts and drops duplicates. "?int" enters "null" here first and "int"
    // below, and comes out as "int|null", just as the written union does.
    std::set<std::string> parts;
    if (text.starts_with('?')) {
        parts.insert("null");
        text.erase(0, 1);
    }
    int depth = 0;
    std::string part;
    for (char c : text) {
        // Adds one for an opening bracket and takes one off for a closing one, so a '|' within
        // brackets stays part of its type: "array<int|string>|null" gives the two parts
        // "array<int|string>" and "null".
        depth += (c == '(' || c == '<' || c == '{' || c == '[') - (c == ')' || c == '>' || c == '}' || c == ']');
        if (c == '|' && depth == 0) {
            parts.insert(Trim(part));
            part.clear();
        } else {
            part += c;
        }
    }
    // No '|' follows the last part, so it is added after the loop. Empty text adds nothing here,
    // and the result is then an empty string.
    if (!Trim(part).empty())
        parts.insert(Trim(part));
    std::string joined;
    for (const std::string& p : parts) {
        std::string name = p.starts_with('\\') ? p.substr(1) : p;
        joined += (joined.empty() ? "" : "|") + name;
    }
    return joined;
}

// The parameters and return type of a header "function name(T &$a = 1, T ...$b): R".
std::optional<Signature> ParseHeader(std::string_view header) {
    // The first parenthesis opens the parameter list. Without one the text is no function header,
    // and the caller counts it as unparsed.
    const std::size_t open = header.find('(');
    if (open == std::string_view::npos)
        return std::nullopt;
    Signature signature;
    int depth = 0;
    std::size_t close = std::string_view::npos;
    // Starts with one empty entry so that back() is valid from the first character on. For "f()"
    // that entry stays empty and is skipped further down.
    std::vector<std::string> parameters(1);
    bool quoted = false;
    char quote = 0;
    for (std::size_t i = open + 1; i < header.size(); ++i) {
        const char c = header[i];
        // Within a quoted default, commas and brackets are plain text: the comma in `$separator =
        // ","` must not start a new parameter.
        if (quoted) {
            // An escaped character is copied together with its backslash, so the middle quote of
            // '\'' does not end the string.
            if (c == '\\' && i + 1 < header.size()) {
                parameters.back() += c;
                parameters.back() += header[++i];
                continue;
            }
            // Only the quote character that opened the string closes it; a double quote between
            // single quotes is text.
            quoted = c != quote;
            parameters.back() += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quoted = true;
            quote = c;
        } else if (c == '(' || c == '[' || c == '{' || c == '<') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}' || c == '>') {
            // At depth 0 this parenthesis ends the parameter list. One that closes a nested
            // bracket, as in `$a = array()`, finds depth 1 and only lowers it.
            if (depth == 0 && c == ')') {
                close = i;
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            // The `continue` keeps the separating comma out of both neighbouring parameters.
            // Commas at a greater depth fall through and are kept.
            parameters.emplace_back();
            continue;
        }
        parameters.back() += c;
    }
    if (close == std::string_view::npos)
        return std::nullopt;
    const std::string rest = Trim(header.substr(close + 1));
    // Only a colon right after the list introduces a return type; any other rest leaves Return
    // empty.
    if (rest.starts_with(':'))
        signature.Return = NormalType(rest.substr(1));
    for (const std::string& written : parameters) {
        std::string text = Trim(written);
        if (text.empty())
            continue;
        Parameter parameter;
        std::size_t equals = std::string::npos;
        // The search starts at the '$', so it can only meet the '=' of the default and not
        // something in the type before the name. Without a '$', i is npos and the loop does not
        // run.
        for (std::size_t i = text.find('$'); i != std::string::npos && i < text.size(); ++i)
            if (text[i] == '=') {
                equals = i;
                break;
            }
        if (equals != std::string::npos) {
            parameter.Optional = true;
            // Cutting the default off first matters, because the name is found by the last '$' and
            // runs to the end of the text: "int $a = 1" becomes "int $a".
            text = Trim(text.substr(0, equals));
        }
        const std::size_t dollar = text.rfind('$');
        if (dollar == std::string::npos)
            return std::nullopt;
        parameter.Name = text.substr(dollar + 1);
        std::string before = Trim(text.substr(0, dollar));
        // The marks are taken off from the name outwards, in the reverse of their written order.
        // "int &...$b" first loses "...", then "&", and leaves "int"; tested the other way round,
        // the '&' would not be at the end yet.
        if (before.ends_with("...")) {
            // A variadic parameter has no '=' to mark it, yet a call may leave it out, so it is
            // made optional here.
            parameter.Variadic = parameter.Optional = true;
            before = Trim(before.substr(0, before.size() - 3));
        }
        if (before.ends_with('&')) {
            parameter.ByRef = true;
            before = Trim(before.substr(0, before.size() - 1));
        }
        parameter.Type = NormalType(before);
        signature.Parameters.push_back(std::move(parameter));
    }
    return signature;
}

// Reflection's line "name TAB return TAB name,flags,type;..." of the script.
Signature ParseReflection(const std::vector<std::string>& fields) {
    Signature signature;
    // A line with fewer fields than expected is still accepted; an absent return field counts as
    // no type.
    signature.Return = NormalType(fields.size() > 1 ? fields[1] : "");
    // The check for an empty field is needed because Split returns one empty part for empty text,
    // which would give a function without parameters a nameless one.
    if (fields.size() > 2 && !fields[2].empty())
        for (const std::string& written : Split(fields[2], ';')) {
            const std::vector<std::string> parts = Split(written, ',');
            Parameter parameter;
            parameter.Name = parts[0];
            const std::string flags = parts.size() > 1 ? parts[1] : "";
            parameter.ByRef = flags.find('&') != std::string::npos;
            parameter.Variadic = flags.find('.') != std::string::npos;
            parameter.Optional = flags.find('?') != std::string::npos;
            // A type may hold commas only inside a shape, which Reflection never writes.
            std::string type;
            // Everything from the third part on belongs to the type, so the commas that Split
            // removed are put back between those parts.
            for (std::size_t i = 2; i < parts.size(); ++i)
                type += (i > 2 ? "," : "") + parts[i];
            parameter.Type = NormalType(type);
            signature.Parameters.push_back(std::move(parameter));
        }
    return signature;
}

// Why two types differ: the manual keeps "resource" where PHP before 8.0
// (GD, sockets) or 8.1 (LDAP) returned one instead of today's object.
std::string TypeCause(const std::string& shown, const std::string& reflected) {
    // Leaves "resource" out and keeps the order of the other parts, so a plain string comparison
    // is enough. A shown "false|gdimage|resource" against "false|gdimage" gives the older-versions
    // cause; against "gdimage" it gives the other one.
    std::string withoutResource;
    for (const std::string& part : Split(shown, '|'))
        if (part != "resource")
            withoutResource += (withoutResource.empty() ? "" : "|") + part;
    return withoutResource == reflected ? " (resource of older versions)" : " (other type)";
}

// The causes one function's header differs from Reflection by, in order.
std::vector<std::string> Causes(const Signature& header, const Signature& reflected) {
    std::vector<std::string> causes;
    // A differing count does not end the comparison: the parameters both sides have are still
    // compared. With three against two, the first two pairs are checked and the third is covered
    // by this cause alone.
    if (header.Parameters.size() != reflected.Parameters.size())
        causes.push_back("parameter count");
    const std::size_t count = std::min(header.Parameters.size(), reflected.Parameters.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Parameter& a = header.Parameters[i];
        const Parameter& b = reflected.Parameters[i];
        // Positions are counted from 1, so a wrong second name is recorded as "name 2". These
        // texts are lines of the differences file, and changing their wording makes the known
        // lines vanish and new ones appear.
        const std::string at = " " + std::to_string(i + 1);
        if (a.Name != b.Name)
            causes.push_back("name" + at);
        if (a.ByRef != b.ByRef)
            causes.push_back("by reference" + at);
        if (a.Variadic != b.Variadic)
            causes.push_back("variadic" + at);
        if (a.Optional != b.Optional)
            causes.push_back("optional" + at);
        // Reflection leaves some parameters untyped that the manual types.
        if (!b.Type.empty() && a.Type != b.Type)
            causes.push_back("type" + at + TypeCause(a.Type, b.Type));
    }
    // A return type that Reflection leaves out is no difference, as with parameters. The reverse
    // counts: an empty header type against "int" is recorded as "(other type)".
    if (!reflected.Return.empty() && header.Return != reflected.Return)
        causes.push_back("return type" + TypeCause(header.Return, reflected.Return));
    return causes;
}

// The same path serves for reading the known differences and for writing them, so a rewritten file
// is the one the next run compares with.
std::string DifferencesFile() { return std::string(QV_SOURCE_DIR) + "/tests/services/data/hover-header-differences.tsv"; }

// PHP's signatures are collected first, keyed by lower-case name. Then each manual book is built
// into a library, each function's hover header is parsed and compared, and the differences found
// are set against the known lines. Everything after that is statistics and the report.
TEST(HoverHeaderOracleTest, BuiltInFunctionHeadersShowReflectionsSignatures) {
    // The output has to be exactly "82". Without PHP the error text is discarded and the output
    // differs, so the test takes the unavailable branch instead of comparing with another
    // version's signatures.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION . PHP_MINOR_VERSION;' 2>/dev/null") !=
        "82")
        QV_ORACLE_UNAVAILABLE("php 8.2 is not installed");
    // Reflection's signatures, one PHP run for the whole list.
    std::map<std::string, Signature> reflected;
    {
        std::stringstream lines(quorvale::testing::ReadCommandOutput(
            "php '" + std::string(QV_SOURCE_DIR) + "/tests/services/HoverHeaderOracle.php' 2>/dev/null"));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) {
                std::vector<std::string> fields = Split(line, '\t');
                std::string name = fields[0];
                // PHP function names ignore case, so both this map and the lookup below use
                // lower-case names.
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
                reflected[name] = ParseReflection(fields);
            }
    }
    // A script that failed would leave few or no signatures, and the loop below would then skip
    // nearly every function as unknown.
    ASSERT_GT(reflected.size(), 1000u);

    const NodeUtils::HoverContext context;
    NodeUtils::HoverOptions options;
    options.ShowContainer = false;
    options.HeaderWidthOption = std::numeric_limits<int32_t>::max();
    // `seen` holds the names compared so far, and `found` holds lines of the form "name TAB
    // cause", the same form as in the differences file, so the two can be compared as sets.
    std::set<std::string> seen;
    std::set<std::string> found;
    std::size_t compared = 0, unparsed = 0;
    for (const std::u16string& book : php::manual::ManualProvider::GetBookNames()) {
        const auto content = php::manual::ManualProvider::GetManual(book);
        // A book without content is passed over; its functions then show up in the "not in the
        // library" list unless another book has them.
        if (!content)
            continue;
        const auto built = library::testing::BuildLibrary(*content, u"en", true, book);
        for (const php::nodes::IFunctionNode* function : built->Functions()) {
            std::string name = text::Utf16ToUtf8(function->QualifiedName().ToString());
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const auto answer = reflected.find(name);
            // The order of the two tests matters: a name enters `seen` only if Reflection knows
            // it. When several books describe one function, the first one met is compared and the
            // later ones are skipped.
            if (answer == reflected.end() || !seen.insert(name).second)
                continue;
            protocol::MarkedString header;
            std::u16string body;
            ASSERT_TRUE(NodeUtils::GetNodeHover(&context, function, nullptr, header, body, options)) << name;
            // A hover without a header value becomes empty text, which has no parenthesis and so
            // counts as unparsed.
            const std::optional<Signature> shown = ParseHeader(text::Utf16ToUtf8(header.Value.value_or(u"")));
            ++compared;
            if (!shown) {
                ++unparsed;
                // An unparsed header is a difference like the others, so it too has to be listed
                // in the file or the test fails.
                found.insert(name + "\tunparsed header");
                continue;
            }
            // Each cause becomes a line of its own, so one function can have several, such as
            // "name 2" and "return type (other type)".
            for (const std::string& cause : Causes(*shown, answer->second))
                found.insert(name + "\t" + cause);
        }
    }

    std::set<std::string> known;
    {
        // If the file cannot be opened, the loop reads nothing, and every difference of this run
        // counts as new.
        std::ifstream in(DifferencesFile());
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && !line.starts_with('#'))
                known.insert(line);
    }
    // The known lines have been read by now, so a run that writes the file is still judged against
    // the old contents. The variable only has to be set; its value is not looked at.
    if (std::getenv("QV_WRITE_DIFFERENCES")) {
        std::ofstream out(DifferencesFile());
        out << "# function\tcause (the hover header against PHP 8.2's Reflection)\n";
        for (const std::string& line : found)
            out << line << "\n";
    }
    std::vector<std::string> appeared, vanished;
    // std::set_difference needs both ranges sorted, which the sets guarantee. The first call keeps
    // what only this run has, the second what only the file has.
    std::set_difference(found.begin(), found.end(), known.begin(), known.end(), std::back_inserter(appeared));
    std::set_difference(known.begin(), known.end(), found.begin(), found.end(), std::back_inserter(vanished));
    std::map<std::string, int> byCause;
    for (const std::string& line : found) {
        // The cause without the parameter's position.
        std::string cause;
        // Digits are dropped along with a space that would follow another: "type 2 (other type)"
        // becomes "type (other type)", so all positions of one cause share a count.
        for (char c : line.substr(line.find('\t') + 1))
            if (!std::isdigit(static_cast<unsigned char>(c)) && !(c == ' ' && cause.ends_with(' ')))
                cause += c;
        ++byCause[cause];
    }
    std::string summary;
    for (const auto& [cause, count] : byCause)
        summary += cause + ": " + std::to_string(count) + "\n";
    RecordProperty("compared", static_cast<int>(compared));
    RecordProperty("differences", static_cast<int>(found.size()));
    std::cout << compared << " of " << reflected.size() << " functions compared, " << unparsed
              << " headers unparsed; differences by cause:\n"
              << summary;
    // Functions of this build the manual does not describe: no hover to compare.
    std::string missing;
    for (const auto& [name, signature] : reflected)
        if (!seen.count(name))
            missing += " " + name;
    std::cout << "not in the library:" << missing << "\n";
    std::string report;
    // At most 40 lines of each sort are printed; the counts in the failure message are of all of
    // them.
    for (std::size_t i = 0; i < appeared.size() && i < 40; ++i)
        report += "new: " + appeared[i] + "\n";
    for (std::size_t i = 0; i < vanished.size() && i < 40; ++i)
        report += "gone: " + vanished[i] + "\n";
    EXPECT_TRUE(appeared.empty() && vanished.empty())
        << appeared.size() << " new, " << vanished.size() << " vanished differences:\n" << report;
    // Guards against a run that meets hardly any functions and so has little to find.
    EXPECT_GT(compared, 1000u);
}

} // namespace
} // namespace quorvale::languageserver::utils
