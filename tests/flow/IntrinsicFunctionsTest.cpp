// The intrinsic functions' table: lookup by name and the results computed from
// argument masks and values alone.
#include "IntrinsicArgumentsSupport.h"

#include "syntax/Name.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace testing;
using Branch = IntrinsicBranch;

// Checks what a hashed lookup relies on: entries ordered by hash, each entry found under its own
// name, and near misses refused.
TEST(IntrinsicFunctionsTest, LookupIgnoresCaseAndRefusesOtherNames) {
    const auto table = IntrinsicFunctionTable();
    // Pins the size of the table, so adding or removing an entry means changing this number.
    ASSERT_EQ(table.size(), 41u);
    // Equal neighbouring hashes are allowed, so the order is non-descending and not strictly
    // ascending.
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LE(table[i - 1].Hash, table[i].Hash) << "unsorted at " << i;
    for (const IntrinsicFunction& entry : table) {
        // Addresses are compared, not contents: both overloads must return the entry inside the
        // table itself, so two names sharing a hash still have to resolve to their own entries.
        EXPECT_EQ(FindIntrinsicFunction(entry.Name), &entry);
        EXPECT_EQ(FindIntrinsicFunction(syntax::Name(entry.Name)), &entry);
    }
    struct Case {
        std::u16string_view Name;
        bool Found;
        IntrinsicKind Kind;
    };
    // Several names share one kind, as `is_subclass_OF` resolving to `IsA` shows. `is_intt` and
    // `is_in` are one letter longer and shorter than a real entry, which catches a match on a
    // prefix.
    const Case cases[] = {
        {u"IS_INT", true, IntrinsicKind::IsOfType},
        {u"Array_Pop", true, IntrinsicKind::ArrayPop},
        {u"MAX", true, IntrinsicKind::MinMax},
        {u"Die", true, IntrinsicKind::Exit},
        {u"is_subclass_OF", true, IntrinsicKind::IsA},
        {u"strlen", false, {}},
        {u"is_intt", false, {}},
        {u"is_in", false, {}},
        {u"", false, {}},
        {u"\u017Fort", false, {}}, // long s upper-cases to S, PHP does not fold it
        {u"file_get_contents", false, {}},
    };
    for (const Case& c : cases) {
        const IntrinsicFunction* found = FindIntrinsicFunction(c.Name);
        // No `syntax::Name` is built from the empty string; that case goes through the string view
        // overload alone.
        const IntrinsicFunction* byName = c.Name.empty() ? found : FindIntrinsicFunction(syntax::Name(c.Name));
        ASSERT_EQ(found != nullptr, c.Found) << std::string(c.Name.begin(), c.Name.end());
        EXPECT_EQ(byName, found);
        // Refused names carry a value-initialized kind that means nothing, so the kind is compared
        // only for entries that were found.
        if (found != nullptr) {
            EXPECT_EQ(found->Kind, c.Kind);
        }
    }
}

// One call with the evaluator's inputs and expected outputs. Rows are filled by position, so a row
// that sets the PHP version must also spell out the value and the narrowing before it.
struct Row {
    const char* Call;
    std::u16string_view Name;
    // A builder and not a ready list, because masks belong to a context and each row gets its own.
    std::function<std::vector<IntrinsicArgument>(Masks&)> Arguments;
    Branch On;
    /// None: the call is typed the ordinary way.
    std::function<std::optional<TypeRefMask>(Masks&)> Type;
    // Left out, it demands that the evaluator folds nothing, not merely that the value goes
    // unchecked.
    std::optional<nodes::tables::ConstantValue> Value = std::nullopt;
    // The mask the tested variable gets on the row's branch. The default expects no narrowing at
    // all, which differs from narrowing to mixed.
    std::function<std::optional<TypeRefMask>(Masks&)> Narrowed = [](Masks&) { return std::nullopt; };
    // Three states: true for 8.0 or newer, false for older, none for an unknown version.
    std::optional<bool> Php80OrNewer = true;
};

using Args = std::vector<IntrinsicArgument>;
// Expected type of calls the evaluator must decline, either because the arguments do not fit or
// because the result is left to ordinary typing.
std::optional<TypeRefMask> No(Masks&) {
    return std::nullopt;
}

// Feeds hand-built arguments straight to the evaluator, without parsing or flow analysis, so a
// failing row points at the rule for that function.
TEST(IntrinsicFunctionsTest, PureResultsFollowTheArguments) {
    const Branch any = Branch::AnyResult;
    const std::vector<Row> rows = {
        {"microtime()", u"microtime", [](Masks&) { return Args{}; }, any, [](Masks& m) { return m.String; }},
        {"microtime(true)", u"microtime", [](Masks& m) { return Args{Bool(m, true)}; }, any,
         [](Masks& m) { return m.Float; }},
        {"microtime(false)", u"microtime", [](Masks& m) { return Args{Bool(m, false)}; }, any,
         [](Masks& m) { return m.String; }},
        {"microtime($flag)", u"microtime", [](Masks& m) { return Args{Local(m.Bool)}; }, any,
         [](Masks& m) { return m.String | m.Float; }},
        {"min($ints)", u"min", [](Masks& m) { return Args{Local(m.Ints)}; }, any, [](Masks& m) { return m.Int; }},
        {"max(1, 2.5)", u"max",
         [](Masks& m) {
             // Without values the larger argument is unknown, so the result is the union of both
             // types.
             return Args{Arg(m.Int), Arg(m.Float)};
         },
         any, [](Masks& m) { return m.Int | m.Float; }},
        {"min()", u"min", [](Masks&) { return Args{}; }, any, No},
        {"date('Y')", u"date", [](Masks& m) { return Args{Text(m, u"Y")}; }, any,
         [](Masks& m) { return m.String | m.Int; }},
        {"date('Y-m-d')", u"date", [](Masks& m) { return Args{Text(m, u"Y-m-d")}; }, any, No},
        {"date('Q')", u"date", [](Masks& m) { return Args{Text(m, u"Q")}; }, any, No},
        {"date($f) with $f = 'Y'", u"date",
         [](Masks& m) {
             // The value 'Y' is known here but the form is not a literal, and the call is
             // declined. The same value written as a literal, in `date('Y')` above, gives
             // string|int.
             return Args{{m.String, u"Y", Form::Other, true, false}};
         },
         any, No},
        {"array_pad($ints, 3, 'x')", u"array_pad",
         [](Masks& m) {
             // Element types are joined: padding int[] with a string gives an array of int|string.
             return Args{Local(m.Ints), Integer(m, 3), Text(m, u"x")};
         },
         any, [](Masks& m) { return m.Context.GetArrayTypeMask(m.Int | m.String); }},
        {"array_pad($s, 3, 'x') of a string", u"array_pad",
         [](Masks& m) {
             // With a string in place of the array there are no element types to extend, so the
             // call is declined.
             return Args{Local(m.String), Integer(m, 3), Text(m, u"x")};
         },
         any, No},
        {"array_fill(0, 2, 'a')", u"array_fill",
         [](Masks& m) {
             // The element type comes from the third argument alone; the start index and the count
             // do not show in the result.
             return Args{Integer(m, 0), Integer(m, 2), Text(m, u"a")};
         },
         any, [](Masks& m) { return m.Strings; }},
        {"array_fill(0, 2)", u"array_fill",
         [](Masks& m) {
             return Args{Integer(m, 0), Integer(m, 2)};
         },
         any, No},
        {"array_flip($ints)", u"array_flip", [](Masks& m) { return Args{Local(m.Ints)}; }, any,
         [](Masks& m) { return m.Ints; }},
        {"array_flip($intsOrNull)", u"array_flip", [](Masks& m) { return Args{Local(m.Ints | m.Null)}; }, any,
         [](Masks& m) { return m.Ints | m.Null; }},
        {"array_flip($unknown)", u"array_flip", [](Masks&) { return Args{Local(TypeRefMask())}; }, any,
         [](Masks& m) { return m.Array | m.Null; }},
        {"array_pop($ints)", u"array_pop", [](Masks& m) { return Args{Local(m.Ints)}; }, any,
         [](Masks& m) { return m.Int | m.Null; }},
        {"array_pop($a, 1) with a surplus argument", u"array_pop",
         [](Masks& m) {
             // One argument too many is enough to decline, although the first alone would give
             // int|null.
             return Args{Local(m.Ints), Integer(m, 1)};
         },
         any, No},
        {"array_rand($a)", u"array_rand", [](Masks& m) { return Args{Local(m.Ints)}; }, any,
         [](Masks& m) { return m.Keys; }},
        {"array_rand($a, 1)", u"array_rand",
         [](Masks& m) {
             // Explicit 1 behaves like the omitted count: one key, typed int|string.
             return Args{Local(m.Ints), Integer(m, 1)};
         },
         any, [](Masks& m) { return m.Keys; }},
        {"array_rand($a, 3)", u"array_rand",
         [](Masks& m) {
             // A literal above 1 switches the result from one key to an array of keys.
             return Args{Local(m.Ints), Integer(m, 3)};
         },
         any, [](Masks& m) { return m.KeyArray; }},
        {"array_rand($a, 0)", u"array_rand",
         [](Masks& m) {
             // Zero is neither the single key nor the array case, so it is declined.
             return Args{Local(m.Ints), Integer(m, 0)};
         },
         any, No},
        {"array_rand($a, $n)", u"array_rand",
         [](Masks& m) {
             // With a variable count the result could be a key or an array, and the evaluator
             // declines instead of returning the union.
             return Args{Local(m.Ints), Local(m.Int)};
         },
         any, No},
        {"ksort($a)", u"ksort", [](Masks& m) { return Args{Local(m.Ints)}; }, any, [](Masks& m) { return m.Bool; }},
        {"str_replace('a', 'b', $s)", u"str_replace",
         [](Masks& m) {
             // The third argument, the subject, decides the result: a string gives string, an
             // array of strings gives an array of strings.
             return Args{Text(m, u"a"), Text(m, u"b"), Local(m.String)};
         },
         any, [](Masks& m) { return m.String; }},
        {"str_replace('a', 'b', $strings)", u"str_replace",
         [](Masks& m) {
             return Args{Text(m, u"a"), Text(m, u"b"), Local(m.Strings)};
         },
         any, [](Masks& m) { return m.Strings; }},
        {"str_replace('a', 'b', $stringsOrString)", u"str_replace",
         [](Masks& m) {
             // A subject that may be either is declined and not typed as the union of the two
             // results.
             return Args{Text(m, u"a"), Text(m, u"b"), Local(m.Strings | m.String)};
         },
         any, No},
        {"str_replace('a', 'b', $stringOrInt)", u"str_replace",
         [](Masks& m) {
             return Args{Text(m, u"a"), Text(m, u"b"), Local(m.String | m.Int)};
         },
         any, No},
        {"var_export($x)", u"var_export", [](Masks& m) { return Args{Local(m.Int)}; }, any,
         [](Masks& m) { return m.Null; }},
        {"var_export($x, true)", u"var_export",
         [](Masks& m) {
             // The second argument picks the result: true returns the text, none prints it and
             // gives null.
             return Args{Local(m.Int), Bool(m, true)};
         },
         any, [](Masks& m) { return m.String; }},
        {"var_export($x, $r)", u"var_export",
         [](Masks& m) {
             // An unknown flag keeps both outcomes, hence string|null.
             return Args{Local(m.Int), Local(m.Bool)};
         },
         any, [](Masks& m) { return m.String | m.Null; }},
        {"print_r($x)", u"print_r", [](Masks& m) { return Args{Local(m.Int)}; }, any, [](Masks& m) { return m.Bool; }},
        {"print_r($x, 1)", u"print_r",
         [](Masks& m) {
             // The flag goes by PHP truthiness, so the integer 1 counts as true.
             return Args{Local(m.Int), Integer(m, 1)};
         },
         any, [](Masks& m) { return m.String; }},
        {"print_r($x, '0')", u"print_r",
         [](Masks& m) {
             // '0' is a non-empty string but false in PHP, so this row expects the type of the
             // printing form, bool.
             return Args{Local(m.Int), Text(m, u"0")};
         },
         any, [](Masks& m) { return m.Bool; }},
        {"explode(',', $s) on 8.0", u"explode",
         [](Masks& m) {
             // The separator is a non-empty literal and the version is 8.0 or newer, so the result
             // is strings only. The next two rows keep the arguments and change only the version;
             // both are declined, an unknown version being treated like an old one.
             return Args{Text(m, u","), Local(m.String)};
         },
         any, [](Masks& m) { return m.Strings; }},
        {"explode(',', $s) on 7.4", u"explode",
         [](Masks& m) {
             return Args{Text(m, u","), Local(m.String)};
         },
         any, No, std::nullopt, [](Masks&) { return std::nullopt; }, false},
        {"explode(',', $s) of an unknown version", u"explode",
         [](Masks& m) {
             return Args{Text(m, u","), Local(m.String)};
         },
         any, No, std::nullopt, [](Masks&) { return std::nullopt; }, std::nullopt},
        {"compact('a')", u"compact", [](Masks& m) { return Args{Text(m, u"a")}; }, any,
         [](Masks& m) { return m.Array; }},
        {"extract($a)", u"extract", [](Masks& m) { return Args{Local(m.Array)}; }, any, [](Masks& m) { return m.Int; }},
        {"array_unshift($this->list, 5)", u"array_unshift",
         [](Masks& m) {
             // An argument that is not a plain local still gets the result type int.
             return Args{Arg(m.Ints), Integer(m, 5)};
         },
         any, [](Masks& m) { return m.Int; }},
        {"method_exists(null, 'm')", u"method_exists",
         [](Masks& m) {
             // The trailing false is the expected folded value, not the PHP version: it sits in
             // the sixth position. Null has no methods, so the answer is known.
             return Args{{m.Null, std::monostate{}, Form::Other, true, false}, Text(m, u"m")};
         },
         any, [](Masks& m) { return m.Bool; }, false},
        {"method_exists($o, 'm')", u"method_exists",
         [](Masks& m) {
             return Args{Local(m.Object), Text(m, u"m")};
         },
         any, [](Masks& m) { return m.Bool; }},
        {"method_exists(null, $name)", u"method_exists",
         [](Masks& m) {
             // The same null with a name of unknown value keeps the type bool but is not folded.
             return Args{{m.Null, std::monostate{}, Form::Other, true, false}, Local(m.String)};
         },
         any, [](Masks& m) { return m.Bool; }},
        {"class_exists('A')", u"class_exists", [](Masks& m) { return Args{Text(m, u"A")}; }, Branch::ToTrue, No},
        {"get_parent_class()", u"get_parent_class", [](Masks&) { return Args{}; }, any, No},
        {"exit()", u"exit", [](Masks&) { return Args{}; }, any, No},
        {"clone($o) of a class with subclasses", u"clone",
         [](Masks& m) { return Args{Local(m.Object.WithSubclasses(true) | m.Int)}; }, any,
         [](Masks& m) { return m.Object.WithSubclasses(true); }},
        {"clone($s) of a string", u"clone", [](Masks& m) { return Args{Local(m.String)}; }, any,
         [](Masks& m) { return m.Object.WithSubclasses(true); }},
        {"clone()", u"clone", [](Masks&) { return Args{}; }, any, No},
        {"is_int($y) of an int", u"is_int", [](Masks& m) { return Args{Local(m.Int)}; }, any,
         [](Masks& m) { return m.Bool; }, true},
        {"is_int($y) of an int hint", u"is_int", [](Masks& m) { return Args{Local(m.Int.WithHint(true))}; }, any,
         [](Masks& m) { return m.Bool; }},
        {"is_int($y) of int or string", u"is_int", [](Masks& m) { return Args{Local(m.Int | m.String)}; }, any,
         [](Masks& m) { return m.Bool; }},
        {"is_int($y) of mixed", u"is_int", [](Masks&) { return Args{Local(TypeRefMask::Mixed())}; }, any,
         [](Masks& m) { return m.Bool; }},
        {"is_int(...)", u"is_int", [](Masks&) { return Args{Placeholder()}; }, any, No},
        {"is_numeric($v) outside a condition", u"is_numeric", [](Masks&) { return Args{Local(TypeRefMask())}; }, any,
         No},
        {"is_numeric($this->v)", u"is_numeric", [](Masks& m) { return Args{Arg(m.Int)}; }, any,
         [](Masks& m) { return m.Bool; }},
        {"is_a($o, Foo::class)", u"is_a",
         [](Masks& m) {
             // On the true branch of a local, yet the row expects no narrowed mask: the evaluator
             // reports only the type bool.
             return Args{Local(m.Object), Text(m, u"Foo")};
         },
         Branch::ToTrue, [](Masks& m) { return m.Bool; }},

        // The masks a condition gives the tested variable.
        {"is_int($x) true, $x int|string", u"is_int", [](Masks& m) { return Args{Local(m.Int | m.String)}; },
         Branch::ToTrue, [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.Int; }},
        {"is_int($x) false, $x int|string", u"is_int", [](Masks& m) { return Args{Local(m.Int | m.String)}; },
         Branch::ToFalse, [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.String; }},
        {"is_int($x) false, $x string", u"is_int", [](Masks& m) { return Args{Local(m.String)}; }, Branch::ToFalse,
         [](Masks& m) { return m.Bool; }},
        {"is_int($this->x) true", u"is_int", [](Masks& m) { return Args{Arg(m.Int | m.String)}; }, Branch::ToTrue,
         [](Masks& m) { return m.Bool; }},
        {"is_null($x) false, $x ?int", u"is_null", [](Masks& m) { return Args{Local(m.Int | m.Null)}; },
         Branch::ToFalse, [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.Int; }},
        {"is_array($this->x) true, int[]|string", u"is_array", [](Masks& m) { return Args{Arg(m.Ints | m.String)}; },
         Branch::ToTrue, [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.Ints; }},
        {"is_array($x) true, string", u"is_array", [](Masks& m) { return Args{Local(m.String)}; }, Branch::ToTrue,
         [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.Array; }},
        {"is_array($x) false, int[]|string", u"is_array", [](Masks& m) { return Args{Local(m.Ints | m.String)}; },
         Branch::ToFalse, [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.String; }},
        {"is_array($x) false, int[]", u"is_array", [](Masks& m) { return Args{Local(m.Ints)}; }, Branch::ToFalse,
         [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks&) { return TypeRefMask::Mixed(); }},
        {"is_array($x) false, untyped", u"is_array", [](Masks&) { return Args{Local(TypeRefMask::Mixed())}; },
         Branch::ToFalse, [](Masks& m) { return m.Bool; }},
        {"is_object($x) true, int", u"is_object", [](Masks& m) { return Args{Local(m.Int)}; }, Branch::ToTrue,
         [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.Object.WithSubclasses(true); }},
        {"is_object($x) true, object|int", u"is_object", [](Masks& m) { return Args{Local(m.Object | m.Int)}; },
         Branch::ToTrue, [](Masks& m) { return m.Bool; }},
        {"is_numeric($v) true, untyped", u"is_numeric", [](Masks&) { return Args{Local(TypeRefMask())}; },
         Branch::ToTrue, [](Masks& m) { return m.Bool; }, std::nullopt,
         [](Masks& m) { return m.Int | m.Float | m.String; }},
        {"is_numeric($v) true, float|string|null", u"is_numeric",
         [](Masks& m) { return Args{Local(m.Float | m.String | m.Null)}; }, Branch::ToTrue,
         [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.Float | m.String; }},
        {"is_numeric($v) true, bool", u"is_numeric", [](Masks& m) { return Args{Local(m.Bool)}; }, Branch::ToTrue,
         [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.Int; }},
        {"is_numeric($v) false, int|string", u"is_numeric", [](Masks& m) { return Args{Local(m.Int | m.String)}; },
         Branch::ToFalse, [](Masks& m) { return m.Bool; }, std::nullopt, [](Masks& m) { return m.String; }},
        {"is_numeric($v) false, untyped", u"is_numeric", [](Masks&) { return Args{Local(TypeRefMask())}; },
         Branch::ToFalse, No},
    };
    // Rows are independent of each other. A failed assertion returns from the whole test, so the
    // rows after it are not run, and the trace names the call at fault.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Call);
        // Evaluation may add types to the context, so sharing one between rows could make a result
        // depend on their order.
        Masks m;
        const IntrinsicFunction* entry = FindIntrinsicFunction(row.Name);
        ASSERT_NE(entry, nullptr);
        const std::vector<IntrinsicArgument> arguments = row.Arguments(m);
        const IntrinsicResult result = EvaluateIntrinsic(*entry, m.Context, arguments, {row.On, row.Php80OrNewer});
        // Built after the evaluation but from the same context, since masks from different
        // contexts cannot be compared. A type that is already registered must therefore come back
        // as the same mask.
        const std::optional<TypeRefMask> type = row.Type(m);
        ASSERT_EQ(result.Handled, type.has_value());
        // For declined calls nothing beyond `Handled` is checked, so a value or narrowing written
        // in such a row has no effect.
        if (!type)
            continue;
        EXPECT_EQ(result.Type, *type) << std::string(m.Context.ToString(result.Type).begin(),
                                                     m.Context.ToString(result.Type).end());
        EXPECT_EQ(result.Value, row.Value);
        // Compares presence as well as content. `is_array` being false narrows int[] to mixed,
        // because no type is left, while an untyped variable must get no narrowing; the two
        // results are not interchangeable.
        EXPECT_EQ(result.Narrowed, row.Narrowed(m));
    }
}

// Kept out of the rows because the narrowed type is a class, for which `Masks` has no ready mask.
TEST(IntrinsicFunctionsTest, WpErrorTestsItsClass) {
    Masks m;
    const IntrinsicFunction* entry = FindIntrinsicFunction(u"is_wp_error");
    ASSERT_NE(entry, nullptr);
    // Neither object nor int names the class, so the name in the result has to come from the
    // function's own rule.
    const Args arguments{Local(m.Object | m.Int)};
    const IntrinsicResult result = EvaluateIntrinsic(*entry, m.Context, arguments, {Branch::ToTrue, true});
    // Stops the test before the narrowed mask is dereferenced below.
    ASSERT_TRUE(result.Handled && result.Narrowed);
    // Compared as text through the context that produced the mask. The exact name also shows that
    // int was dropped on the true branch.
    EXPECT_EQ(m.Context.ToString(*result.Narrowed), u"WP_Error");
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
