<?php
// Prints, for every internal function of this PHP build, what Reflection
// says of its signature, one line per function:
//   name TAB return type TAB parameter ; parameter ...
// each parameter "name,flags,type" with flags "&" by reference, "." variadic
// and "?" optional. Types are written by ReflectionType::__toString; a
// missing type is empty.
error_reporting(0);
ini_set('display_errors', '0');

$functions = get_defined_functions()['internal'];
sort($functions);
foreach ($functions as $name) {
    try {
        $r = new ReflectionFunction($name);
    } catch (Throwable $e) {
        continue;
    }
    $return = $r->hasReturnType() ? (string)$r->getReturnType()
        : ($r->hasTentativeReturnType() ? (string)$r->getTentativeReturnType() : '');
    $parameters = [];
    foreach ($r->getParameters() as $p) {
        $flags = ($p->isPassedByReference() ? '&' : '') . ($p->isVariadic() ? '.' : '') . ($p->isOptional() ? '?' : '');
        $parameters[] = $p->getName() . ',' . $flags . ',' . ($p->hasType() ? (string)$p->getType() : '');
    }
    echo $r->getName(), "\t", $return, "\t", implode(';', $parameters), "\n";
}
