<?php
// The TODO markers of PHP files as PHP's own tokenizer sees their comments.
// Reads one file path per line on stdin; prints one line per marker:
//   path \t line \t tag \t first line of the content
// (lines 1-based, of the marker itself). Doc comments: "@todo" tags at the
// start of a doc line. Line comments ("#", "//"): an optional "@" and the
// letters after the opening; "todo" in any case counts, a ":" after it is
// the marker's. Block comments: each line that, without leading " ", tab,
// "/" and "*", starts with "todo" or "@todo" not followed by a letter or
// digit.

function markers(string $path): array {
    $code = @file_get_contents($path);
    if ($code === false || stripos($code, 'todo') === false)
        return [];
    $found = [];
    foreach (token_get_all($code) as $token) {
        if (!is_array($token) || ($token[0] !== T_COMMENT && $token[0] !== T_DOC_COMMENT))
            continue;
        [$kind, $text, $line] = $token;
        if ($kind === T_DOC_COMMENT) {
            foreach (preg_split('/\r\n|\r|\n/', $text) as $i => $docLine) {
                if (preg_match('~^\s*(?:/\*\*)?\s*\*?\s*@(todo)(?![\w-])(.*)$~i', $docLine, $m)) {
                    $rest = preg_replace('~\*/\s*$~', '', $m[2]);
                    $found[] = [$line + $i, '@' . $m[1], trim($rest)];
                }
            }
        } elseif (strlen($text) >= 5 && ($text[0] === '#' || str_starts_with($text, '//'))) {
            $body = rtrim($text, "\r\n");
            if (preg_match('~^[/#\s]*(@?[A-Za-z]*)(:?)(.*)$~s', $body, $m)) {
                $word = ltrim($m[1], '@');
                if (strcasecmp($word, 'todo') === 0)
                    $found[] = [$line, $m[1], trim($m[3])];
            }
        } elseif (strlen($text) >= 6 && str_starts_with($text, '/*') && stripos($text, 'todo') !== false) {
            $lines = preg_split('/\r\n|\r|\n/', $text);
            $last = count($lines) - 1;
            foreach ($lines as $i => $commentLine) {
                $rest = ltrim($commentLine, " \t/*");
                if (preg_match('~^(@?todo)(?![\p{L}0-9])(.*)$~iu', $rest, $m)) {
                    $content = $m[2];
                    if ($i === $last)
                        $content = preg_replace('~\*/$~', '', $content);
                    $found[] = [$line + $i, $m[1], trim($content)];
                }
            }
        }
    }
    return $found;
}

while (($path = fgets(STDIN)) !== false) {
    $path = rtrim($path, "\r\n");
    if ($path === '')
        continue;
    foreach (markers($path) as [$line, $tag, $content]) {
        $first = preg_split('/\r\n|\r|\n/', $content)[0];
        echo $path, "\t", $line, "\t", $tag, "\t", $first, "\n";
    }
}
