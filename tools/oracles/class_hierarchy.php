<?php
// Dumps the user-defined classes that the packages under a root (default
// /usr/share/php) declare, for comparison with the class graph.
// usage: php class_hierarchy.php [ROOT]
// Every autoload.php under the root is loaded; then every class, interface,
// trait and enum name that a file declares is asked of the autoloaders.
// Names PHP cannot load are skipped and counted. Output, one line per class,
// fields separated by tabs, lists by ",":
//   name kind flags extends implements ancestors parents declared-methods
//   declared-constants methods constants private-ancestor-constants
//   constructor-class
// kind: class, interface, trait, enum. flags: F final, A abstract, "-" none.
// extends and implements are as written (resolved by PHP-Parser's
// NameResolver); for an interface the extended interfaces are its
// implements. ancestors: every class and interface the class is an instance
// of (is_a), parents its parent-class chain. methods and constants: every
// name of an ancestor's own member that hasMethod / hasConstant accepts.
// The last line is "#skipped N".
require_once '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\NodeTraverser;
use PhpParser\NodeVisitor\NameResolver;
use PhpParser\ParserFactory;

error_reporting(0); register_shutdown_function(function () { $e = error_get_last(); if ($e && ($e["type"] & (E_ERROR | E_COMPILE_ERROR))) { fwrite(STDERR, "fatal: " . $e["message"] . " in " . $e["file"] . "\n"); } });
ini_set('display_errors', '0');
$root = $argv[1] ?? '/usr/share/php';

require_once __DIR__ . '/load_packages.php';
[$files, $skipped] = load_packages($root);

$parser = (new ParserFactory())->create(ParserFactory::PREFER_PHP7);
$written = [];
function written(string $file, $parser): array
{
    $result = [];
    try {
        $stmts = $parser->parse(file_get_contents($file));
    } catch (Throwable $e) {
        return $result;
    }
    $t = new NodeTraverser();
    $t->addVisitor(new NameResolver());
    $stmts = $t->traverse($stmts);
    $stack = $stmts;
    while ($stack) {
        $node = array_pop($stack);
        if ($node instanceof Node\Stmt\ClassLike && isset($node->namespacedName)) {
            $ext = '';
            $impl = [];
            if ($node instanceof Node\Stmt\Class_) {
                $ext = $node->extends ? $node->extends->toString() : '';
                $impl = array_map(fn($n) => $n->toString(), $node->implements);
            } elseif ($node instanceof Node\Stmt\Interface_) {
                $impl = array_map(fn($n) => $n->toString(), $node->extends);
            } elseif ($node instanceof Node\Stmt\Enum_) {
                $impl = array_map(fn($n) => $n->toString(), $node->implements);
            }
            $result[strtolower($node->namespacedName->toString())] = [$ext, $impl];
        }
        foreach ($node->getSubNodeNames() as $sub) {
            $v = $node->$sub;
            if ($v instanceof Node) {
                $stack[] = $v;
            } elseif (is_array($v)) {
                foreach ($v as $x) {
                    if ($x instanceof Node) {
                        $stack[] = $x;
                    }
                }
            }
        }
    }
    return $result;
}

$out = fopen('php://stdout', 'w');
foreach (user_classes() as $name => $r) {
    $file = $r->getFileName();
    if (!isset($written[$file])) {
        $written[$file] = written($file, $parser);
    }
    $w = $written[$file][strtolower($r->getName())] ?? null;
    if ($w === null) {
        $skipped++;
        continue;
    }
    $kind = $r->isEnum() ? 'enum' : ($r->isInterface() ? 'interface' : ($r->isTrait() ? 'trait' : 'class'));
    $flags = ($r->isFinal() ? 'F' : '') . ($r->isAbstract() && $kind === 'class' ? 'A' : '');
    $ancestors = $kind === 'trait' ? [] : array_merge(class_parents($name), class_implements($name));
    $ancestors = array_values(array_map(fn($a) => (new ReflectionClass($a))->getName(), $ancestors));
    $parents = $kind === 'trait' ? [] : array_values(class_parents($name));
    $declM = [];
    foreach ($r->getMethods() as $m) {
        if ($m->getDeclaringClass()->getName() === $r->getName()) {
            $declM[] = $m->getName();
        }
    }
    $declC = [];
    foreach ($r->getReflectionConstants() as $c) {
        if ($c->getDeclaringClass()->getName() === $r->getName()) {
            $declC[] = $c->getName();
        }
    }
    // Names any ancestor declares, and which of them PHP accepts here.
    $candM = $declM;
    $candC = $declC;
    $privC = [];
    foreach ($ancestors as $a) {
        $ar = new ReflectionClass($a);
        foreach ($ar->getMethods() as $m) {
            if ($m->getDeclaringClass()->getName() === $ar->getName()) {
                $candM[] = $m->getName();
            }
        }
        foreach ($ar->getReflectionConstants() as $c) {
            if ($c->getDeclaringClass()->getName() === $ar->getName()) {
                $candC[] = $c->getName();
                if ($c->isPrivate()) {
                    $privC[] = $c->getName();
                }
            }
        }
    }
    $methods = array_values(array_unique(array_filter($candM, fn($m) => $r->hasMethod($m))));
    $constants = array_values(array_unique(array_filter($candC, fn($c) => $r->hasConstant($c))));
    $ctor = $kind === 'class' && $r->getConstructor() ? $r->getConstructor()->getDeclaringClass()->getName() : '';
    fwrite($out, implode("\t", [
        $r->getName(), $kind, $flags === '' ? '-' : $flags, $w[0], implode(',', $w[1]), implode(',', $ancestors),
        implode(',', $parents), implode(',', $declM), implode(',', $declC), implode(',', $methods),
        implode(',', $constants), implode(',', array_unique($privC)), $ctor,
    ]) . "\n");
}
fwrite($out, "#skipped $skipped\n");
