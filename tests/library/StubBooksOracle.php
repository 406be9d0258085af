<?php
// Compares, for each pair of files listed in the file given as argument (book name, the book's
// JSON, the stub writer's JSON; tab-separated), what json_decode makes of the two texts, members
// whose value is the default of its kind (null, false, 0) aside. Prints "same <name>" or
// "differs <name> <first differing path>" per pair.

function normalize($value) {
    if (is_object($value)) {
        $members = [];
        foreach (get_object_vars($value) as $key => $member) {
            if ($member === null || $member === false || $member === 0)
                continue;
            $members[$key] = normalize($member);
        }
        ksort($members, SORT_STRING);
        return ['{}' => $members];
    }
    if (is_array($value))
        return array_map('normalize', $value);
    return $value;
}

function firstDifference($a, $b, $path) {
    if (is_array($a) && is_array($b)) {
        foreach ($a as $key => $value) {
            if (!array_key_exists($key, $b))
                return "$path/$key (missing in the written text)";
            $found = firstDifference($value, $b[$key], "$path/$key");
            if ($found !== null)
                return $found;
        }
        foreach ($b as $key => $value)
            if (!array_key_exists($key, $a))
                return "$path/$key (only in the written text)";
        return null;
    }
    return $a === $b ? null : "$path (" . json_encode($a) . " against " . json_encode($b) . ")";
}

foreach (file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $line) {
    [$name, $bookPath, $writtenPath] = explode("\t", $line);
    $book = json_decode(file_get_contents($bookPath), false, 512, JSON_THROW_ON_ERROR);
    $written = json_decode(file_get_contents($writtenPath), false, 512, JSON_THROW_ON_ERROR);
    $difference = firstDifference(normalize($book), normalize($written), '');
    echo $difference === null ? "same $name\n" : "differs $name $difference\n";
}
