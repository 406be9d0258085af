<?php
function g(int $a, int $b) { return $a; }
function f() {
    return g(a: 1, 2);
}
