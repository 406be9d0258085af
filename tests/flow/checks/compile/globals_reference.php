<?php
function f() {
    $x = &$GLOBALS;
    return $x;
}
