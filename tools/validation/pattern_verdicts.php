<?php
// Prints PHP's verdict on each pattern of a list (one base64 line each):
// "<index> ok", or "<index> bad <offset>" where PHP names "at offset N"
// (-1 when it names none).
// usage: php pattern_verdicts.php LIST_FILE
$index = 0;
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $line) {
    $pattern = base64_decode($line);
    $message = '';
    set_error_handler(function ($n, $m) use (&$message) { $message = $m; return true; });
    $ok = @preg_match($pattern, '') !== false;
    restore_error_handler();
    if ($ok) {
        echo "$index ok\n";
    } else {
        echo "$index bad ", preg_match('/at offset (\d+)/', $message, $m) ? $m[1] : -1, "\n";
    }
    $index++;
}
