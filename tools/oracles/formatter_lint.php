<?php
// Compiles each listed file with PHP's own compiler without running it, as
// `php -l` does, and prints "OK path" or "ERR path". One process serves the
// whole list: each file is compiled in a forked child, so a fatal compile
// error ends only that child.
//
// usage: php -d opcache.enable_cli=1 formatter_lint.php LISTFILE [JOBS]

if (!function_exists('pcntl_fork') || !function_exists('opcache_compile_file')) {
    fwrite(STDERR, "needs pcntl and opcache (php -d opcache.enable_cli=1)\n");
    exit(2);
}
ini_set('display_errors', '0');
ini_set('log_errors', '0');
$files = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
$jobs = max(1, (int)($argv[2] ?? 4));
$running = [];
$report = function (int $pid, int $status) use (&$running) {
    $ok = pcntl_wifexited($status) && pcntl_wexitstatus($status) === 0;
    echo ($ok ? 'OK ' : 'ERR '), $running[$pid], "\n";
    unset($running[$pid]);
};
foreach ($files as $file) {
    while (count($running) >= $jobs) {
        $pid = pcntl_wait($status);
        if ($pid > 0)
            $report($pid, $status);
    }
    $pid = pcntl_fork();
    if ($pid === 0) {
        try {
            exit(@opcache_compile_file($file) ? 0 : 1);
        } catch (Throwable $e) {
            exit(1);
        }
    }
    if ($pid < 0) {
        echo "ERR ", $file, "\n";
        continue;
    }
    $running[$pid] = $file;
}
while ($running) {
    $pid = pcntl_wait($status);
    if ($pid > 0)
        $report($pid, $status);
}
