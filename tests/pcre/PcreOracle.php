<?php
// Differential oracle for the pattern checker: collects the constant first
// arguments of preg_* calls from the PHP corpora, adds deterministic
// one-character mutations of them, and prints PHP's own verdict for each.
// Output, one line per pattern: base64(pattern) TAB verdict TAB offset TAB message
//   verdict: ok | offset (rejected with a byte offset into the body) | plain
//   (rejected without an offset).
require_once __DIR__ . '/../../tools/oracles/corpus_iterator.php';
$roots = array_slice($argv, 1);
$mutationsPerPattern = 3;
$alphabet = str_split("()[]{}\\|?*+-^$.:<>=!#&'PpkgxcQEuRK0123456789aZ,/ _");

function collect_file(string $path, array &$patterns): void {
    $src = @file_get_contents($path);
    if ($src === false || strpos($src, 'preg_') === false) {
        return;
    }
    $tokens = @token_get_all($src);
    $n = count($tokens);
    for ($i = 0; $i < $n; $i++) {
        $t = $tokens[$i];
        if (!is_array($t) || $t[0] !== T_STRING || strncasecmp($t[1], 'preg_', 5) !== 0) {
            continue;
        }
        $j = $i + 1;
        while ($j < $n && is_array($tokens[$j]) && $tokens[$j][0] === T_WHITESPACE) $j++;
        if ($j >= $n || $tokens[$j] !== '(') continue;
        $j++;
        while ($j < $n && is_array($tokens[$j]) && $tokens[$j][0] === T_WHITESPACE) $j++;
        if ($j >= $n || !is_array($tokens[$j]) || $tokens[$j][0] !== T_CONSTANT_ENCAPSED_STRING) continue;
        $lit = $tokens[$j][1];
        $k = $j + 1;
        while ($k < $n && is_array($tokens[$k]) && $tokens[$k][0] === T_WHITESPACE) $k++;
        if ($k >= $n || ($tokens[$k] !== ',' && $tokens[$k] !== ')')) continue;
        // A constant string token holds no interpolation, so evaluating it
        // only decodes its escapes.
        $value = eval('return ' . $lit . ';');
        if (is_string($value) && mb_check_encoding($value, 'UTF-8')) {
            $patterns[$value] = true;
        }
    }
}

$patterns = [];
foreach ($roots as $root) {
    if (!is_dir($root)) continue;
    $it = corpus_iterator($root);
    foreach ($it as $file) {
        if ($file->isFile() && substr($file->getFilename(), -4) === '.php') {
            collect_file($file->getPathname(), $patterns);
        }
    }
}
$base = array_keys($patterns);
sort($base, SORT_STRING);

mt_srand(20241);
$all = $patterns;
foreach ($base as $p) {
    $len = strlen($p);
    for ($m = 0; $m < $mutationsPerPattern; $m++) {
        $pos = mt_rand(0, max(0, $len - 1));
        $c = $alphabet[mt_rand(0, count($alphabet) - 1)];
        switch (mt_rand(0, 2)) {
            case 0: $q = substr($p, 0, $pos) . substr($p, $pos + 1); break;
            case 1: $q = substr($p, 0, $pos) . $c . substr($p, $pos); break;
            default: $q = substr($p, 0, $pos) . $c . substr($p, $pos + 1); break;
        }
        if (mb_check_encoding($q, 'UTF-8')) {
            $all[$q] = true;
        }
    }
}

foreach (array_keys($all) as $p) {
    $p = (string)$p;
    error_clear_last();
    $r = @preg_match($p, '');
    $verdict = 'ok';
    $offset = -1;
    $message = '';
    if ($r === false) {
        $e = error_get_last();
        $message = $e ? $e['message'] : '';
        if (preg_match('/at offset (\d+)$/', $message, $mm)) {
            $verdict = 'offset';
            $offset = (int)$mm[1];
        } else {
            $verdict = 'plain';
        }
    }
    echo base64_encode($p), "\t", $verdict, "\t", $offset, "\t", str_replace(["\t", "\n"], ' ', $message), "\n";
}
