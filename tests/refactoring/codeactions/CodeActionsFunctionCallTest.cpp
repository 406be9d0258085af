/*
 * Runs tables of PHP snippets against the actions that rewrite calls of is_null, array_merge,
 * define and json_decode. Each row holds a name, a snippet with a caret mark, the expected offers
 * and, where it matters, a PHP version. An expected offer reads as title, action Id, kind and
 * replaced source, then `=>` and the whole snippet after the rewrite; an empty string means that
 * nothing may be offered. The refused rows matter as much as the others, since they mark where a
 * rewrite would change what the program does.
 */
#include "refactoring/codeactions/CodeActionsTestSupport.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

TEST(CodeActionsFunctionCallTest, IsNull) {
    // The rewrite takes in what surrounds the call: one `!` turns `===` into `!==`, two cancel
    // out, and a comparison with true is absorbed, so the replaced source can be longer than the
    // call. The name matches in any letter case, as PHP function names do. A method, a qualified
    // name, the `(...)` form or a second argument is not the built-in test of one value, so those
    // rows expect nothing.
    static constexpr ActionRow rows[] = {
        {"plain", u"$r = ‸is_null($a);",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | is_null($a) => $r = $a === null;"},
        {"negated", u"$r = !‸is_null($a);",
         "replace with !== null | ReplaceWithStrictNullEqual | refactor.inline | !is_null($a) => $r = $a !== null;"},
        {"== true", u"$r = ‸is_null($a) == true;",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | is_null($a) == true => $r = $a === "
         "null;"},
        {"double negation", u"$r = !!‸is_null($a);",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | !!is_null($a) => $r = $a === null;"},
        {"upper case name", u"$r = ‸IS_NULL($a);",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | IS_NULL($a) => $r = $a === null;"},
        {"method", u"$r = $o->‸is_null($x);", ""},
        {"namespaced name", u"$r = Util\\‸is_null($x);", ""},
        {"callable", u"$r = ‸is_null(...);", ""},
        {"two arguments", u"$r = ‸is_null($a, $b);", ""},
        // Mend: `===` binds less tightly than `+` and `.`, more than `??`.
        {"coalesce argument", u"$r = ‸is_null($a ?? $b);",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | is_null($a ?? $b) => $r = ($a ?? $b) "
         "=== null;"},
        {"operand of +", u"$r = 1 + ‸is_null($a);",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | is_null($a) => $r = 1 + ($a === "
         "null);"},
        {"operand of .", u"$r = ‸is_null($a) . 'x';",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | is_null($a) => $r = ($a === null) . "
         "'x';"},
        {"operand of &&", u"$r = ‸is_null($a) && $b;",
         "replace with === null | ReplaceWithStrictNullEqual | refactor.inline | is_null($a) => $r = $a === null && "
         "$b;"},
    };
    RunActionTable(rows);
}

TEST(CodeActionsFunctionCallTest, ArrayMerge) {
    // List literals are unpacked in place and other arguments get `...`, so `$a, [1, 2], $b`
    // becomes `[...$a, 1, 2, ...$b]`; empty literals and trailing commas vanish. The keyed row
    // shows why keys block unpacking: the merge gives 'a' and 'b' under 0 and 1, while one literal
    // with key 5 twice would keep just 'b'.
    static constexpr ActionRow rows[] = {
        {"variables and a literal", u"$r = ‸array_merge($a, [1, 2], $b);",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge($a, [1, 2], $b) => $r "
         "= [...$a, 1, 2, ...$b];"},
        {"empty literal first", u"$r = ‸array_merge([], $x);",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge([], $x) => $r = "
         "[...$x];"},
        {"empty literal last", u"$r = ‸array_merge($x, array());",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge($x, array()) => $r = "
         "[...$x];"},
        {"long literal with trailing comma", u"$r = ‸array_merge(array(1, 2,), $x);",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge(array(1, 2,), $x) => "
         "$r = [1, 2, ...$x];"},
        {"spread item first", u"$r = ‸array_merge([...$a, 1], $x);",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge([...$a, 1], $x) => $r "
         "= [...$a, 1, ...$x];"},
        {"level 7.4 variables", u"$r = ‸array_merge($a, $b);", "", u"7.4"},
        {"level 7.4 keyed", u"$r = ‸array_merge(['k' => 1], [2]);", "", u"7.4"},
        {"level 7.4 literals", u"$r = ‸array_merge([1], [2]);",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge([1], [2]) => $r = [1, "
         "2];",
         u"7.4"},
        {"level 7.3", u"$r = ‸array_merge([1], [2]);", "", u"7.3"},
        {"level 8.1 variables", u"$r = ‸array_merge($a, $b);",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge($a, $b) => $r = "
         "[...$a, ...$b];",
         u"8.1"},
        {"callable", u"$r = ‸array_merge(...);", ""},
        // Mend: the merge renumbers integer keys, a literal keeps them.
        {"keyed literals are spread", u"$r = ‸array_merge([5 => 'a'], [5 => 'b']);",
         "replace with array spread operator | ReplaceWithSpread | refactor.inline | array_merge([5 => 'a'], [5 => "
         "'b']) => $r = [...[5 => 'a'], ...[5 => 'b']];"},
        // A spread argument merges its lists; in a literal it would only list them.
        {"spread argument", u"$r = ‸array_merge(...$lists);", ""},
    };
    // The versions draw two borders. Array spread exists from 7.4, so 7.3 offers nothing even for
    // plain lists. String keys can be spread from 8.1, so at 7.4 a variable, whose keys are
    // unknown, and a literal with a string key are both refused.
    RunActionTable(rows);
}

TEST(CodeActionsFunctionCallTest, DefineToConst) {
    // A `const` statement must stand at the top level and needs a value known without a call,
    // which rules out functions, conditions, use as a value and `foo()`. In a named namespace it
    // would declare `N\A`, whereas define creates the global `A`, so that row is refused while the
    // braced global namespace is accepted. A third argument of false is the default and is
    // dropped; true asks for a case-insensitive constant, which `const` cannot express.
    static constexpr ActionRow rows[] = {
        {"top level", u"‸define('VERSION', '1.0');",
         "const VERSION | ReplaceWithConst | refactor.inline | define('VERSION', '1.0') => const VERSION = '1.0';"},
        {"global constant value", u"‸define('EOL', PHP_EOL);",
         "const EOL | ReplaceWithConst | refactor.inline | define('EOL', PHP_EOL) => const EOL = PHP_EOL;"},
        {"false flag", u"‸define('A', 1, false);",
         "const A | ReplaceWithConst | refactor.inline | define('A', 1, false) => const A = 1;"},
        {"braced global namespace", u"namespace { ‸define('A', 1); }",
         "const A | ReplaceWithConst | refactor.inline | define('A', 1) => namespace { const A = 1; }"},
        {"case-insensitive flag", u"‸define('A', 1, true);", ""},
        {"namespaced name", u"‸define('A\\\\B', 1);", ""},
        {"call value", u"‸define('A', foo());", ""},
        {"inside a function", u"function f() { ‸define('A', 1); }", ""},
        {"inside an if", u"if (!defined('A')) ‸define('A', 1);", ""},
        {"named namespace", u"namespace N; ‸define('A', 1);", ""},
        {"value of an expression", u"$ok = ‸define('A', 1);", ""},
        // Mend: names `const` cannot declare.
        {"keyword", u"‸define('IF', 1);", ""},
        {"class", u"‸define('class', 1);", ""},
        {"list", u"‸define('LIST', 1);", ""},
        {"readonly", u"‸define('readonly', 1);", ""},
        {"magic constant", u"‸define('__CLASS__', 1);", ""},
        {"true", u"‸define('TRUE', 1);", ""},
        {"null", u"‸define('Null', 1);", ""},
    };
    // The reserved names are given in mixed letter case, since PHP compares keywords without
    // regard to case. define takes any string as a name, so these calls parse but have no `const`
    // form.
    RunActionTable(rows);
}

TEST(CodeActionsFunctionCallTest, JsonValidate) {
    // The whole try statement is replaced, and the catch body becomes the body of the new if. Just
    // the text and a given depth carry over: `json_decode($s, true, 512, ...)` gives
    // `json_validate($s, 512)`, and without a depth `json_validate($s)`. Inside a namespace the
    // new call is written with a leading backslash. A second statement, a second catch or a
    // finally block has no place in the if, so each of them blocks the offer.
    static constexpr ActionRow rows[] = {
        {"validation only", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); } catch (JsonException $e) { "
                            u"return false; }",
         "json_validate | ReplaceWithJsonValidate | refactor.inline | try { json_decode($s, true, 512, "
         "JSON_THROW_ON_ERROR); } catch (JsonException $e) { return false; } => if (json_validate($s, 512) === false) "
         "{ return false; }"},
        {"named flags", u"try { ‸json_decode($s, flags: JSON_THROW_ON_ERROR); } catch (Exception) { $ok = false; }",
         "json_validate | ReplaceWithJsonValidate | refactor.inline | try { json_decode($s, flags: "
         "JSON_THROW_ON_ERROR); } catch (Exception) { $ok = false; } => if (json_validate($s) === false) { $ok = "
         "false; }"},
        {"in a namespace", u"namespace App; try { ‸json_decode($s, false, 8, JSON_THROW_ON_ERROR); } catch "
                           u"(\\Throwable $e) { echo 'bad'; }",
         "json_validate | ReplaceWithJsonValidate | refactor.inline | try { json_decode($s, false, 8, "
         "JSON_THROW_ON_ERROR); } catch (\\Throwable $e) { echo 'bad'; } => namespace App; if (\\json_validate($s, 8) "
         "=== false) { echo 'bad'; }"},
        {"level 8.2", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); } catch (JsonException $e) { }", "",
         u"8.2"},
        {"outside try", u"‸json_decode($s, true, 512, JSON_THROW_ON_ERROR);", ""},
        {"two statements", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); f(); } catch (JsonException $e) "
                           u"{ }",
         ""},
        {"two catches", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); } catch (JsonException $e) { } "
                        u"catch (Error $e) { }",
         ""},
        {"finally", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); } catch (JsonException $e) { } finally "
                    u"{ }",
         ""},
        // Mend: without the flag the catch never ran; other flags make
        // json_validate throw; the caught variable would be undefined.
        {"no flags", u"try { ‸json_decode($s); } catch (JsonException $e) { return false; }", ""},
        {"more flags", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR | JSON_BIGINT_AS_STRING); } catch "
                       u"(JsonException $e) { }",
         ""},
        {"other exception", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); } catch (TypeError $e) { }", ""},
        {"catch reads the variable", u"try { ‸json_decode($s, true, 512, JSON_THROW_ON_ERROR); } catch "
                                     u"(JsonException $e) { echo $e->getMessage(); }",
         ""},
    };
    // The function came with PHP 8.3, hence the refusal at 8.2. The catch must name a type that a
    // JsonException matches: JsonException, Exception and Throwable pass, TypeError does not.
    RunActionTable(rows);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing
