<?php
// Lists the user-defined classes, interfaces, traits and enums that PHP
// loads from the packages under a root (default /usr/share/php): every
// autoload.php under the root is required, then every name a file declares
// is asked of the autoloaders. A class PHP refuses (a bad override, a parent
// of the wrong kind, an abstract method left open) is never loaded.
// usage: php loaded_classes.php [ROOT]
// Output, one line a class: name, a tab, the file that declares it.
error_reporting(0);
ini_set('display_errors', '0');
$root = $argv[1] ?? '/usr/share/php';

require_once __DIR__ . '/load_packages.php';
load_packages($root);

foreach (user_classes() as $name => $r) {
    $file = $r->getFileName();
    if ($file !== false && strpos($file, $root) === 0) {
        echo $name, "\t", $file, "\n";
    }
}
