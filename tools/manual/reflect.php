<?php
// Writes every built-in declaration of the running PHP as one JSON document:
// functions, classes, interfaces, traits and enums with their members, and the
// global constants, each with its extension. Only facts that reflection knows
// are recorded; no manual text is involved.
//
//   php reflect.php [output.json]
//
// Runs unchanged on PHP 7.4 to 8.5 (no syntax newer than 7.4).
error_reporting(E_ALL & ~E_DEPRECATED & ~E_USER_DEPRECATED);
ini_set('memory_limit', '2G');

function qv_type_text($type)
{
    if ($type === null) {
        return null;
    }
    if ($type instanceof ReflectionNamedType) {
        $name = $type->getName();
        $nullable = $type->allowsNull() && $name !== 'mixed' && $name !== 'null';
        return ($nullable ? '?' : '') . $name;
    }
    return (string)$type;
}

function qv_string_literal($s)
{
    $valid = preg_match('//u', $s) === 1;
    $out = '"';
    $len = strlen($s);
    for ($i = 0; $i < $len; $i++) {
        $c = $s[$i];
        $o = ord($c);
        if ($c === '\\' || $c === '"' || $c === '$') {
            $out .= '\\' . $c;
        } elseif ($c === "\n") {
            $out .= '\\n';
        } elseif ($c === "\r") {
            $out .= '\\r';
        } elseif ($c === "\t") {
            $out .= '\\t';
        } elseif ($o < 0x20 || $o === 0x7f || ($o >= 0x80 && !$valid)) {
            $out .= sprintf('\\x%02X', $o);
        } else {
            $out .= $c;
        }
    }
    return $out . '"';
}

// PHP source text of a value, or null when it has none (objects, resources).
function qv_export($v, $depth = 0)
{
    if ($v === null) {
        return 'null';
    }
    if (is_bool($v)) {
        return $v ? 'true' : 'false';
    }
    if (is_int($v)) {
        return (string)$v;
    }
    if (is_float($v)) {
        if (is_nan($v)) {
            return 'NAN';
        }
        if (is_infinite($v)) {
            return $v > 0 ? 'INF' : '-INF';
        }
        return var_export($v, true);
    }
    if (is_string($v)) {
        return qv_string_literal($v);
    }
    if (is_array($v) && $depth < 8) {
        $parts = [];
        $isList = array_keys($v) === range(0, count($v) - 1);
        foreach ($v as $k => $item) {
            $text = qv_export($item, $depth + 1);
            if ($text === null) {
                return null;
            }
            $parts[] = $isList ? $text : qv_export($k) . ' => ' . $text;
        }
        return '[' . implode(', ', $parts) . ']';
    }
    return null;
}

function qv_parameters(ReflectionFunctionAbstract $f)
{
    $out = [];
    foreach ($f->getParameters() as $p) {
        $entry = ['name' => $p->getName()];
        if ($p->hasType()) {
            $entry['type'] = qv_type_text($p->getType());
        }
        if ($p->isPassedByReference()) {
            $entry['byRef'] = true;
        }
        if ($p->isVariadic()) {
            $entry['variadic'] = true;
        } elseif ($p->isOptional()) {
            // The default as PHP prints it in the signature; internal functions
            // of PHP 7 know that a parameter is optional but not its default.
            $entry['default'] = '';
            if (preg_match('/ = (.*) \]$/s', (string)$p, $m)) {
                $entry['default'] = $m[1];
            }
        }
        $out[] = $entry;
    }
    return $out;
}

function qv_routine(ReflectionFunctionAbstract $f)
{
    $entry = ['name' => $f->getName(), 'params' => qv_parameters($f)];
    if ($f->hasReturnType()) {
        $entry['returnType'] = qv_type_text($f->getReturnType());
    }
    if (method_exists($f, 'hasTentativeReturnType') && $f->hasTentativeReturnType()) {
        $entry['tentativeReturnType'] = qv_type_text($f->getTentativeReturnType());
    }
    if ($f->isDeprecated()) {
        $entry['deprecated'] = true;
    }
    return $entry;
}

function qv_extension($r)
{
    $name = $r->getExtensionName();
    return $name === false || $name === null ? '' : $name;
}

function qv_functions()
{
    $out = [];
    foreach (get_defined_functions()['internal'] as $name) {
        $f = new ReflectionFunction($name);
        $entry = qv_routine($f);
        $entry['ext'] = qv_extension($f);
        $out[] = $entry;
    }
    return $out;
}

function qv_direct_interfaces(ReflectionClass $c)
{
    $all = $c->getInterfaceNames();
    $inherited = [];
    $parent = $c->getParentClass();
    if ($parent) {
        $inherited = $parent->getInterfaceNames();
    }
    foreach ($all as $i) {
        $inherited = array_merge($inherited, (new ReflectionClass($i))->getInterfaceNames());
    }
    $inherited = array_flip(array_map('strtolower', $inherited));
    $out = [];
    foreach ($all as $i) {
        if (!isset($inherited[strtolower($i)])) {
            $out[] = $i;
        }
    }
    return $out;
}

function qv_class(ReflectionClass $c)
{
    $name = $c->getName();
    $isEnum = method_exists($c, 'isEnum') && $c->isEnum();
    $kind = $isEnum ? 'enum' : ($c->isInterface() ? 'interface' : ($c->isTrait() ? 'trait' : 'class'));
    $entry = ['name' => $name, 'kind' => $kind, 'ext' => qv_extension($c)];
    if ($kind === 'class') {
        if ($c->isFinal()) {
            $entry['final'] = true;
        }
        if ($c->getModifiers() & ReflectionClass::IS_EXPLICIT_ABSTRACT) {
            $entry['abstract'] = true;
        }
        if (method_exists($c, 'isReadOnly') && $c->isReadOnly()) {
            $entry['readonly'] = true;
        }
    }
    $parent = $c->getParentClass();
    if ($parent) {
        $entry['parent'] = $parent->getName();
    }
    $entry['interfaces'] = qv_direct_interfaces($c);
    if ($isEnum) {
        $backing = (new ReflectionEnum($name))->getBackingType();
        if ($backing !== null) {
            $entry['backing'] = qv_type_text($backing);
        }
    }

    $methods = [];
    foreach ($c->getMethods() as $m) {
        if ($m->getDeclaringClass()->getName() !== $name) {
            continue;
        }
        $e = qv_routine($m);
        foreach (['isPrivate' => 'private', 'isProtected' => 'protected', 'isFinal' => 'final', 'isStatic' => 'static'] as $test => $key) {
            if ($m->$test()) {
                $e[$key] = true;
            }
        }
        if ($m->isAbstract() && $kind !== 'interface') {
            $e['abstract'] = true;
        }
        $methods[] = $e;
    }
    $entry['methods'] = $methods;

    $constants = [];
    foreach ($c->getReflectionConstants() as $k) {
        if ($k->getDeclaringClass()->getName() !== $name) {
            continue;
        }
        $e = ['name' => $k->getName()];
        if (method_exists($k, 'isEnumCase') && $k->isEnumCase()) {
            $e['case'] = true;
            if ((new ReflectionEnum($name))->isBacked()) {
                $value = qv_export((new ReflectionEnumBackedCase($name, $k->getName()))->getBackingValue());
                if ($value !== null) {
                    $e['value'] = $value;
                }
            }
        } else {
            $value = qv_export($k->getValue());
            if ($value !== null) {
                $e['value'] = $value;
            }
        }
        if ($k->isPrivate()) {
            $e['private'] = true;
        }
        if ($k->isProtected()) {
            $e['protected'] = true;
        }
        if (method_exists($k, 'hasType') && $k->hasType()) {
            $e['type'] = qv_type_text($k->getType());
        }
        if (method_exists($k, 'isDeprecated') && $k->isDeprecated()) {
            $e['deprecated'] = true;
        }
        $constants[] = $e;
    }
    $entry['constants'] = $constants;

    $properties = [];
    $defaults = $c->getDefaultProperties();
    foreach ($c->getProperties() as $p) {
        if ($p->getDeclaringClass()->getName() !== $name) {
            continue;
        }
        $e = ['name' => $p->getName()];
        foreach (['isPrivate' => 'private', 'isProtected' => 'protected', 'isStatic' => 'static'] as $test => $key) {
            if ($p->$test()) {
                $e[$key] = true;
            }
        }
        if (method_exists($p, 'isReadOnly') && $p->isReadOnly()) {
            $e['readonly'] = true;
        }
        if (method_exists($p, 'isFinal') && $p->isFinal()) {
            $e['final'] = true;
        }
        if ($p->hasType()) {
            $e['type'] = qv_type_text($p->getType());
        }
        $hasDefault = method_exists($p, 'hasDefaultValue') ? $p->hasDefaultValue() : array_key_exists($p->getName(), $defaults);
        if ($hasDefault) {
            $default = method_exists($p, 'getDefaultValue') ? $p->getDefaultValue() : $defaults[$p->getName()];
            if ($default !== null || $p->hasType()) {
                $value = qv_export($default);
                if ($value !== null) {
                    $e['value'] = $value;
                }
            }
        }
        $properties[] = $e;
    }
    $entry['properties'] = $properties;
    return $entry;
}

function qv_classes()
{
    $names = array_merge(get_declared_classes(), get_declared_interfaces(), get_declared_traits());
    $out = [];
    foreach ($names as $name) {
        $c = new ReflectionClass($name);
        if ($c->isInternal() && !$c->isAnonymous()) {
            $out[] = qv_class($c);
        }
    }
    return $out;
}

function qv_constants()
{
    $out = [];
    foreach (get_defined_constants(true) as $ext => $constants) {
        if ($ext === 'user') {
            continue;
        }
        foreach ($constants as $name => $value) {
            $e = ['name' => $name, 'ext' => $ext];
            $text = qv_export($value);
            if ($text !== null) {
                $e['value'] = $text;
            }
            if (class_exists('ReflectionConstant', false)) {
                $r = new ReflectionConstant($name);
                if ($r->isDeprecated()) {
                    $e['deprecated'] = true;
                }
            }
            $out[] = $e;
        }
    }
    return $out;
}

$doc = [
    'version' => PHP_VERSION,
    'extensions' => get_loaded_extensions(),
    'functions' => qv_functions(),
    'classes' => qv_classes(),
    'constants' => qv_constants(),
];
$json = json_encode($doc, JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE | JSON_PRESERVE_ZERO_FRACTION | JSON_INVALID_UTF8_SUBSTITUTE);
if ($json === false) {
    fwrite(STDERR, 'reflect: ' . json_last_error_msg() . "\n");
    exit(1);
}
if (isset($argv[1])) {
    file_put_contents($argv[1], $json);
} else {
    echo $json;
}
