<?php
// Declares each override stub in a class of its own and reports what PHP
// refuses. usage: php override_stubs.php CASES START
// CASES: one case a line, fields separated by tabs:
//   origin (L: a class of the packages under /usr/share/php, B: built in)
//   kind (C class, I interface)  class name  stub (in base64)
// Lines of one class follow each other. Before a class's first stub an
// empty subclass is declared; a class PHP cannot subclass at all is skipped.
// Output, one line each:
//   U name      the class does not load (or is not built in, for origin B)
//   K name why  skipped: final, enum, trait, read-only or not subclassable
//   F index message   a stub PHP refused (a parse or compile error)
//   C index n   the empty subclass of the class of the case at index is declared
//               next, as class QvCase<n>
//   S index n   the stub of the case at index is declared next, in class QvCase<n>
// A fatal error names the class it is about: PHP may check a declaration
// only when the next class is declared, after the next C or S line.
//   D count     the run reached the end; count stubs were declared
// A fatal error ends the run with the line "X message"; the caller starts
// again after the case whose class the message names.
error_reporting(E_ALL & ~E_DEPRECATED & ~E_USER_DEPRECATED);
ini_set('display_errors', '0');
$cases = $argv[1];
$start = (int) ($argv[2] ?? 0);

require_once __DIR__ . '/load_packages.php';
load_packages('/usr/share/php');

register_shutdown_function(function () {
    $e = error_get_last();
    if ($e !== null && in_array($e['type'], [E_ERROR, E_COMPILE_ERROR, E_CORE_ERROR, E_PARSE], true)) {
        echo 'X ', str_replace(["\n", "\r"], ' ', $e['message']), "\n";
    }
});

// PHP lets no user class implement these directly.
$reserved = ['throwable', 'traversable', 'unitenum', 'backedenum', 'datetimeinterface'];

$lines = file($cases, FILE_IGNORE_NEW_LINES);
$state = [];
$declared = 0;
$serial = 0;
foreach ($lines as $index => $line) {
    if ($index < $start || $line === '') {
        continue;
    }
    [$origin, $kind, $name, $stub] = explode("\t", $line, 4);
    $stub = base64_decode($stub);
    if (!array_key_exists($name, $state)) {
        $state[$name] = false;
        try {
            $exists = class_exists($name) || interface_exists($name);
        } catch (Throwable $e) {
            $exists = false;
        }
        if (!$exists) {
            echo "U $name\n";
            continue;
        }
        $r = new ReflectionClass($name);
        $why = null;
        if ($origin === 'B' && !$r->isInternal()) {
            echo "U $name\n";
            continue;
        }
        if ($r->isFinal()) {
            $why = 'final';
        } elseif ($r->isEnum()) {
            $why = 'enum';
        } elseif ($r->isTrait()) {
            $why = 'trait';
        } elseif (method_exists($r, 'isReadOnly') && $r->isReadOnly()) {
            $why = 'read-only';
        } elseif ($r->isInterface() && in_array(strtolower($r->getName()), $reserved, true)) {
            $why = 'not implementable';
        }
        if ($why !== null) {
            echo "K $name $why\n";
            continue;
        }
        $relation = $r->isInterface() ? 'implements' : 'extends';
        ++$serial;
        echo "C $index $serial\n";
        flush();
        try {
            eval("abstract class QvCase$serial $relation \\$name {}");
        } catch (Throwable $e) {
            echo "K $name not subclassable\n";
            continue;
        }
        $state[$name] = $relation;
    }
    $relation = $state[$name];
    if ($relation === false) {
        continue;
    }
    ++$serial;
    echo "S $index $serial\n";
    flush();
    try {
        eval("abstract class QvCase$serial $relation \\$name { public function $stub {} }");
        $declared++;
    } catch (Throwable $e) {
        echo "F $index ", str_replace(["\n", "\r"], ' ', $e->getMessage()), "\n";
    }
}
echo "D $declared\n";
