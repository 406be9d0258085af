<?php
// Reads of local variables: the lines PHP 8.2 warns "Undefined variable" on,
// and reads it does not warn on. "some path assigns" marks a warning on a
// read that another path assigns.
namespace Checks\Variables;

function never_assigned() {
    return $x;
}
function one_branch(bool $b) {
    if ($b) { $y = 1; }
    return $y; // some path assigns
}
function after_unset() {
    $z = 1;
    unset($z);
    return $z;
}
function in_loop(int $n) {
    for ($i = 0; $i < $n; $i++) {
        if ($i > 0) { echo $prev; }
        $prev = $i;
    }
}
function by_reference_out() {
    preg_match('/a/', 'a', $m);
    return $m;
}
function check_only() { return isset($q) || empty($r); }
function interpolated() { return "v=$w"; }
function from_global() { global $g; return $g; }
function from_static() { static $s; return $s; }
function from_list() { [$a, $b] = [1, 2]; return $a + $b; }
function after_foreach(array $xs) {
    foreach ($xs as $v) {}
    return $v; // some path assigns
}
function from_catch() {
    try { throw new \Exception('e'); } catch (\Exception $e) {}
    return $e;
}
function closure_use() {
    $f = function () use ($u) { return $u; };
    return $f();
}
function compound() { $c .= 'x'; return $c; }
function increment() { $n++; return $n; }
function appended() { $arr[] = 1; return $arr; }
function in_condition(int $k) {
    if ($k > 1) { $t = 'big'; } elseif ($k > 0) { $t = 'one'; } else { $t = 'none'; }
    return $t;
}
function in_switch(int $k) {
    switch ($k) { case 1: $s = 'a'; break; default: $s = 'b'; }
    return $s;
}
function in_while(int $k) {
    while ($k-- > 0) { $last = $k; }
    return $last; // some path assigns
}
function by_reference_arg(array $a) {
    $sorted = $a;
    sort($sorted);
    return [$sorted, array_push($pushed, 1)];
}
function arrow_capture(int $of) {
    return array_map(fn($t) => $t + $of, [1, 2]);
}
function caught_then_read() {
    foreach ([1] as $t) {
        try { throw new \Exception('x'); } catch (\Exception $e) {}
    }
    return $e->getMessage(); // some path assigns
}

// run: never_assigned()
// run: one_branch(true)
// run: one_branch(false)
// run: after_unset()
// run: in_loop(3)
// run: by_reference_out()
// run: check_only()
// run: interpolated()
// run: from_global()
// run: from_static()
// run: from_list()
// run: after_foreach([])
// run: after_foreach([1])
// run: from_catch()
// run: closure_use()
// run: compound()
// run: increment()
// run: appended()
// run: in_condition(2)
// run: in_condition(1)
// run: in_condition(0)
// run: in_switch(1)
// run: in_switch(2)
// run: in_while(0)
// run: in_while(2)
// run: by_reference_arg([2, 1])
// run: arrow_capture(3)
// run: caught_then_read()
