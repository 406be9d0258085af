<?php
// Argument and return types in a loose file: PHP converts what it can.
namespace Checks\Loose;

function takes_int(int $i): int { return $i; }
function numeric_string(): int {
    return takes_int('5');
}
function word_string(): int {
    return takes_int('five');
}
function array_for_int(): int {
    return takes_int([1]);
}
function returns_word(): int {
    return 'word';
}
function returns_numeric(): int {
    return '12';
}

// run: numeric_string()
// run: word_string()
// run: array_for_int()
// run: returns_word()
// run: returns_numeric()
