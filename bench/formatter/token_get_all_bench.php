<?php
// Times token_get_all over the files listed in LISTFILE, after reading them
// all into memory; prints "SECONDS BYTES FILES", the seconds the median of
// ROUNDS rounds (default 3).
$files = file($argv[1] ?? '', FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) ?: [];
$rounds = max(1, (int)($argv[2] ?? 3));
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
for ($round = 0; $round < $rounds; $round++) {
    $start = hrtime(true);
    foreach ($codes as $c) {
        token_get_all($c);
    }
    $seconds[] = (hrtime(true) - $start) / 1e9;
}
sort($seconds);
printf("%.6f %d %d\n", $seconds[intdiv(count($seconds), 2)], $bytes, count($codes));
