// Fixtures of the node factory's declaration checks: for each error a file
// PHP rejects (or warns about) and a valid twin, with how PHP finds it.
#pragma once

#include <cstdint>

namespace quorvale::php::nodes::testing {

// Says which PHP run confirms a fixture, and with it the language level our own parser uses: Run74
// parses at PhpLevel74, the other two at PhpLevel82. A new enumerator needs a command in the
// oracle test's switch and a decision in both level selections. Without them its output stays
// empty, which reads as "PHP names no line", and our side silently parses at 8.2.
enum class PhpOracle {
    Lint82, // `php -l` of PHP 8.2
    // For errors that `php -l` does not show: in type_redeclared the second class A comes to light
    // when the script is executed, so the file is run instead of linted.
    Run82,  // PHP 8.2 finds it only when the file runs
    Run74,  // PHP 7.4 (the only level where the check applies), running the file
};

// One row drives two tests: one compares Code with our diagnostics, the other compares line
// numbers with PHP. Invalid must trip exactly one check, because both tests expect a single error,
// and Valid must trip none in either our parser or PHP. The twin should differ from Invalid only
// in what the check looks at, so that a failure points at that check.
struct DeclarationCheckCase {
    // Also the stem of the two files written for PHP, Key.php and Key.valid.php, and the trace
    // label of a failure. It must be unique, fit in a file name and contain no single quote, since
    // the path is put between single quotes in a shell command.
    const char* Key;
    // The number our diagnostic must carry. It is compared as the whole list of codes, so {1091}
    // passes while {1091, 1010} fails.
    int32_t Code;
    const char* Invalid;
    const char* Valid;
    // Also decides the level for the valid twin, so both halves of a row are judged by the same
    // PHP version.
    PhpOracle Oracle;
};

// The offending declaration stands on line 2 of each invalid file.
inline constexpr DeclarationCheckCase DeclarationCheckCases[] = {
    {"cannot_use_reserved_name", 1091, "<?php\nclass Self {}\n", "<?php\nclass Selfish {}\n", PhpOracle::Lint82},
    {"nonabstract_bodyless_method", 1010, "<?php\nclass A { function f(); }\n", "<?php\nclass A { function f() {} }\n",
     PhpOracle::Lint82},
    {"abstract_private_method_declared", 1015, "<?php\nabstract class A { abstract private function f(); }\n",
     "<?php\nabstract class A { abstract protected function f(); }\n", PhpOracle::Lint82},
    {"abstract_final_method_declared", 1037, "<?php\nabstract class A { abstract final function f(); }\n",
     "<?php\nabstract class A { abstract function f(); }\n", PhpOracle::Lint82},
    {"abstract_bodyful_method", 1009, "<?php\nabstract class A { abstract function f() {} }\n",
     "<?php\nabstract class A { function f() {} }\n", PhpOracle::Lint82},
    {"interface_bodyful_method", 1008, "<?php\ninterface I { function f() {} }\n",
     "<?php\ninterface I { function f(); }\n", PhpOracle::Lint82},
    {"method_cannot_take_arguments", 1045, "<?php\nclass A { function __destruct($a) {} }\n",
     "<?php\nclass A { function __destruct() {} }\n", PhpOracle::Lint82},
    {"destruct_cannot_be_static", 1014, "<?php\nclass A { static function __destruct() {} }\n",
     "<?php\nclass A { function __destruct() {} }\n", PhpOracle::Lint82},
    {"construct_cannot_be_static", 1024, "<?php\nclass A { static function __construct() {} }\n",
     "<?php\nclass A { function __construct() {} }\n", PhpOracle::Lint82},
    {"magic_method_must_be_public_nonstatic", 171, "<?php\nclass A { private function __get($n) {} }\n",
     "<?php\nclass A { public function __get($n) {} }\n", PhpOracle::Lint82},
    {"callstat_must_be_public_static", 172, "<?php\nclass A { public function __callStatic($n, $a) {} }\n",
     "<?php\nclass A { public static function __callStatic($n, $a) {} }\n", PhpOracle::Lint82},
    {"type_redeclared", 2000, "<?php\nclass A {} class A {}\n", "<?php\nclass A {} class B {}\n", PhpOracle::Run82},
    {"function_redeclared", 2001, "<?php\nfunction f() {} function F() {}\n",
     "<?php\nfunction f() {} function g() {}\n", PhpOracle::Lint82},
    {"constant_redeclared", 2002, "<?php\nclass A { const X = 1; const X = 2; }\n",
     "<?php\nclass A { const X = 1; const x = 2; }\n", PhpOracle::Lint82},
    {"UnsupportedPropertyType", 2409, "<?php\nclass A { public ?callable $f; }\n",
     "<?php\nclass A { public ?array $f; }\n", PhpOracle::Lint82},
    {"ReadOnlyPropertyMustHaveType", 2431, "<?php\nclass A { public readonly $x; }\n",
     "<?php\nclass A { public readonly int $x; }\n", PhpOracle::Lint82},
    {"EnumCaseRedeclared", 2445, "<?php\nenum E { case A; case A; }\n", "<?php\nenum E { case A; case B; }\n",
     PhpOracle::Lint82},
    {"FieldRedeclared", 2433, "<?php\nclass A { public $x; public $x; }\n",
     "<?php\nclass A { public $x; public $X; }\n", PhpOracle::Lint82},
    {"InterfaceProperty", 2435, "<?php\ninterface I { public $x; }\n", "<?php\ninterface I { const X = 1; }\n",
     PhpOracle::Lint82},
    {"Php4CtorDeprecated", 6407, "<?php\nclass A { function A() {} }\n",
     "<?php\nclass A { function A() {} function __construct() {} }\n", PhpOracle::Run74},
    {"AbstractMethodInNonabstractClassError", 1407, "<?php\nclass A { abstract function f(); }\n",
     "<?php\nabstract class A { abstract function f(); }\n", PhpOracle::Lint82},
    {"MustTakeExactlyArgs", 2408, "<?php\nclass A { function __set($n) {} }\n",
     "<?php\nclass A { function __set($n, $v) {} }\n", PhpOracle::Lint82},
    {"MethodMustNotReturnValue", 436, "<?php\nclass A { function __clone(): int {} }\n",
     "<?php\nclass A { function __clone(): void {} }\n", PhpOracle::Lint82},
    {"MethodMustReturnString", 435, "<?php\nclass A { function __toString(): ?string {} }\n",
     "<?php\nclass A { function __toString(): string { return ''; } }\n", PhpOracle::Lint82},
    {"MustNotDeclareReturnType", 2407, "<?php\nclass A { function __construct(): void {} }\n",
     "<?php\nclass A { function __construct() {} }\n", PhpOracle::Lint82},
    {"CtorPropertyNotConstructor", 2416, "<?php\nclass A { function f(public $x) {} }\n",
     "<?php\nclass A { function __construct(public $x) {} }\n", PhpOracle::Lint82},
    {"CtorPropertyVariadic", 2417, "<?php\nclass A { function __construct(public ...$x) {} }\n",
     "<?php\nclass A { function __construct(public array $x) {} }\n", PhpOracle::Lint82},
    {"CtorPropertyInAbstractMember", 2415, "<?php\nabstract class A { abstract function __construct(public $x); }\n",
     "<?php\nabstract class A { function __construct(public $x) {} }\n", PhpOracle::Lint82},
};

} // namespace quorvale::php::nodes::testing
