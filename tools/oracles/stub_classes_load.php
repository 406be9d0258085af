<?php
// Loads classes that were given override stubs, each from a file of its own
// in which the class was renamed, so that it loads beside the original and
// PHP links it against its real bases (autoloaded from /usr/share/php).
// usage: php stub_classes_load.php LIST START
// LIST: one file a line. Output, one line each:
//   S index     the file at index is included next
//   O index     it loaded
//   F index message   it threw while loading
//   D count     the run reached the end; count files loaded
// A fatal error (an incompatible signature is one) ends the run with the
// line "X message"; the caller starts again after the last S.
error_reporting(E_ALL & ~E_DEPRECATED & ~E_USER_DEPRECATED);
ini_set('display_errors', '0');
$list = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) ?: [];
$start = (int) ($argv[2] ?? 0);

require_once __DIR__ . '/load_packages.php';
load_packages('/usr/share/php');

register_shutdown_function(function () {
    $e = error_get_last();
    if ($e !== null && in_array($e['type'], [E_ERROR, E_COMPILE_ERROR, E_CORE_ERROR, E_PARSE], true)) {
        echo 'X ', str_replace(["\n", "\r"], ' ', $e['message']), "\n";
    }
});

$loaded = 0;
foreach ($list as $index => $file) {
    if ($index < $start) {
        continue;
    }
    echo "S $index\n";
    flush();
    try {
        (static function (string $file) { include $file; })($file);
        echo "O $index\n";
        $loaded++;
    } catch (Throwable $e) {
        echo "F $index ", str_replace(["\n", "\r"], ' ', $e->getMessage()), "\n";
    }
}
echo "D $loaded\n";
