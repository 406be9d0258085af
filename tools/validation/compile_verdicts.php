<?php
// Prints whether PHP compiles each file of a list, without running it:
// "<index> OK", "<index> DEPRECATED <line> <message>" for the first
// deprecation the compiler reports, or "<index> PARSE|COMPILE|OTHER <line>
// <message>". A compile error that ends the process prints nothing for its
// file; the caller starts again after it.
// Each file is compiled in a namespace of its own, so that the declarations
// of one file never clash with those of another.
// usage: php compile_verdicts.php LIST_FILE [FIRST_INDEX]
$list = file($argv[1], FILE_IGNORE_NEW_LINES);
$first = (int)($argv[2] ?? 0);
$deprecated = null;
set_error_handler(function ($number, $message, $file, $line) use (&$deprecated) {
    if (($number & (E_DEPRECATED | E_USER_DEPRECATED)) && $deprecated === null)
        $deprecated = [$line, $message];
    return true;
});
for ($i = $first, $n = count($list); $i < $n; $i++) {
    $code = file_get_contents($list[$i]);
    if (strncmp($code, '<?php', 5) !== 0) {
        echo "$i OTHER 0 not a PHP file\n";
        continue;
    }
    // Same line: the line numbers stay those of the file.
    $code = "namespace CompileVerdict$i; return;" . substr($code, 5);
    $deprecated = null;
    try {
        eval($code);
        if ($deprecated !== null)
            echo "$i DEPRECATED ", $deprecated[0], ' ', strtr($deprecated[1], "\r\n", '  '), "\n";
        else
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
