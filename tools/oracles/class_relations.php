<?php
// Loads each class of a list through the autoloaders and prints how PHP
// relates it to other classes.
// usage: php class_relations.php AUTOLOAD LIST_FILE
// Output, one line per class of the list:
//   C <name> <kind> <ancestors> <traits>   kind I interface, T trait, A abstract
//                                          class, E enum, K other class; ancestors
//                                          (parent classes and interfaces) and the
//                                          traits the class itself uses, each a
//                                          comma list or "-"
//   ! <name>                               not loadable
error_reporting(0);
require_once $argv[1];
$names = file($argv[2], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
foreach ($names as $name) {
    try {
        $loaded = class_exists($name) || interface_exists($name) || trait_exists($name) ||
            (function_exists('enum_exists') && enum_exists($name));
    } catch (\Throwable $e) {
        $loaded = false;
    }
    if (!$loaded) {
        echo "! $name\n";
        continue;
    }
    $r = new ReflectionClass($name);
    $kind = $r->isInterface() ? 'I' : ($r->isTrait() ? 'T' : ($r->isEnum() ? 'E' : ($r->isAbstract() ? 'A' : 'K')));
    $ancestors = array_merge(class_parents($name) ?: [], class_implements($name) ?: []);
    $traits = class_uses($name) ?: [];
    echo 'C ', $r->getName(), ' ', $kind, ' ', $ancestors ? implode(',', array_values($ancestors)) : '-', ' ',
        $traits ? implode(',', array_values($traits)) : '-', "\n";
}
