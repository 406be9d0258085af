<?php
// Prints, as JSON, a fixed-seed random sample of the built-in functions and of the methods of
// built-in classes of this PHP, each with what reflection says of its signature. The manual
// oracle test compares the sample with the embedded books.
//
//   php ManualSample.php <functions> <methods> <seed>
error_reporting(E_ALL & ~E_DEPRECATED);

function type_text($type)
{
    if ($type === null) {
        return null;
    }
    if ($type instanceof ReflectionNamedType) {
        $name = $type->getName();
        return ($type->allowsNull() && $name !== 'mixed' && $name !== 'null' ? '?' : '') . $name;
    }
    return (string)$type;
}

function signature(ReflectionFunctionAbstract $f)
{
    $params = [];
    foreach ($f->getParameters() as $p) {
        $default = null;
        if (!$p->isVariadic() && $p->isOptional()) {
            $default = preg_match('/ = (.*) \]$/s', (string)$p, $m) ? $m[1] : '';
        }
        $params[] = [
            'name' => $p->getName(),
            'type' => $p->hasType() ? type_text($p->getType()) : null,
            'byRef' => $p->isPassedByReference(),
            'variadic' => $p->isVariadic(),
            'default' => $default,
        ];
    }
    $tentative = method_exists($f, 'hasTentativeReturnType') && $f->hasTentativeReturnType()
        ? type_text($f->getTentativeReturnType()) : null;
    return [
        'name' => $f->getName(),
        'ext' => (string)$f->getExtensionName(),
        'returnType' => $f->hasReturnType() ? type_text($f->getReturnType()) : null,
        'tentativeReturnType' => $tentative,
        'params' => $params,
    ];
}

[$functionCount, $methodCount, $seed] = [(int)$argv[1], (int)$argv[2], (int)$argv[3]];
mt_srand($seed);

function pick(array $items, int $count)
{
    sort($items, SORT_STRING);
    $picked = [];
    for ($i = 0; $i < $count && $items; $i++) {
        $k = mt_rand(0, count($items) - 1);
        $picked[] = $items[$k];
        array_splice($items, $k, 1);
    }
    return $picked;
}

$functions = [];
foreach (pick(get_defined_functions()['internal'], $functionCount) as $name) {
    $functions[] = signature(new ReflectionFunction($name));
}

$methods = [];
$all = [];
foreach (array_merge(get_declared_classes(), get_declared_interfaces()) as $class) {
    $c = new ReflectionClass($class);
    if (!$c->isInternal()) {
        continue;
    }
    foreach ($c->getMethods() as $m) {
        if ($m->getDeclaringClass()->getName() === $c->getName()) {
            $all[] = $c->getName() . '::' . $m->getName();
        }
    }
}
foreach (pick($all, $methodCount) as $id) {
    [$class, $method] = explode('::', $id);
    $entry = signature(new ReflectionMethod($class, $method));
    $entry['class'] = $class;
    $entry['ext'] = (string)(new ReflectionClass($class))->getExtensionName();
    $methods[] = $entry;
}

echo json_encode(['version' => PHP_VERSION, 'functions' => $functions, 'methods' => $methods],
    JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE | JSON_INVALID_UTF8_SUBSTITUTE);
