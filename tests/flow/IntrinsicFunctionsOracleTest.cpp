// The intrinsic functions' results against PHP 8.2 running the same calls:
// the runtime type is among the result's types, and a folded value is the
// one PHP gives (compared through `json_encode`, which keeps it on one line). All rows run in one PHP process.
#include "../OracleAvailability.h"
#include "FlowOracleSupport.h"
#include "IntrinsicArgumentsSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace testing;

// Describes one call twice, as PHP source and as argument masks. Nothing ties the two together, so
// a changed expression needs its builder changed as well.
struct OracleRow {
    /// The PHP expression, with the arguments the builder describes.
    const char* Php;
    // Lookup key for the table; the expression may wrap the call in a closure, so the name cannot
    // be taken from it.
    std::u16string_view Name;
    std::function<std::vector<IntrinsicArgument>(Masks&)> Arguments;
};

// Translates a mask into the names `gettype` prints, hence "double" and "NULL". A union gives
// several names: int|string becomes {"integer", "string"}. Mixed becomes "*", which the test
// accepts for any runtime type.
std::set<std::string> RuntimeTypesOf(const TypeRefContext& context, TypeRefMask mask) {
    std::set<std::string> types;
    if (mask.IsMixed())
        return {"*"};
    if ((mask & context.IntMask()).HasTypeBits())
        types.insert("integer");
    if ((mask & context.FloatMask()).HasTypeBits())
        types.insert("double");
    if ((mask & context.StringsMask()).HasTypeBits())
        types.insert("string");
    if (context.IsBoolean(mask))
        types.insert("boolean");
    if (context.IsNull(mask))
        types.insert("NULL");
    if (context.IsArray(mask))
        types.insert("array");
    if (context.IsObject(mask))
        types.insert("object");
    return types;
}

// Only booleans are spelled out. Any other folded value yields "?", which `json_encode` never
// prints by itself, so a row that starts folding to another type fails until this function learns
// to write it.
std::string Export(const nodes::tables::ConstantValue& value) {
    if (const bool* b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    return "?";
}

// PHP evaluates the expressions first, then each row is evaluated from its masks and compared with
// the line PHP printed for it.
TEST(IntrinsicFunctionsOracleTest, ResultsHoldWhenPhpRunsTheCall) {
    if (!PhpAvailable())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    using Args = std::vector<IntrinsicArgument>;
    // By-reference functions need a variable, so their calls sit in closures. The two `array_pop`
    // rows share one argument mask: PHP prints `integer|2` for the filled array and `NULL|null`
    // for the empty one, and the result type has to cover both.
    const std::vector<OracleRow> rows = {
        {"microtime()", u"microtime", [](Masks&) { return Args{}; }},
        {"microtime(true)", u"microtime", [](Masks& m) { return Args{Bool(m, true)}; }},
        {"microtime(false)", u"microtime", [](Masks& m) { return Args{Bool(m, false)}; }},
        {"min([3, 1, 2])", u"min", [](Masks& m) { return Args{Arg(m.Ints)}; }},
        {"max(1, 2.5)", u"max",
         [](Masks& m) {
             // PHP returns only the float here, while the evaluator knows just the types int and
             // float; a wider result type still passes.
             return Args{Arg(m.Int), Arg(m.Float)};
         }},
        {"date('Y')", u"date", [](Masks& m) { return Args{Text(m, u"Y")}; }},
        {"date('N')", u"date", [](Masks& m) { return Args{Text(m, u"N")}; }},
        {"array_pad([1], 3, 'x')", u"array_pad",
         [](Masks& m) {
             return Args{Arg(m.Ints), Integer(m, 3), Text(m, u"x")};
         }},
        {"array_fill(0, 2, 'a')", u"array_fill",
         [](Masks& m) {
             return Args{Integer(m, 0), Integer(m, 2), Text(m, u"a")};
         }},
        {"array_flip([1, 2])", u"array_flip", [](Masks& m) { return Args{Arg(m.Ints)}; }},
        {"(function () { $a = [1, 2]; return array_pop($a); })()", u"array_pop",
         [](Masks& m) { return Args{Arg(m.Ints)}; }},
        {"(function () { $a = []; return array_pop($a); })()", u"array_pop",
         [](Masks& m) { return Args{Arg(m.Ints)}; }},
        {"array_rand([5, 6])", u"array_rand", [](Masks& m) { return Args{Arg(m.Ints)}; }},
        {"array_rand(['a' => 1, 'b' => 2], 1)", u"array_rand",
         [](Masks& m) {
             // A count of 1 gives a single key, here a string, where the next row's count of 2
             // gives an array.
             return Args{Arg(m.Ints), Integer(m, 1)};
         }},
        {"array_rand([5, 6, 7], 2)", u"array_rand",
         [](Masks& m) {
             return Args{Arg(m.Ints), Integer(m, 2)};
         }},
        {"str_replace('a', 'b', 'abc')", u"str_replace",
         [](Masks& m) {
             return Args{Text(m, u"a"), Text(m, u"b"), Text(m, u"abc")};
         }},
        {"str_replace('a', 'b', ['abc'])", u"str_replace",
         [](Masks& m) {
             return Args{Text(m, u"a"), Text(m, u"b"), Arg(m.Strings)};
         }},
        {"var_export(1, true)", u"var_export",
         [](Masks& m) {
             return Args{Integer(m, 1), Bool(m, true)};
         }},
        {"print_r(1, true)", u"print_r",
         [](Masks& m) {
             return Args{Integer(m, 1), Bool(m, true)};
         }},
        {"explode(',', 'a,b')", u"explode",
         [](Masks& m) {
             return Args{Text(m, u","), Text(m, u"a,b")};
         }},
        {"(function () { $q = 1; return compact('q'); })()", u"compact", [](Masks& m) { return Args{Text(m, u"q")}; }},
        {"(function () { $a = [3]; return array_unshift($a, 5); })()", u"array_unshift",
         [](Masks& m) {
             return Args{Local(m.Ints), Integer(m, 5)};
         }},
        {"(function () { $a = [2, 1]; return ksort($a); })()", u"ksort", [](Masks& m) { return Args{Local(m.Ints)}; }},
        {"is_int(4)", u"is_int", [](Masks& m) { return Args{Integer(m, 4)}; }},
        {"is_string('s')", u"is_string", [](Masks& m) { return Args{Text(m, u"s")}; }},
        {"is_null(null)", u"is_null",
         [](Masks& m) {
             // `std::monostate` is the known value null; `std::nullopt` would mean that the value
             // is unknown.
             return Args{{m.Null, std::monostate{}, Form::Other, true, false}};
         }},
        {"clone (new ArrayObject([]))", u"clone", [](Masks& m) { return Args{Arg(m.Object)}; }},
    };
    std::vector<std::string> sources;
    // Prints type and value on one line: `is_int(4)` gives `boolean|true`.
    for (const OracleRow& row : rows)
        sources.push_back(std::string("<?php $v = ") + row.Php + "; echo gettype($v), '|', json_encode($v), \"\\n\";");
    PhpFixtures work;
    // The output is looked up by the row's index, so sources and rows must keep the same order.
    const auto output = SplitOutput(work.RunAll(sources));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Php);
        // A new context for each row keeps types registered by one evaluation out of the next.
        Masks m;
        const IntrinsicFunction* entry = FindIntrinsicFunction(rows[i].Name);
        ASSERT_NE(entry, nullptr);
        const auto arguments = rows[i].Arguments(m);
        // Evaluated outside a condition and as PHP 8.0 or newer, to match the PHP that runs the
        // rows.
        const IntrinsicResult result =
            EvaluateIntrinsic(*entry, m.Context, arguments, {IntrinsicBranch::AnyResult, true});
        ASSERT_TRUE(result.Handled);
        ASSERT_EQ(output.count(static_cast<int>(i)), 1u);
        const std::vector<std::string>& lines = output.at(static_cast<int>(i));
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        // The first bar is the separator, since type names contain none; later bars belong to the
        // value.
        const std::size_t bar = line.find('|');
        ASSERT_NE(bar, std::string::npos) << line;
        const std::set<std::string> ours = RuntimeTypesOf(m.Context, result.Type);
        EXPECT_TRUE(ours.count("*") || ours.count(line.substr(0, bar))) << "PHP gives " << line;
        // Most calls have a type but no folded value, and for those only the type is compared.
        if (result.Value) {
            EXPECT_EQ(Export(*result.Value), line.substr(bar + 1));
        }
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
