<?php
// Dumps what Reflection says of the members that the user-defined classes
// under a root (default /usr/share/php) take from their traits, and of the
// members of every enum, for comparison with the declaration nodes.
// usage: php trait_reflection.php [ROOT]
// Every autoload.php under the root is loaded; then every class, interface,
// trait and enum name that a file declares is asked of the autoloaders.
// Output, one record a line, fields separated by tabs:
//   C name file start-line kind uses-traits(0/1)
//   M name flags        a method taken from a trait (of an enum: every method)
//   P name flags        a property taken from a trait (of an enum: every property)
//   K name              a constant taken from a trait
//   A alias target      an entry of getTraitAliases
// Every trait gets a C line, so that its file is known. kind: class,
// interface, trait, enum. flags: S static, then ":" and the visibility
// (public, protected, private). The last line is "#skipped N".
error_reporting(0);
ini_set('display_errors', '0');
$root = $argv[1] ?? '/usr/share/php';

require_once __DIR__ . '/load_packages.php';
[, $skipped] = load_packages($root);

function visibility($m): string
{
    return $m->isPrivate() ? 'private' : ($m->isProtected() ? 'protected' : 'public');
}

function member_flags($m): string
{
    return ($m->isStatic() ? 'S' : '') . ':' . visibility($m);
}

$out = fopen('php://stdout', 'w');
foreach (user_classes() as $name => $r) {
    $file = $r->getFileName();
    if ($file === false || strpos($file, $root) !== 0) {
        continue;
    }
    $uses = count($r->getTraitNames()) > 0;
    $enum = $r->isEnum();
    if (!$uses && !$enum && !$r->isTrait()) {
        continue;
    }
    $kind = $enum ? 'enum' : ($r->isInterface() ? 'interface' : ($r->isTrait() ? 'trait' : 'class'));
    $start = $r->getStartLine();
    $end = $r->getEndLine();
    $lines = [implode("\t", ['C', $r->getName(), $file, $start, $kind, $uses ? '1' : '0'])];
    if ($uses || $enum) {
        foreach ($r->getMethods() as $m) {
            if ($m->getDeclaringClass()->getName() !== $r->getName()) {
                continue;
            }
            $own = $m->getFileName() === $file && $m->getStartLine() >= $start && $m->getEndLine() <= $end;
            if ($own && !$enum) {
                continue;
            }
            $lines[] = implode("\t", ['M', $m->getName(), member_flags($m)]);
        }
        $traitProps = trait_names($r, 'P');
        foreach ($r->getProperties() as $p) {
            if ($p->getDeclaringClass()->getName() !== $r->getName()) {
                continue;
            }
            if (!$enum && !isset($traitProps[$p->getName()])) {
                continue;
            }
            $lines[] = implode("\t", ['P', $p->getName(), member_flags($p)]);
        }
        $traitConsts = trait_names($r, 'K');
        foreach ($r->getReflectionConstants() as $c) {
            if ($c->getDeclaringClass()->getName() === $r->getName() && isset($traitConsts[$c->getName()])) {
                $lines[] = implode("\t", ['K', $c->getName()]);
            }
        }
        foreach ($r->getTraitAliases() as $alias => $target) {
            $lines[] = implode("\t", ['A', $alias, $target]);
        }
    }
    fwrite($out, implode("\n", $lines) . "\n");
}
fwrite($out, "#skipped $skipped\n");
