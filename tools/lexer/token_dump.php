<?php
// The reference token streams for the lexer's oracle tests.
//
// usage: php token_dump.php digest|dump|values LISTFILE
//
// Reads one file path per line from LISTFILE and tokenizes each file with
// token_get_all. The tokens are then brought into our lexer's conventions,
// only where the two differ on purpose:
//   1. qualified names (T_NAME_QUALIFIED, T_NAME_FULLY_QUALIFIED,
//      T_NAME_RELATIVE) are split at "\" into names, keywords and T_NS_SEPARATOR;
//   2. a "#" or "//" comment includes the line break that ends it;
//   3. the closing line of a heredoc: the body piece before T_END_HEREDOC also
//      covers the closing indentation, and T_END_HEREDOC is only the label;
//      when the body less its final line break is empty, there is no piece and
//      T_END_HEREDOC covers the line break and the indentation as well;
//   4. T_BAD_CHARACTER is T_ERROR;
//   5. PHP 8.5 names the pipe operator T_PIPE, ours is T_PIPE_OPERATOR;
//   6. single characters use our names (";" is T_SEMI; unnamed ones print
//      as the character in single quotes).
// Lengths are UTF-16 code units. Files that are not valid UTF-8 print "skip".
//
// digest prints "PATH HASH" per file (FNV-1a 64 of the "NAME LENGTH\n" lines);
// dump prints "== PATH" and then the lines themselves.
// values prints "== PATH" and then one line per literal, from PHP's own
// evaluation of it: "L hex" (integer), "D hex" (the double's bits), "S fnv"
// (a constant string's bytes) and "H fnv" (the body of a heredoc or nowdoc
// without interpolation and without closing indentation); "?" when PHP
// rejects the literal.

const KEYWORDS = [
    'abstract' => 'T_ABSTRACT', 'and' => 'T_LOGICAL_AND', 'array' => 'T_ARRAY', 'as' => 'T_AS',
    'break' => 'T_BREAK', 'callable' => 'T_CALLABLE', 'case' => 'T_CASE', 'catch' => 'T_CATCH',
    'class' => 'T_CLASS', 'clone' => 'T_CLONE', 'const' => 'T_CONST', 'continue' => 'T_CONTINUE',
    'declare' => 'T_DECLARE', 'default' => 'T_DEFAULT', 'do' => 'T_DO', 'echo' => 'T_ECHO', 'else' => 'T_ELSE',
    'elseif' => 'T_ELSEIF', 'empty' => 'T_EMPTY', 'enddeclare' => 'T_ENDDECLARE', 'endfor' => 'T_ENDFOR',
    'endforeach' => 'T_ENDFOREACH', 'endif' => 'T_ENDIF', 'endswitch' => 'T_ENDSWITCH',
    'endwhile' => 'T_ENDWHILE', 'eval' => 'T_EVAL', 'exit' => 'T_EXIT', 'die' => 'T_EXIT',
    'extends' => 'T_EXTENDS', 'final' => 'T_FINAL', 'finally' => 'T_FINALLY', 'fn' => 'T_FN', 'for' => 'T_FOR',
    'foreach' => 'T_FOREACH', 'function' => 'T_FUNCTION', 'global' => 'T_GLOBAL', 'goto' => 'T_GOTO',
    'if' => 'T_IF', 'implements' => 'T_IMPLEMENTS', 'include' => 'T_INCLUDE', 'include_once' => 'T_INCLUDE_ONCE',
    'instanceof' => 'T_INSTANCEOF', 'insteadof' => 'T_INSTEADOF', 'interface' => 'T_INTERFACE',
    'isset' => 'T_ISSET', 'list' => 'T_LIST', 'match' => 'T_MATCH', 'namespace' => 'T_NAMESPACE',
    'new' => 'T_NEW', 'or' => 'T_LOGICAL_OR', 'print' => 'T_PRINT', 'private' => 'T_PRIVATE',
    'protected' => 'T_PROTECTED', 'public' => 'T_PUBLIC', 'readonly' => 'T_READONLY', 'require' => 'T_REQUIRE',
    'require_once' => 'T_REQUIRE_ONCE', 'return' => 'T_RETURN', 'static' => 'T_STATIC', 'switch' => 'T_SWITCH',
    'throw' => 'T_THROW', 'trait' => 'T_TRAIT', 'try' => 'T_TRY', 'unset' => 'T_UNSET', 'use' => 'T_USE',
    'var' => 'T_VAR', 'while' => 'T_WHILE', 'xor' => 'T_LOGICAL_XOR', 'yield' => 'T_YIELD',
    '__class__' => 'T_CLASS_C', '__dir__' => 'T_DIR', '__file__' => 'T_FILE', '__function__' => 'T_FUNC_C',
    '__line__' => 'T_LINE', '__method__' => 'T_METHOD_C', '__namespace__' => 'T_NS_C',
    '__property__' => 'T_PROPERTY_C', '__trait__' => 'T_TRAIT_C', '__halt_compiler' => 'T_HALT_COMPILER',
];

const CHARS = [
    '!' => 'T_EXCLAM', '"' => 'T_DOUBLE_QUOTES', '$' => 'T_DOLLAR', '%' => 'T_PERCENT', "'" => 'T_SINGLE_QUOTES',
    '(' => 'T_LPAREN', ')' => 'T_RPAREN', '*' => 'T_MUL', '+' => 'T_PLUS', ',' => 'T_COMMA', '-' => 'T_MINUS',
    '.' => 'T_DOT', '/' => 'T_SLASH', ':' => 'T_COLON', ';' => 'T_SEMI', '<' => 'T_LT', '=' => 'T_EQ',
    '>' => 'T_GT', '?' => 'T_QUESTION', '@' => 'T_AT', '[' => 'T_LBRACKET', ']' => 'T_RBRACKET', '^' => 'T_CARET',
    '`' => 'T_BACKQUOTE', '{' => 'T_LBRACE', '|' => 'T_PIPE', '}' => 'T_RBRACE', '~' => 'T_TILDE',
];

function utf16_length(string $s): int
{
    if (!preg_match('/[\x80-\xff]/', $s)) {
        return strlen($s);
    }
    return strlen($s) - preg_match_all('/[\x80-\xbf]/', $s) + preg_match_all('/[\xf0-\xf7]/', $s);
}

/** @return list<array{0:string,1:string}> name and text */
function normalise(array $tokens): array
{
    $out = [];
    $n = count($tokens);
    for ($i = 0; $i < $n; $i++) {
        $t = $tokens[$i];
        if (is_string($t)) {
            $out[] = [CHARS[$t] ?? "'" . $t . "'", $t];
            continue;
        }
        [$id, $text] = $t;
        $name = token_name($id);
        switch ($name) {
            case 'T_NAME_QUALIFIED':
            case 'T_NAME_FULLY_QUALIFIED':
            case 'T_NAME_RELATIVE':
                foreach (explode('\\', $text) as $k => $part) {
                    if ($k > 0) {
                        $out[] = ['T_NS_SEPARATOR', '\\'];
                    }
                    if ($part !== '') {
                        $out[] = [KEYWORDS[strtolower($part)] ?? 'T_STRING', $part];
                    }
                }
                continue 2;
            case 'T_COMMENT':
                if ($text[0] === '#' || str_starts_with($text, '//')) {
                    $next = $tokens[$i + 1] ?? null;
                    if (is_array($next) && $next[0] === T_WHITESPACE
                        && preg_match('/^(\r\n|\n|\r)/', $next[1], $m)) {
                        $text .= $m[1];
                        $rest = substr($next[1], strlen($m[1]));
                        $out[] = ['T_COMMENT', $text];
                        if ($rest !== '') {
                            $out[] = ['T_WHITESPACE', $rest];
                        }
                        $i++;
                        continue 2;
                    }
                }
                break;
            case 'T_END_HEREDOC':
                preg_match('/^[ \t]*/', $text, $m);
                $indent = $m[0];
                $label = substr($text, strlen($indent));
                $piece = $indent;
                $last = count($out) - 1;
                if ($last >= 0 && $out[$last][0] === 'T_ENCAPSED_AND_WHITESPACE') {
                    $piece = $out[$last][1] . $indent;
                    array_pop($out);
                }
                $body = substr($piece, 0, strlen($piece) - strlen($indent));
                if (str_ends_with($body, "\n")) {
                    $body = substr($body, 0, -1);
                }
                if (str_ends_with($body, "\r")) {
                    $body = substr($body, 0, -1);
                }
                if ($body !== '') {
                    $out[] = ['T_ENCAPSED_AND_WHITESPACE', $piece];
                    $out[] = ['T_END_HEREDOC', $label];
                } else {
                    $out[] = ['T_END_HEREDOC', $piece . $label];
                }
                continue 2;
            case 'T_BAD_CHARACTER':
                $name = 'T_ERROR';
                break;
            case 'T_PIPE':
                $name = 'T_PIPE_OPERATOR';
                break;
        }
        $out[] = [$name, $text];
    }
    return $out;
}

function literal_values(array $tokens): string
{
    $out = '';
    $n = count($tokens);
    for ($i = 0; $i < $n; $i++) {
        $t = $tokens[$i];
        if (!is_array($t)) {
            continue;
        }
        [$id, $text] = $t;
        $value = null;
        $kind = null;
        if ($id === T_LNUMBER || $id === T_DNUMBER || $id === T_CONSTANT_ENCAPSED_STRING) {
            $kind = $id === T_LNUMBER ? 'L' : ($id === T_DNUMBER ? 'D' : 'S');
            $source = $text;
        } elseif ($id === T_START_HEREDOC) {
            $next = $tokens[$i + 1] ?? null;
            $end = null;
            if (is_array($next) && $next[0] === T_END_HEREDOC) {
                $end = $next;
                $body = '';
            } elseif (is_array($next) && $next[0] === T_ENCAPSED_AND_WHITESPACE
                && is_array($tokens[$i + 2] ?? null) && $tokens[$i + 2][0] === T_END_HEREDOC) {
                $end = $tokens[$i + 2];
                $body = $next[1];
            }
            if ($end === null || $end[1] === '' || $end[1][0] === ' ' || $end[1][0] === "\t") {
                continue;
            }
            $kind = 'H';
            $source = $text . $body . $end[1] . "\n";
        } else {
            continue;
        }
        try {
            $value = @eval('return ' . $source . ';');
        } catch (Throwable $e) {
            $out .= "$kind ?\n";
            continue;
        }
        if (is_int($value)) {
            $out .= 'L ' . sprintf('%016x', $value) . "\n";
        } elseif (is_float($value)) {
            $out .= 'D ' . bin2hex(pack('E', $value)) . "\n";
        } else {
            $out .= $kind . ' ' . hash('fnv1a64', (string)$value) . "\n";
        }
    }
    return $out;
}

$mode = $argv[1] ?? '';
$list = $argv[2] ?? '';
if (!in_array($mode, ['digest', 'dump', 'values'], true) || !is_file($list)) {
    fwrite(STDERR, "usage: php token_dump.php digest|dump|values LISTFILE\n");
    exit(2);
}
foreach (file($list, FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $path) {
    $code = @file_get_contents($path);
    if ($code === false || preg_match('//u', $code) !== 1) {
        echo $mode === 'digest' ? "$path skip\n" : "== $path\nskip\n";
        continue;
    }
    if ($mode === 'values') {
        echo "== $path\n", literal_values(token_get_all($code));
        continue;
    }
    $lines = '';
    foreach (normalise(token_get_all($code)) as [$name, $text]) {
        $lines .= $name . ' ' . utf16_length($text) . "\n";
    }
    if ($mode === 'digest') {
        echo $path, ' ', hash('fnv1a64', $lines), "\n";
    } else {
        echo "== $path\n", $lines;
    }
}
