<?php
// Prints PHP's own verdict on each file of a list: "<index> OK", or the
// first error as "<index> PARSE|COMPILE|OTHER <line> <message>".
// usage: php parse_verdicts.php LIST_FILE [FIRST_INDEX]
$list = file($argv[1], FILE_IGNORE_NEW_LINES);
$first = (int)($argv[2] ?? 0);
for ($i = $first, $n = count($list); $i < $n; $i++) {
    $code = file_get_contents($list[$i]);
    try {
        // PHP 7 has no PhpToken; its tokenizer parses the same way.
        class_exists('PhpToken') ? PhpToken::tokenize($code, TOKEN_PARSE) : token_get_all($code, TOKEN_PARSE);
        echo "$i OK\n";
    } catch (ParseError $e) {
        echo "$i PARSE ", $e->getLine(), ' ', strtr($e->getMessage(), "\r\n", '  '), "\n";
    } catch (CompileError $e) {
        echo "$i COMPILE ", $e->getLine(), ' ', strtr($e->getMessage(), "\r\n", '  '), "\n";
    } catch (Throwable $e) {
        echo "$i OTHER ", $e->getLine(), ' ', strtr($e->getMessage(), "\r\n", '  '), "\n";
    }
    flush();
}
