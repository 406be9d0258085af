<?php
// Times one of PHP's own passes over the files listed in LISTFILE, after
// reading them all into memory:
//   php time_over_files.php MODE LISTFILE [ROUNDS]
// MODE is token_get_all or token_parse (PhpToken::tokenize with TOKEN_PARSE;
// files PHP rejects are timed up to the error). Prints "SECONDS BYTES FILES",
// the seconds the median of ROUNDS rounds (default 3).
$mode = $argv[1] ?? '';
$passes = [
    'token_get_all' => static function (string $c): void {
        token_get_all($c);
    },
    'token_parse' => static function (string $c): void {
        try {
            PhpToken::tokenize($c, TOKEN_PARSE);
        } catch (Throwable $e) {
        }
    },
];
if (!isset($passes[$mode])) {
    fwrite(STDERR, "usage: time_over_files.php token_get_all|token_parse LISTFILE [ROUNDS]\n");
    exit(2);
}
$pass = $passes[$mode];
$files = file($argv[2] ?? '', FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) ?: [];
$rounds = max(1, (int)($argv[3] ?? 3));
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
        $pass($c);
    }
    $seconds[] = (hrtime(true) - $start) / 1e9;
}
sort($seconds);
printf("%.6f %d %d\n", $seconds[intdiv(count($seconds), 2)], $bytes, count($codes));
