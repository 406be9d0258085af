<?php
// After a rename: the tokens of each listed file that still hold the old
// name as a word. Each line of the list is "path<TAB>old name<TAB>case",
// case "i" for names PHP compares ignoring case (classes, functions), "s"
// otherwise. Prints "@ index" per file read, then "T token-name line" per
// token holding the name.
//
// usage: php rename_leftovers.php LISTFILE

$lines = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
foreach ($lines as $index => $line) {
    [$path, $name, $case] = explode("\t", $line);
    $code = @file_get_contents($path);
    if ($code === false) {
        echo "! $index unreadable\n";
        continue;
    }
    echo "@ $index\n";
    $pattern = '/(?<![A-Za-z0-9_\x80-\xff])' . preg_quote($name, '/') . '(?![A-Za-z0-9_\x80-\xff])/' .
        ($case === 'i' ? 'i' : '');
    foreach (token_get_all($code) as $token) {
        if (is_array($token) && preg_match($pattern, $token[1]))
            echo 'T ', token_name($token[0]), ' ', $token[2], "\n";
    }
}
