<?php
function f() {
    $GLOBALS = [];
}
