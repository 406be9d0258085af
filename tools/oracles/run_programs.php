<?php
// Runs each program of a list in this one process and prints, per program,
// "@ <index>" and then one line "= <json>" with everything it printed: its
// output, its warnings and notices, and its uncaught exception, if any.
// Programs of one list must not declare the same names.
$files = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
set_error_handler(function ($severity, $message) {
    echo "\n[diagnostic] ", $message, "\n";
    return true;
});
foreach ($files as $index => $file) {
    echo "@ ", $index, "\n";
    ob_start();
    try {
        (static function ($qv_file) { include $qv_file; })($file);
    } catch (Throwable $e) {
        echo "\n[uncaught] ", get_class($e), ": ", $e->getMessage();
    }
    $out = ob_get_clean();
    echo "= ", json_encode($out, JSON_INVALID_UTF8_SUBSTITUTE), "\n";
}
