<?php
// Whether PHP knows the members a list names, on the classes it loads from
// the packages under a root (default /usr/share/php; loaded as
// loaded_classes.php loads them). Each line of LIST is "class<TAB>M<TAB>name"
// (a method) or "class<TAB>P<TAB>name" (a property); the same line is
// printed back followed by a tab and: for a method, method_exists and
// whether the class has __call; for a property, property_exists and whether
// the class has __get and __set (1 or 0 each, tab-separated). A class PHP
// does not load gives "-".
// usage: php member_existence.php LIST [ROOT]
error_reporting(0);
ini_set('display_errors', '0');
$list = $argv[1];
$root = $argv[2] ?? '/usr/share/php';

require_once __DIR__ . '/load_packages.php';
load_packages($root);

foreach (file($list, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
    [$class, $kind, $name] = explode("\t", $line);
    $known = class_exists($class, false) || interface_exists($class, false) || trait_exists($class, false)
        || enum_exists($class, false);
    if (!$known) {
        echo $line, "\t-\n";
        continue;
    }
    if ($kind === 'M') {
        $flags = [method_exists($class, $name), method_exists($class, '__call')];
    } else {
        $flags = [property_exists($class, $name), method_exists($class, '__get'), method_exists($class, '__set')];
    }
    echo $line, "\t", implode("\t", array_map('intval', $flags)), "\n";
}
