<?php
// Lists, for every object operator of the files named on the command line
// (one file per line of standard input), the receiver before it as PHP's own
// tokens give it: blanks and comments dropped, argument lists and index
// brackets emptied. One line per operator: file number, operator number,
// construct, receiver text.
function skip_blanks(array $t, int $j): int {
    while ($j >= 0 && is_array($t[$j]) && in_array($t[$j][0], [T_WHITESPACE, T_COMMENT, T_DOC_COMMENT], true))
        $j--;
    return $j;
}
function text_of($tok): string { return is_array($tok) ? $tok[1] : $tok; }
function matching(array $t, int $j, string $open, string $close): int {
    $depth = 0;
    for (; $j >= 0; $j--) {
        $s = text_of($t[$j]);
        if ($s === $close || ($close === '}' && $s === '}')) $depth++;
        elseif ($s === $open || ($open === '{' && is_array($t[$j]) && in_array($t[$j][0], [T_CURLY_OPEN, T_DOLLAR_OPEN_CURLY_BRACES], true))) {
            if (--$depth === 0) return $j;
        }
    }
    return -1;
}
function receiver(array $t, int $i, string &$construct): string {
    $out = '';
    $construct = 'plain';
    $j = skip_blanks($t, $i - 1);
    while ($j >= 0) {
        $tok = $t[$j];
        $s = text_of($tok);
        if ($s === ')') {
            $k = matching($t, $j, '(', ')');
            if ($k < 0) { $construct = 'unbalanced'; return $out; }
            $out = '()' . $out;
            $j = skip_blanks($t, $k - 1);
            $prev = $j >= 0 ? $t[$j] : null;
            if ($prev === null || !(is_array($prev) && in_array($prev[0], [T_STRING, T_VARIABLE, T_NAME_QUALIFIED, T_NAME_FULLY_QUALIFIED, T_NAME_RELATIVE, T_STATIC], true)
                || text_of($prev) === ')' || text_of($prev) === ']')) {
                $construct = '(expression)';
                return $out;
            }
            continue;
        }
        if ($s === ']') {
            $k = matching($t, $j, '[', ']');
            if ($k < 0) { $construct = 'unbalanced'; return $out; }
            $out = '[]' . $out;
            $j = skip_blanks($t, $k - 1);
            continue;
        }
        if ($s === '}') { $construct = '{...}->'; return $out; }
        if (is_array($tok) && $tok[0] === T_VARIABLE) {
            $out = $s . $out;
            $p = skip_blanks($t, $j - 1);
            if ($p >= 0 && is_array($t[$p]) && in_array($t[$p][0], [T_OBJECT_OPERATOR, T_NULLSAFE_OBJECT_OPERATOR, T_DOUBLE_COLON], true)) {
                $j = $p; continue;
            }
            if ($p >= 0 && is_array($t[$p]) && $t[$p][0] === T_NEW) $construct = 'new $var';
            return $out;
        }
        if (is_array($tok) && in_array($tok[0], [T_STRING, T_NAME_QUALIFIED, T_NAME_FULLY_QUALIFIED, T_NAME_RELATIVE, T_STATIC, T_CLASS], true)) {
            $out = $s . $out;
            $p = skip_blanks($t, $j - 1);
            if ($p >= 0 && is_array($t[$p]) && in_array($t[$p][0], [T_OBJECT_OPERATOR, T_NULLSAFE_OBJECT_OPERATOR, T_DOUBLE_COLON], true)) {
                $j = $p; continue;
            }
            if ($p >= 0 && is_array($t[$p]) && $t[$p][0] === T_NEW) $construct = 'new Name';
            elseif ($p >= 0 && is_array($t[$p]) && $t[$p][0] === T_NS_SEPARATOR) $construct = 'name';
            else $construct = strpos($out, '::') === false ? 'function()' : 'Class::';
            return $out;
        }
        if (is_array($tok) && in_array($tok[0], [T_OBJECT_OPERATOR, T_NULLSAFE_OBJECT_OPERATOR], true)) {
            $out = '->' . $out; $j = skip_blanks($t, $j - 1); continue;
        }
        if (is_array($tok) && $tok[0] === T_DOUBLE_COLON) {
            $out = '::' . $out; $j = skip_blanks($t, $j - 1); continue;
        }
        $construct = 'other: ' . $s;
        return $out;
    }
    return $out;
}
$n = 0;
while (($path = fgets(STDIN)) !== false) {
    $path = rtrim($path, "\n");
    $t = token_get_all(file_get_contents($path));
    $k = 0;
    foreach ($t as $i => $tok) {
        if (is_array($tok) && in_array($tok[0], [T_OBJECT_OPERATOR, T_NULLSAFE_OBJECT_OPERATOR], true)) {
            $construct = '';
            $r = receiver($t, $i, $construct);
            echo $n, "\t", $k, "\t", $construct, "\t", $r, "\n";
            $k++;
        }
    }
    $n++;
}
