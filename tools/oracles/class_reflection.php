<?php
// Dumps what Reflection says of the user-defined classes that the packages
// under a root (default /usr/share/php) declare, for comparison with the
// declaration nodes of the same files.
// usage: php class_reflection.php [ROOT]
// Every autoload.php under the root is loaded; then every class, interface,
// trait and enum name that a file declares is asked of the autoloaders.
// Output, one record a line, fields separated by tabs:
//   C name file start-line end-line kind flags parent interfaces
//   M name flags return-type params
//   P name flags type
//   K name value-type
//   E name
// The M, P, K and E lines after a C line belong to that class: the methods
// whose file and lines lie inside the class's declaration, and the
// properties, constants and enum cases the class declares itself (those a
// used trait also declares are left out). kind: class, interface, trait,
// enum. Class flags: A abstract, F final, R read-only. Member flags: S
// static, A abstract, F final, R read-only (properties) or by-reference
// return (methods), O promoted, and the visibility as "public", "protected"
// or "private" after a ":". value-type: get_debug_type of the constant's
// value ("-" when PHP cannot evaluate it). params: name:flags:type entries separated by
// ";", flags of R by reference, V variadic, O optional. Types are written
// as ReflectionType writes them, "-" for none. interfaces: names separated
// by ",". The last line is "#skipped N".
error_reporting(0);
ini_set('display_errors', '0');
$root = $argv[1] ?? '/usr/share/php';

require_once __DIR__ . '/load_packages.php';
[, $skipped] = load_packages($root);

function type_text($t): string
{
    return $t === null ? '-' : (string) $t;
}

function visibility($m): string
{
    return $m->isPrivate() ? 'private' : ($m->isProtected() ? 'protected' : 'public');
}

$out = fopen('php://stdout', 'w');
foreach (user_classes() as $name => $r) {
    $file = $r->getFileName();
    if ($file === false || strpos($file, $root) !== 0) {
        continue;
    }
    $kind = $r->isEnum() ? 'enum' : ($r->isInterface() ? 'interface' : ($r->isTrait() ? 'trait' : 'class'));
    $flags = ($r->isAbstract() && $kind === 'class' ? 'A' : '') . ($r->isFinal() && $kind === 'class' ? 'F' : '')
        . (method_exists($r, 'isReadOnly') && $r->isReadOnly() ? 'R' : '');
    $parent = $r->getParentClass();
    $start = $r->getStartLine();
    $end = $r->getEndLine();
    $lines = [];
    $lines[] = implode("\t", ['C', $r->getName(), $file, $start, $end, $kind, $flags === '' ? '-' : $flags,
        $parent ? $parent->getName() : '-', implode(',', $r->getInterfaceNames())]);
    foreach ($r->getMethods() as $m) {
        if ($m->getFileName() !== $file || $m->getStartLine() < $start || $m->getEndLine() > $end
            || $m->getDeclaringClass()->getName() !== $r->getName()) {
            continue;
        }
        $mf = ($m->isStatic() ? 'S' : '') . ($m->isAbstract() ? 'A' : '') . ($m->isFinal() ? 'F' : '')
            . ($m->returnsReference() ? 'R' : '') . ':' . visibility($m);
        $params = [];
        foreach ($m->getParameters() as $p) {
            $pf = ($p->isPassedByReference() ? 'R' : '') . ($p->isVariadic() ? 'V' : '') . ($p->isOptional() ? 'O' : '');
            $params[] = $p->getName() . ':' . $pf . ':' . type_text($p->getType());
        }
        $lines[] = implode("\t", ['M', $m->getName(), $mf, type_text($m->getReturnType()), implode(';', $params)]);
    }
    $traitProps = trait_names($r, 'P');
    foreach ($r->getProperties() as $p) {
        if ($p->getDeclaringClass()->getName() !== $r->getName() || isset($traitProps[$p->getName()])) {
            continue;
        }
        $pf = ($p->isStatic() ? 'S' : '') . ($p->isReadOnly() ? 'R' : '') . ($p->isPromoted() ? 'O' : '')
            . ':' . visibility($p);
        $lines[] = implode("\t", ['P', $p->getName(), $pf, type_text($p->getType())]);
    }
    $traitConsts = trait_names($r, 'K');
    foreach ($r->getReflectionConstants() as $c) {
        if ($c->getDeclaringClass()->getName() !== $r->getName() || isset($traitConsts[$c->getName()])) {
            continue;
        }
        if (method_exists($c, 'isEnumCase') && $c->isEnumCase()) {
            $lines[] = implode("\t", ['E', $c->getName()]);
            continue;
        }
        try {
            $type = get_debug_type($c->getValue());
        } catch (Throwable $e) {
            $type = '-';
        }
        $lines[] = implode("\t", ['K', $c->getName(), $type]);
    }
    fwrite($out, implode("\n", $lines) . "\n");
}
fwrite($out, "#skipped $skipped\n");
