#include "ProbeProgramsSupport.h"

#include <array>
#include <functional>

namespace quorvale::php::controlflow::analysis::testing {

const std::vector<std::string> ProbedVariables = {"a", "b", "c", "d", "i", "v", "p", "q", "fn", "r", "s"};

const char* ProbePrelude = R"(
interface I {}
class A implements I {}
class B extends A {}
class C {}
error_reporting(0);
function Q($id, $vars) {
    foreach (['a', 'b', 'c', 'd', 'i', 'v', 'p', 'q', 'fn', 'r', 's'] as $n) {
        if (!array_key_exists($n, $vars))
            continue;
        $x = $vars[$n];
        $t = get_debug_type($x);
        if (is_object($x))
            foreach (array_merge(class_parents($x), class_implements($x)) as $s)
                $t .= '<' . $s;
        $s = '-';
        if ($x === null) $s = 'N';
        elseif (is_bool($x)) $s = $x ? 'B1' : 'B0';
        elseif (is_int($x)) $s = 'I' . $x;
        elseif (is_string($x)) $s = 'S' . bin2hex($x);
        echo $id, ' ', $n, ' ', $t, ' ', $s, "\n";
    }
}
function qv_arguments() {
    $pool = [null, 0, 7, -2, 1.5, 0.0, '', '0', 'a', '12', ' 3', '1e1', true, false, [], [1, 'x'],
             ['k' => 2, 'j' => 'y'], new A, new B, new C, fn() => 1];
    $pairs = [];
    foreach ($pool as $i => $p)
        $pairs[] = [$p, $pool[($i * 7 + 3) % count($pool)]];
    return $pairs;
}
)";

namespace {

// splitmix64: the same numbers on every platform, unlike the standard
// library's distributions.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }
    bool Chance(int32_t percent) { return Below(100) < percent; }
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int32_t>(N)))];
    }

private:
    uint64_t state_;
};

class Generator {
public:
    Generator(Random& random, int32_t& probe) : random_(random), probe_(probe) {}

    std::string Function(const std::string& name) {
        body_.clear();
        body_ += "function " + name + "($p, $q) {\n";
        Probe();
        // Every probed local starts defined: reading an undefined one and
        // the rest of the rules left out below have their own fixtures.
        Line("$a = $p; $b = $q; $c = null; $d = 1; $i = 0; $v = 'v';");
        Probe();
        Statements(4 + random_.Below(5), 0);
        body_ += "}\n";
        return body_;
    }

private:
    Random& random_;
    int32_t& probe_;
    std::string body_;
    // Above 0 while writing what may not run: the right side of `??` and
    // `??=` (whose assignments would be taken as certain) and the conditions
    // of `match (true)` (whose assignments the next arm does not see).
    int32_t pure_ = 0;

    std::string Pure(const std::function<std::string()>& make) {
        ++pure_;
        std::string text = make();
        --pure_;
        return text;
    }

    void Line(const std::string& text) { body_ += text + "\n"; }
    void Probe() { Line("Q(" + std::to_string(probe_++) + ", get_defined_vars());"); }

    // `$i` counts the loops: nothing else writes it, so every loop ends.
    std::string Target() {
        static constexpr std::array<const char*, 4> names{"$a", "$b", "$c", "$d"};
        return random_.Pick(names);
    }
    std::string Variable() {
        static constexpr std::array<const char*, 8> names{"$a", "$b", "$c", "$d", "$p", "$q", "$i", "$v"};
        return random_.Pick(names);
    }

    // Lists take apart values of unknown type here: a typed value that is no
    // array has a fixture.
    std::string Parameter() { return random_.Chance(50) ? "$p" : "$q"; }

    std::string Literal() {
        static constexpr std::array<const char*, 24> literals{"0",      "1",
                                                              "7",      "-3",
                                                              "1.5",    "0.0",
                                                              "-2.25",  "''",
                                                              "'0'",    "'a'",
                                                              "'12'",   "'1.5e3'",
                                                              "' 7'",   "'abc'",
                                                              "'1e1'",  "'5'",
                                                              "true",   "false",
                                                              "null",   "[]",
                                                              "[1, 2]", "['k' => 1, 'j' => 'x']",
                                                              "'10'",   "2"};
        return random_.Pick(literals);
    }
    std::string Scalar() {
        static constexpr std::array<const char*, 21> literals{
            "0",       "1",    "7",     "-3",    "1.5", "0.0",  "-2.25", "''",   "'0'",  "'a'", "'12'",
            "'1.5e3'", "' 7'", "'abc'", "'1e1'", "'5'", "true", "false", "null", "'10'", "2"};
        return random_.Pick(literals);
    }
    std::string ScalarCast() {
        static constexpr std::array<const char*, 4> casts{"(int)", "(float)", "(string)", "(bool)"};
        return random_.Pick(casts);
    }
    std::string Number() {
        static constexpr std::array<const char*, 8> numbers{"0", "1", "7", "-3", "1.5", "'12'", "'1.5e3'", "2"};
        return random_.Pick(numbers);
    }
    std::string ClassName() {
        static constexpr std::array<const char*, 4> names{"A", "B", "I", "C"};
        return random_.Pick(names);
    }
    std::string Cast() {
        static constexpr std::array<const char*, 6> casts{"(int)",  "(float)", "(string)",
                                                          "(bool)", "(array)", "(object)"};
        return random_.Pick(casts);
    }

    std::string Operand(int32_t depth) {
        if (depth > 2 || random_.Chance(40))
            return random_.Chance(50) ? Number() : Variable();
        return Expression(depth + 1, true);
    }

    // A scalar expression (no array, object or closure) is what operators
    // that throw on the others get, so most programs run to their end.
    std::string Expression(int32_t depth, bool scalar = false) {
        if (depth > 2)
            return random_.Chance(50) ? (scalar ? Number() : Literal()) : Variable();
        const int32_t d = depth + 1;
        int32_t kind = random_.Below(26);
        if ((scalar && (kind == 8 || kind == 9 || kind == 16 || kind == 17)) || (pure_ && (kind == 21 || kind == 22)))
            kind = 0;
        switch (kind) {
        case 0:
        case 1:
            return scalar ? Scalar() : Literal();
        case 2:
        case 3:
            return Variable();
        case 4: {
            // A negative exponent has a fixture.
            if (random_.Chance(25))
                return "(" + Operand(d) + " ** " + (random_.Chance(50) ? "2" : "0") + ")";
            static constexpr std::array<const char*, 3> operators{" + ", " - ", " * "};
            return "(" + Operand(d) + random_.Pick(operators) + Operand(d) + ")";
        }
        case 5: {
            static constexpr std::array<const char*, 3> divisors{"2", "4", "-3"};
            return "(" + Operand(d) + (random_.Chance(50) ? " / " : " % ") + random_.Pick(divisors) + ")";
        }
        case 6:
            return "(" + Expression(d, true) + " . " + Expression(d, true) + ")";
        case 7:
            return scalar ? "(" + ScalarCast() + Expression(d, true) + ")" : "(" + Cast() + Expression(d) + ")";
        case 8:
            return "[" + Expression(d) + ", " + Expression(d) + "]";
        case 9:
            return "['k' => " + Expression(d) + ", 'j' => " + Expression(d) + "]";
        case 10:
            return "(" + Condition(d) + " ? " + Expression(d, scalar) + " : " + Expression(d, scalar) + ")";
        case 11:
            return "(" + Expression(d, scalar) + " ?: " + Expression(d, scalar) + ")";
        case 12:
            return "(" + Variable() + " ?? " + Pure([&] { return Expression(d, scalar); }) + ")";
        case 13:
            return "match (true) { " + Pure([&] { return Condition(d); }) + " => " + Expression(d, scalar) +
                   ", default => " + Expression(d, scalar) + " }";
        case 14:
            return "match (" + Variable() + ") { " + Literal() + " => " + Expression(d, scalar) + ", " + Literal() +
                   ", " + Literal() + " => " + Expression(d, scalar) + ", default => " + Expression(d, scalar) + " }";
        case 15:
            return random_.Chance(50) ? "(-(" + Operand(d) + "))" : "(!" + Expression(d) + ")";
        case 16:
            return "(new " + std::string(random_.Chance(50) ? "A" : "B") + ")";
        case 17:
            return random_.Chance(50) ? "(fn() => " + Expression(d) + ")" : "(function () { return 1; })";
        case 18:
            // (An item of a string has a fixture.)
            return "(" + Variable() + "['k'] ?? " + Pure([&] { return Expression(d, scalar); }) + ")";
        case 19: {
            static constexpr std::array<const char*, 6> operators{" === ", " == ", " !== ", " != ", " < ", " <=> "};
            return "(" + Expression(d) + random_.Pick(operators) + Expression(d) + ")";
        }
        case 20:
            return (random_.Chance(50) ? "isset(" : "empty(") + Variable() + ")";
        case 21:
            return "(" + Target() + " = " + Expression(d, scalar) + ")";
        case 22:
            return "(" + Target() + " = " + Number() + ")";
        case 23:
            return "(" + Variable() + " instanceof " + ClassName() + ")";
        case 24:
            return "\"x{" + Variable() + "}y\"";
        default:
            return "(" + Expression(d) + (random_.Chance(50) ? " && " : " || ") + Expression(d) + ")";
        }
    }

    std::string Condition(int32_t depth) {
        const std::string v = Variable();
        const int32_t d = depth + 1;
        int32_t kind = depth > 1 ? random_.Below(16) : random_.Below(20);
        if (pure_ && kind == 14)
            kind = 0;
        switch (kind) {
        case 0:
            return "isset(" + v + ")";
        case 1:
            return "!isset(" + v + ")";
        case 2:
            return (random_.Chance(50) ? "isset(" : "!isset(") + v + "['k'])";
        case 3:
            return (random_.Chance(50) ? "empty(" : "!empty(") + v + ")";
        case 4:
            return v + " instanceof " + ClassName();
        case 5:
            return "!(" + v + " instanceof " + ClassName() + ")";
        case 6:
            return v + (random_.Chance(50) ? " === " : " !== ") + Literal();
        case 7:
            return Literal() + (random_.Chance(50) ? " === " : " !== ") + v;
        case 8:
            return v + (random_.Chance(50) ? " == " : " != ") + Literal();
        case 9:
            return Literal() + (random_.Chance(50) ? " == " : " != ") + v;
        case 10:
            return "!" + v;
        case 11:
            return v;
        case 12:
            return v + (random_.Chance(50) ? " === null" : " !== null");
        case 13:
            return v + (random_.Chance(50) ? " < " : " >= ") + Number();
        case 14:
            return "(" + Target() + " = " + Expression(d) + ") instanceof " + ClassName();
        case 15:
            return v + " === " + Variable();
        case 16:
        case 17:
            return "(" + Condition(d) + ") && (" + Condition(d) + ")";
        case 18:
            return "(" + Condition(d) + ") || (" + Condition(d) + ")";
        default:
            return "!(" + Condition(d) + ")";
        }
    }

    void Block(int32_t depth) {
        Line("{");
        Probe();
        Statements(1 + random_.Below(3), depth + 1);
        Line("}");
    }

    void Statements(int32_t count, int32_t depth) {
        for (int32_t i = 0; i < count; ++i)
            Statement(depth);
    }

    void Statement(int32_t depth) {
        int32_t kind = random_.Below(14);
        // Blocks nest at most two deep.
        if (depth >= 2 && kind >= 8 && kind <= 10)
            kind = 0;
        switch (kind) {
        case 0:
        case 1:
        case 2:
            Line(Target() + " = " + Expression(0) + ";");
            break;
        case 3: {
            static constexpr std::array<const char*, 9> operators{
                " += ", " -= ", " *= ", " .= ", " ?\?= ", " %= ", " |= ", " **= ", " /= "};
            const std::string op = random_.Pick(operators);
            std::string value;
            if (op == " %= " || op == " /= ")
                value = random_.Chance(50) ? "2" : "-3";
            else if (op == " **= ")
                value = "2";
            else if (op == " ?\?= ")
                value = Pure([&] { return Expression(1); });
            else
                value = Expression(1);
            Line(Target() + op + value + ";");
            break;
        }
        case 4: {
            // On numbers only: null, bool and string operands have fixtures.
            static constexpr std::array<const char*, 2> forms{"++", "--"};
            static constexpr std::array<const char*, 4> numbers{"0", "7", "-3", "1.5"};
            const std::string op = random_.Pick(forms), target = Target();
            Line(target + " = " + random_.Pick(numbers) + ";");
            Line(random_.Chance(50) ? target + op + ";" : op + target + ";");
            break;
        }
        case 5:
            switch (random_.Below(5)) {
            case 0:
                Line("[" + Target() + ", " + Target() + "] = [" + Expression(1) + ", " + Expression(1) + "];");
                break;
            case 1:
                Line("['k' => " + Target() + ", 'j' => " + Target() + "] = " +
                     (random_.Chance(50) ? "['j' => " + Expression(1) + ", 'k' => " + Expression(1) + "]"
                                         : Parameter()) +
                     ";");
                break;
            case 2: // nested lists have a fixture
            case 3:
                Line("list(, " + Target() + ") = " + Parameter() + ";");
                break;
            default:
                Line("[" + Target() + ", " + Target() + "] = " + Parameter() + ";");
                break;
            }
            break;
        case 6:
            // References bind $r and $s only, which nothing else reads: a
            // write through one name leaves the other's type behind, and
            // that fault has its fixtures.
            // (`$s = &$r[0]` has a fixture: it fills the type context.)
            switch (random_.Below(3)) {
            case 0:
                Line("$r = " + Expression(1) + ";");
                Line("$s = &$r;");
                Line("$s = " + Expression(1) + ";");
                break;
            case 1: {
                const std::string captured = random_.Chance(50) ? "$r" : "$s";
                Line("$fn = function () use (&" + captured + ") { " + captured + " = " + Expression(1) + "; };");
                Line("$fn();");
                break;
            }
            default:
                Line("foreach ([" + Expression(1) + ", " + Expression(1) + "] as &$v) { $v = " + Expression(1) + "; }");
                Line("unset($v);");
                Line("$v = null;");
                break;
            }
            break;
        case 7: {
            const std::string array = Target();
            if (random_.Chance(50))
                Line(array + " = [];");
            Line(array + (random_.Chance(50) ? "[]" : "['k']") + " = " + Expression(1) + ";");
            break;
        }
        case 8:
        case 9: {
            body_ += "if (" + Condition(0) + ") ";
            Block(depth);
            if (random_.Chance(30)) {
                body_ += "elseif (" + Condition(0) + ") ";
                Block(depth);
            }
            if (random_.Chance(60)) {
                body_ += "else ";
                Block(depth);
            }
            break;
        }
        case 10:
            if (random_.Chance(50)) {
                body_ += "for ($i = 0; $i < 2; $i++) ";
                Block(depth);
            } else {
                body_ += "foreach (" +
                         (random_.Chance(50) ? "[" + Expression(1) + ", " + Expression(1) + "]" : Variable()) +
                         " as $v) ";
                Block(depth);
            }
            break;
        default:
            Line(Target() + " = " + Expression(0) + ";");
            break;
        }
        Probe();
    }
};

} // namespace

std::vector<std::string> GenerateProbePrograms(uint64_t seed, int32_t count, int32_t& firstProbe) {
    Random random(seed);
    Generator generator(random, firstProbe);
    std::vector<std::string> programs;
    for (int32_t n = 0; n < count; ++n) {
        std::string program = "<?php\n";
        std::string calls;
        const int32_t functions = 3 + random.Below(3);
        for (int32_t f = 0; f < functions; ++f) {
            const std::string name = "g" + std::to_string(n) + "_" + std::to_string(f);
            program += generator.Function(name);
            calls += "    try { " + name + "($x, $y); } catch (\\Throwable $t) {}\n";
        }
        program += "foreach (qv_arguments() as [$x, $y]) {\n" + calls + "}\n";
        programs.push_back(std::move(program));
    }
    return programs;
}

} // namespace quorvale::php::controlflow::analysis::testing
