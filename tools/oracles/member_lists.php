<?php
// What PHP lets code name on each class of a list, in the three places
// member completion is checked: on a parameter of the class from outside it
// ("O": public non-static properties and methods), on `$this` in an
// abstract subclass ("T": public and protected non-static properties, public
// and protected methods), and after `parent::` there ("S": public and
// protected methods, static properties and constants, and "class").
// usage: php member_lists.php LIST [ROOT]
// LIST has one class name a line. The classes are loaded as
// loaded_classes.php loads them (every autoload.php under ROOT, default
// /usr/share/php); built-in classes need no loading.
// Output, one line a class: the name, then tab-separated cells "O:P:name",
// "O:M:name", "X:P:name", "X:M:name", "X:K:name", "X:K:class", "T:P:name",
// "T:M:name", "S:M:name", "S:P:name", "S:K:name", "S:K:class". Method names are written in lower case (PHP compares them so).
// A class PHP does not know gives the name and "-"; a final class has no
// "T" and "S" cells. Runs on PHP 7.4 and later.
error_reporting(0);
ini_set('display_errors', '0');
$list = $argv[1];
$root = $argv[2] ?? '/usr/share/php';

require_once __DIR__ . '/load_packages.php';
load_packages($root);

foreach (file($list, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $class) {
    $known = class_exists($class, false) || interface_exists($class, false) || trait_exists($class, false)
        || (function_exists('enum_exists') && enum_exists($class, false));
    if (!$known) {
        echo $class, "\t-\n";
        continue;
    }
    $r = new ReflectionClass($class);
    $cells = [];
    foreach ($r->getProperties() as $p) {
        if ($p->isPublic() && !$p->isStatic()) {
            $cells[] = 'O:P:' . $p->getName();
        }
    }
    foreach ($r->getMethods() as $m) {
        if ($m->isPublic() && !$m->isStatic()) {
            $cells[] = 'O:M:' . strtolower($m->getName());
        }
    }
    foreach ($r->getProperties() as $p) {
        if ($p->isPublic() && $p->isStatic()) {
            $cells[] = 'X:P:' . $p->getName();
        }
    }
    foreach ($r->getMethods() as $m) {
        if ($m->isPublic() && $m->isStatic()) {
            $cells[] = 'X:M:' . strtolower($m->getName());
        }
    }
    foreach ($r->getReflectionConstants() as $c) {
        if ($c->isPublic()) {
            $cells[] = 'X:K:' . $c->getName();
        }
    }
    $cells[] = 'X:K:class';
    if (!$r->isFinal() && !$r->isInterface() && !$r->isTrait() && !(method_exists($r, 'isEnum') && $r->isEnum())) {
        foreach ($r->getProperties() as $p) {
            if (!$p->isPrivate() && !$p->isStatic()) {
                $cells[] = 'T:P:' . $p->getName();
            }
            if (!$p->isPrivate() && $p->isStatic()) {
                $cells[] = 'S:P:' . $p->getName();
            }
        }
        foreach ($r->getMethods() as $m) {
            if (!$m->isPrivate()) {
                $cells[] = 'T:M:' . strtolower($m->getName());
                $cells[] = 'S:M:' . strtolower($m->getName());
            }
        }
        foreach ($r->getReflectionConstants() as $c) {
            if (!$c->isPrivate()) {
                $cells[] = 'S:K:' . $c->getName();
            }
        }
        $cells[] = 'S:K:class';
    }
    echo $class, "\t", implode("\t", $cells), "\n";
}
