// Declared parameter types against argument values, called in PHP 8.2 with
// and without declare(strict_types=1): `TypeHelpers.IsAssignableFrom` with
// strict set or clear gives PHP's accept or TypeError, except for the
// differences named below. The fixture's classes are entered in in-memory
// tables for the class graph.
#include "TypeRulesTestSupport.h"

#include "types/ClassRefGraph.h"
#include "types/TypeHelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace typerules_test;
using namespace typeref_test;
using quorvale::php::controlflow::ClassRefGraph;
using quorvale::php::controlflow::typeref::helpers::TypeHelpers;
using quorvale::php::testing::FakeKind;
using quorvale::php::testing::FakeTables;

// The PHP side of the fixture. `FixtureTables` describes the same classes for the class graph, and
// the two must be changed together, or the comparison is between different programs.
const char* const FixtureClasses = R"(
interface I {}
class A implements I {}
class B extends A {}
class S { public function __toString(): string { return "s"; } }
class Inv { public function __invoke() {} }
)";

// Closure and Traversable are built into PHP, so the script does not declare them; the tables know
// only what is entered here and need both.
std::shared_ptr<FakeTables> FixtureTables() {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"I", FakeKind::Interface);
    tables->Add(u"A").Implement(u"I");
    tables->Add(u"B").Extends(u"A");
    tables->Add(u"S").AddMethod(u"__toString");
    tables->Add(u"Inv").AddMethod(u"__invoke");
    tables->Add(u"Closure").Final();
    tables->Add(u"Traversable", FakeKind::Interface);
    return tables;
}

// One argument in its two forms: a PHP expression pasted into the script, and a function that
// makes the mask. It is a function because a mask is tied to the table that issued it, and each
// pair gets a new table.
struct Value {
    const char* Php;
    std::u16string_view Kind; // what the value's mask is made of
    std::function<TypeRefMask(TypeRefContext&)> Mask;
};

// A run-time value's mask: an object of exactly its class (no bit 62).
std::vector<Value> Values() {
    // `'12'` and `'abc'` have the same string mask; only their kinds differ, which lets
    // `Difference` tell a numeric string from another. The order of the entries is the column
    // order of PHP's output.
    return {
        {"1", u"int", [](TypeRefContext& t) { return t.GetIntTypeMask(); }},
        {"1.5", u"float", [](TypeRefContext& t) { return t.GetDoubleTypeMask(); }},
        {"'12'", u"numeric-string", [](TypeRefContext& t) { return t.GetStringTypeMask(); }},
        {"'abc'", u"string", [](TypeRefContext& t) { return t.GetStringTypeMask(); }},
        {"true", u"bool", [](TypeRefContext& t) { return t.GetBooleanTypeMask(); }},
        {"null", u"null", [](TypeRefContext& t) { return t.GetNullTypeMask(); }},
        {"[1]", u"array", [](TypeRefContext& t) { return t.GetArrayTypeMask(t.GetIntTypeMask()); }},
        {"new A", u"A", [](TypeRefContext& t) { return Class(t, u"A"); }},
        {"new B", u"B", [](TypeRefContext& t) { return Class(t, u"B"); }},
        {"new S", u"S", [](TypeRefContext& t) { return Class(t, u"S"); }},
        {"new Inv", u"Inv", [](TypeRefContext& t) { return Class(t, u"Inv"); }},
        {"function () {}", u"Closure", [](TypeRefContext& t) { return Class(t, u"Closure"); }},
    };
}

// Each spelling has to be valid both as a PHP parameter type and as input for `Doc`. The position
// is the row in PHP's output and the number in the function name: `f0` takes an int.
const std::vector<std::u16string_view> Types = {
    u"int",      u"float",  u"string", u"bool", u"?int", u"?string", u"int|string", u"int|float", u"array", u"callable",
    u"iterable", u"object", u"mixed",  u"A",    u"B",    u"I",       u"?A",         u"A|int",     u"S",
};

// Runs the whole table in one PHP process; one '0' or '1' per pair.
std::string RunPhp(bool strict) {
    const std::string script = QV_BINARY_DIR + std::string(strict ? "/type_rules_strict.php" : "/type_rules_loose.php");
    {
        // The inner block closes the stream, so the whole script is on disk before php is started.
        std::ofstream out(script, std::ios::binary);
        out << "<?php\n";
        // PHP accepts this declaration only as the first statement of a script, so it goes ahead
        // of the classes.
        if (strict)
            out << "declare(strict_types=1);\n";
        out << FixtureClasses;
        for (std::size_t i = 0; i < Types.size(); ++i)
            out << "function f" << i << "(" << Utf8(Types[i]) << " $x) {}\n";
        // The values are wrapped in arrow functions, so every call makes its argument anew.
        out << "$values = [\n";
        for (const Value& v : Values())
            out << "  fn() => " << v.Php << ",\n";
        out << "];\n";
        // Writes one line per type with one digit per value. The line break counts as a character,
        // which the caller's index has to allow for.
        out << "for ($i = 0; $i < " << Types.size()
            << "; ++$i) {\n"
               "  foreach ($values as $make) {\n"
               "    try { ('f' . $i)($make()); echo '1'; } catch (TypeError $e) { echo '0'; }\n"
               "  }\n"
               "  echo \"\\n\";\n"
               "}\n";
    }
    const std::string command = "php " + script;
    std::string result;
    // If the pipe cannot be opened the result stays empty, and the caller's size check ends the
    // test.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            result += buffer;
        pclose(pipe);
    }
    return result;
}

// The known differences from PHP; "" for none.
std::string Difference(std::u16string_view type, std::u16string_view value, bool strict, bool php) {
    // Called only where the two answers differ, so `!php` also means that our rule accepted, and
    // `php` that it refused. Searching for a part of the text covers unions and nullable types
    // such as `int|string` and `?string`.
    const bool stringTarget = type.find(u"string") != std::u16string_view::npos;
    if (strict && !php && stringTarget && value == u"S")
        return "strict mode accepts an object with __toString for string";
    const bool numberTarget =
        type.find(u"int") != std::u16string_view::npos || type.find(u"float") != std::u16string_view::npos;
    // String targets are left out because `int|string` takes `'12'` as a string, with no
    // conversion to a number.
    if (!strict && php && value == u"numeric-string" && numberTarget && !stringTarget)
        return "loose mode takes no numeric string for int or float";
    if (!php && type == u"callable" && (value == u"string" || value == u"numeric-string" || value == u"array"))
        return "callable accepts every string and array";
    // Loose mode converts null to string as PHP's built-in functions do
    // (deprecated since 8.1); a user function's parameter throws.
    if (!strict && !php && value == u"null" && stringTarget)
        return "loose mode converts null to string";
    // An empty name makes the test fail for this pair, so a new difference cannot pass unnoticed.
    return "";
}

TEST(TypeRulesOracleTest, DeclaredParameterTypesAgainstPhp) {
    const auto tables = FixtureTables();
    const auto values = Values();
    std::map<std::string, int> differences;
    int compared = 0;
    for (bool strict : {true, false}) {
        const std::string output = RunPhp(strict);
        // 19 types with 12 values and a line break each make 19 * 13 = 247 characters. This has to
        // be an assertion that stops the test, because the loops below index into the output
        // without further checks.
        ASSERT_EQ(output.size(), Types.size() * (values.size() + 1)) << "php output: " << output;
        for (std::size_t i = 0; i < Types.size(); ++i) {
            for (std::size_t j = 0; j < values.size(); ++j) {
                // Row i starts at i * 13. For `string` (row 2) and `new S` (column 9) the digit is
                // at 2 * 13 + 9 = 35.
                const bool php = output[i * (values.size() + 1) + j] == '1';
                ClassRefGraph graph(tables);
                // Both masks of a pair must come from the same table. A new one for each pair
                // keeps entries of earlier pairs from affecting the result.
                TypeRefContext t;
                const TypeRefMask target = Doc(t, Types[i]);
                const TypeRefMask source = values[j].Mask(t);
                const bool ours = TypeHelpers::IsAssignableFrom(target, source, t, &graph, strict);
                ++compared;
                if (ours == php)
                    continue;
                const std::string category = Difference(Types[i], values[j].Kind, strict, php);
                // Does not stop the test, so one run reports every pair without a named
                // difference.
                EXPECT_FALSE(category.empty())
                    << Utf8(Types[i]) << " <- " << values[j].Php << (strict ? " strict" : " loose") << ": PHP "
                    << (php ? "accepts" : "throws") << ", we " << (ours ? "accept" : "refuse");
                ++differences[category];
            }
        }
    }
    std::string summary;
    for (const auto& [category, count] : differences)
        summary += category + ": " + std::to_string(count) + "; ";
    // The counts are for reading only; the test does not hold them against fixed numbers.
    std::printf("%d pairs compared; differences: %s\n", compared, summary.c_str());
}

} // namespace
