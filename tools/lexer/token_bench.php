<?php
// Times token_get_all over the files listed in LISTFILE, after reading them
// all into memory; prints "SECONDS BYTES TOKENS", the seconds the median of
// five rounds.
$files = file($argv[1] ?? '', FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) ?: [];
$codes = [];
$bytes = 0;
foreach ($files as $f) {
    $c = @file_get_contents($f);
    if ($c !== false) {
        $codes[] = $c;
        $bytes += strlen($c);
    }
}
$seconds = [];
$tokens = 0;
for ($round = 0; $round < 5; $round++) {
    $tokens = 0;
    $start = hrtime(true);
    foreach ($codes as $c) {
        $tokens += count(token_get_all($c));
    }
    $seconds[] = (hrtime(true) - $start) / 1e9;
}
sort($seconds);
printf("%.6f %d %d\n", $seconds[intdiv(count($seconds), 2)], $bytes, $tokens);
