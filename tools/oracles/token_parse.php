<?php
// PHP's own parser on many sources in one run: the file named first holds
// PHP sources separated by NUL bytes. For each source, in order, prints
// "OK <n>" when PhpToken::tokenize(..., TOKEN_PARSE) accepts it, else
// "ERR <n> line <l>: <message>".
$data = file_get_contents($argv[1]);
if ($data === false) {
    fwrite(STDERR, "cannot read {$argv[1]}\n");
    exit(2);
}
foreach (explode("\0", $data) as $n => $code) {
    try {
        PhpToken::tokenize($code, TOKEN_PARSE);
        echo "OK $n\n";
    } catch (Throwable $error) {
        $message = str_replace(["\r", "\n"], ' ', $error->getMessage());
        echo "ERR $n line ", $error->getLine(), ": ", get_class($error), ": $message\n";
    }
}
