// Compares the embedded books with what Debian's PHP reflects of a fixed-seed random sample of
// its built-in functions and methods: the same parameters, types, defaults and return types.
#include "library/manual/ManualProvider.h"
#include "text/Utf.h"

#include "OracleAvailability.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace quorvale::php::manual;
using namespace quorvale::php::manual::model;
using quorvale::text::Utf16ToUtf8;

namespace {

// Changes A to Z alone, by adding 32 ('A' 65 becomes 'a' 97), and leaves other bytes as they are,
// whatever the locale. PHP ignores case in function and class names, so the map keys and the
// sampled names both pass through here before they are compared.
std::string Lower(std::string text) {
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return text;
}

// Returns what the script prints to standard output. A pipe that cannot be opened gives an empty
// string, and so does a shell that finds no php, so the caller needs just one test for both.
std::string RunPhp(const std::string& arguments) {
    std::string command = "php " + std::string(QV_SOURCE_DIR) + "/tests/library/ManualSample.php " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string out;
    char buffer[65536];
    // fread gives 0 at the end of the output, which ends the loop; a short read is appended with
    // its real length got.
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

// The extensions the books were made from, less those left out for want of a book: a built-in
// of any other extension cannot be expected in the books.
std::set<std::string> ExtensionsInBooks() {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/manual/PROVENANCE.md");
    std::set<std::string> extensions, leftOut;
    bool inLeftOut = false;
    // A "## " heading switches inLeftOut on or off for the lines that follow it. In a left-out
    // section "- foo: reason" yields "foo", as the colon at 5 less the 2 characters of the bullet
    // leaves 3. That branch comes before the debian one, so bullets there are always taken as
    // names.
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0)
            inLeftOut = line.find("without a book") != std::string::npos;
        else if (inLeftOut && line.rfind("- ", 0) == 0)
            leftOut.insert(line.substr(2, line.find(':') - 2));
        else if (line.rfind("- `debian-", 0) == 0) {
            // "extensions: " is 12 characters long, so the list starts right after it. It is split
            // at commas and leading spaces are dropped: "extensions: curl, dom" gives curl and
            // dom.
            std::stringstream list(line.substr(line.find("extensions: ") + 12));
            for (std::string ext; std::getline(list, ext, ',');)
                extensions.insert(ext.substr(ext.find_first_not_of(' ')));
        }
    }
    // Done after the whole file is read, so it does not matter which of the two sections comes
    // first.
    for (const auto& ext : leftOut)
        extensions.erase(ext);
    return extensions;
}

// Uses the same "(none)" as the JSON overload below, so a value that is absent on both sides
// compares as equal.
std::string Text(const std::optional<std::u16string>& text) {
    return text ? Utf16ToUtf8(*text) : "(none)";
}

// Named results throughout: simdjson's chained temporaries would dangle in a range-for.
std::string Text(simdjson::dom::element value, const char* key) {
    // A missing key, a JSON null and a value that is not a string all end up as "(none)".
    simdjson::dom::element member;
    std::string_view text;
    if (value[key].get(member) != simdjson::SUCCESS || member.get_string().get(text) != simdjson::SUCCESS)
        return "(none)";
    return std::string(text);
}

// A missing or non-boolean member counts as false. flag is read last, after get_bool has filled
// it.
bool Flag(simdjson::dom::element value, const char* key) {
    bool flag = false;
    simdjson::dom::element member;
    return value[key].get(member) == simdjson::SUCCESS && member.get_bool().get(flag) == simdjson::SUCCESS && flag;
}

simdjson::dom::array List(simdjson::dom::element value, const char* key) {
    simdjson::dom::array list;
    simdjson::dom::element member;
    if (value[key].get(member) != simdjson::SUCCESS || member.get_array().get(list) != simdjson::SUCCESS)
        ADD_FAILURE() << "no list " << key;
    return list;
}

// Differences between a reflected signature and a book entry, as readable lines.
std::string Compare(simdjson::dom::element reflected, const Function& book) {
    std::ostringstream diff;
    auto expectSame = [&](const std::string& what, const std::string& php, const std::string& ours) {
        if (php != ours)
            diff << "  " << what << ": php " << php << ", book " << ours << "\n";
    };
    // A tentative type is compared just when PHP reports no real return type. The book keeps the
    // two apart: ReturnTypeHint is matched with the declared type and ReturnType with the
    // tentative one.
    std::string returnType = Text(reflected, "returnType");
    expectSame("return type", returnType, Text(book.ReturnTypeHint));
    if (returnType == "(none)")
        expectSame("tentative return type", Text(reflected, "tentativeReturnType"), Text(book.ReturnType));

    simdjson::dom::array params = List(reflected, "params");
    // Has a name so that ours can refer to it without a copy and without outliving it when the
    // book lists no parameters.
    const auto noParameters = std::vector<FunctionParameter>{};
    const auto& ours = book.Parameters ? *book.Parameters : noParameters;
    // Returns early because the loop below takes ours[i] for each PHP parameter and would run past
    // the end of a shorter list.
    if (params.size() != ours.size()) {
        diff << "  parameters: php " << params.size() << ", book " << ours.size() << "\n";
        return diff.str();
    }
    size_t i = 0;
    for (simdjson::dom::element p : params) {
        // i moves on here, before the label is built, so messages count parameters from 1.
        const FunctionParameter& q = ours[i++];
        std::string at = "parameter " + std::to_string(i) + " ";
        expectSame(at + "name", Text(p, "name"), Text(q.Name));
        expectSame(at + "type", Text(p, "type"), Text(q.TypeHint));
        expectSame(at + "default", Text(p, "default"), Text(q.InitialValue));
        expectSame(at + "by reference", Flag(p, "byRef") ? "yes" : "no", q.IsByRef ? "yes" : "no");
        expectSame(at + "variadic", Flag(p, "variadic") ? "yes" : "no", q.IsVariadic ? "yes" : "no");
    }
    return diff.str();
}

} // namespace

TEST(ManualOracleTest, RandomBuiltInsHaveTheirSignaturesInTheBooks) {
    std::string json = RunPhp("250 150 20261221");
    if (json.empty())
        QV_ORACLE_UNAVAILABLE("php is not available");

    // Every book, by lower-case function and type name.
    std::vector<Content> books;
    for (const std::u16string& name : ManualProvider::GetBookNames())
        books.push_back(ManualProvider::GetManual(name).value());
    // Both maps point into books, so books must be complete before they are filled: a later
    // push_back could move the contents and leave the pointers dangling. If two books hold the
    // same name, emplace keeps the one from the earlier book.
    std::map<std::string, const Function*> functions;
    std::map<std::string, const Type*> types;
    for (const Content& book : books) {
        if (book.Functions)
            for (const Function& f : *book.Functions)
                functions.emplace(Lower(Utf16ToUtf8(*f.Name)), &f);
        if (book.Types)
            for (const Type& t : *book.Types)
                types.emplace(Lower(Utf16ToUtf8(*t.Name)), &t);
    }

    std::set<std::string> extensions = ExtensionsInBooks();
    ASSERT_GT(extensions.size(), 40u) << "PROVENANCE.md lists the Debian build";
    // Owns the parsed document that sample and the lists below refer to, so it has to live to the
    // end of the test and must not parse anything else meanwhile.
    simdjson::dom::parser parser;
    simdjson::dom::element sample;
    ASSERT_EQ(parser.parse(json).get(sample), simdjson::SUCCESS) << json.substr(0, 500);
    size_t compared = 0;
    // Collects all differences and compares them once at the end, so one run shows the full list.
    std::string failures;
    simdjson::dom::array sampledFunctions = List(sample, "functions");
    for (simdjson::dom::element f : sampledFunctions) {
        std::string name = Text(f, "name");
        if (!extensions.count(Lower(Text(f, "ext"))))
            continue;
        // Counted before the lookup, so a function missing from the books still counts as
        // compared.
        ++compared;
        auto found = functions.find(Lower(name));
        if (found == functions.end()) {
            failures += name + ": not in the books\n";
            continue;
        }
        if (std::string diff = Compare(f, *found->second); !diff.empty())
            failures += name + ":\n" + diff;
    }
    simdjson::dom::array sampledMethods = List(sample, "methods");
    for (simdjson::dom::element m : sampledMethods) {
        std::string id = Text(m, "class") + "::" + Text(m, "name");
        if (!extensions.count(Lower(Text(m, "ext"))))
            continue;
        ++compared;
        // Finds the type first and then looks through its own methods. Parent types are not
        // followed, so a method that a book lists just on a parent is reported as missing.
        auto type = types.find(Lower(Text(m, "class")));
        const Function* method = nullptr;
        if (type != types.end() && type->second->Methods) {
            for (const Function& candidate : *type->second->Methods)
                if (Lower(Utf16ToUtf8(*candidate.Name)) == Lower(Text(m, "name")))
                    method = &candidate;
        }
        if (method == nullptr) {
            failures += id + ": not in the books\n";
            continue;
        }
        if (std::string diff = Compare(m, *method); !diff.empty())
            failures += id + ":\n" + diff;
    }
    // Without this the test would pass when nearly all samples were skipped for their extension.
    EXPECT_GE(compared, 300u) << "the sample is mostly of extensions with a book";
    EXPECT_EQ(failures, "");
}
