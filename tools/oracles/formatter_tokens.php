<?php
// Compares the significant tokens of each formatted file with its input by
// PHP's own token_get_all, modulo what formatting may change: white space
// tokens are dropped; comments, inline HTML, string pieces, heredoc markers,
// open and close tags and casts are compared without their white space;
// keywords, casts and the reserved words true, false, null (also as \true ...) and the type names
// without letter case; a comma or semicolon may be added.
//
// usage: php formatter_tokens.php LISTFILE   (lines "INPUT<TAB>OUTPUT")
// prints per pair "OK n" or "DIFF n LINE-IN LINE-OUT IN-TOKEN OUT-TOKEN"
// (n counts the pairs from 0).

const FREE_SPACE = [T_COMMENT, T_DOC_COMMENT, T_INLINE_HTML, T_ENCAPSED_AND_WHITESPACE, T_START_HEREDOC,
    T_END_HEREDOC, T_OPEN_TAG, T_OPEN_TAG_WITH_ECHO, T_CLOSE_TAG, T_INT_CAST, T_DOUBLE_CAST, T_STRING_CAST,
    T_ARRAY_CAST, T_OBJECT_CAST, T_BOOL_CAST, T_UNSET_CAST];
const RESERVED = ['true', 'false', 'null', 'self', 'parent', 'int', 'float', 'bool', 'string', 'array', 'void',
    'object', 'mixed', 'never', 'iterable', 'callable', 'static'];

function significant(string $code): array {
    $out = [];
    foreach (token_get_all($code) as $t) {
        if (is_string($t)) {
            $out[] = [0, $t, 0];
            continue;
        }
        if ($t[0] === T_WHITESPACE)
            continue;
        $text = $t[1];
        $free = in_array($t[0], FREE_SPACE, true);
        if ($free)
            $text = preg_replace('/\s+/', '', $text);
        $lower = strtolower($text);
        $word = !$free && preg_match('/^[a-z_]+$/', $lower) && ($t[0] !== T_STRING || in_array($lower, RESERVED, true));
        // "\false" names the same constant as "\FALSE".
        $word = $word || ($t[0] === T_NAME_FULLY_QUALIFIED && in_array($lower, ['\\true', '\\false', '\\null'], true));
        $out[] = [$t[0], $word ? $lower : $text, $t[2]];
    }
    return $out;
}

foreach (file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $n => $line) {
    [$in, $out] = explode("\t", $line);
    $a = significant(file_get_contents($in));
    $b = significant(file_get_contents($out));
    $i = $j = 0;
    $diff = null;
    while ($i < count($a) || $j < count($b)) {
        if ($i < count($a) && $j < count($b) && $a[$i][0] === $b[$j][0] && $a[$i][1] === $b[$j][1]) {
            $i++;
            $j++;
            continue;
        }
        if ($j < count($b) && ($b[$j][1] === ',' || $b[$j][1] === ';')) {
            $j++;
            continue;
        }
        $diff = $i < count($a) ? $a[$i] : [0, 'EOF', 0];
        $got = $j < count($b) ? $b[$j] : [0, 'EOF', 0];
        echo "DIFF $n {$diff[2]} {$got[2]} ", json_encode($diff[1]), ' ', json_encode($got[1]), "\n";
        break;
    }
    if ($diff === null)
        echo "OK $n\n";
}
