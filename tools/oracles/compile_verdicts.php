<?php
// Prints whether PHP compiles each file of a list, as `php -l` would, in one
// process: "<index> OK", or "<index> PARSE|OTHER <line> <message>". Nothing
// is run. Needs OPcache: php -d opcache.enable_cli=1 -d opcache.file_cache=DIR
// -d opcache.file_cache_only=1 compile_verdicts.php LIST_FILE [FIRST_INDEX]
// (a file cache only, since some builds cannot map shared memory).
$list = file($argv[1], FILE_IGNORE_NEW_LINES);
$first = (int)($argv[2] ?? 0);
if (!function_exists('opcache_compile_file')) {
    fwrite(STDERR, "OPcache is not loaded\n");
    exit(2);
}
for ($i = $first, $n = count($list); $i < $n; $i++) {
    try {
        // A compile error is reported (not thrown) and the file not compiled.
        echo @opcache_compile_file($list[$i]) ? "$i OK\n" : "$i OTHER 0 not compiled\n";
    } catch (ParseError $e) {
        echo "$i PARSE ", $e->getLine(), ' ', strtr($e->getMessage(), "\r\n", '  '), "\n";
    } catch (Throwable $e) {
        echo "$i OTHER ", $e->getLine(), ' ', strtr($e->getMessage(), "\r\n", '  '), "\n";
    }
    flush();
}
