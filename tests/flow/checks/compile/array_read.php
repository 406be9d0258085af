<?php
function f(array $a) {
    return $a[];
}
