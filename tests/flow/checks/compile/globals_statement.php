<?php
function f() {
    global $GLOBALS;
    return $GLOBALS;
}
