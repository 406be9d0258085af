<?php
// Answers the library node oracle's questions about this PHP build, one list
// per run: php LibraryNodesOracle.php MODE LISTFILE
//   params     lines "f<TAB>function" or "m<TAB>class<TAB>method": the
//              parameter names, counts and flags of each one declared here
//   constants  lines "NAME" or "Class::NAME": type and value of each defined
//   eval       lines of hex-encoded PHP expressions: type and value of each
//   exists     lines "f<TAB>name" or "c<TAB>name": 1 or 0
//   extensions no list: the loaded extensions, lower case
// Values print as a type letter and hex bytes: s string, i integer (decimal),
// d float (IEEE bytes, little endian), b bool, n null.
error_reporting(0);
ini_set('display_errors', '0');

function describe($value) {
    if (is_string($value)) return "s\t" . bin2hex($value);
    if (is_int($value)) return "i\t" . $value;
    if (is_float($value)) return "d\t" . bin2hex(pack('e', $value));
    if (is_bool($value)) return "b\t" . ($value ? '1' : '0');
    if (is_null($value)) return "n\t";
    return "x\t" . gettype($value);
}

$mode = $argv[1];
if ($mode === 'extensions') {
    echo implode("\n", array_map('strtolower', get_loaded_extensions())), "\n";
    exit;
}
$lines = file($argv[2], FILE_IGNORE_NEW_LINES);
foreach ($lines as $index => $line) {
    if ($line === '') continue;
    switch ($mode) {
    case 'params':
        $parts = explode("\t", $line);
        try {
            if ($parts[0] === 'f') {
                if (!function_exists($parts[1])) continue 2;
                $r = new ReflectionFunction($parts[1]);
            } else {
                if (!class_exists($parts[1], false) && !interface_exists($parts[1], false)
                    && !trait_exists($parts[1], false) && !(function_exists('enum_exists') && enum_exists($parts[1], false)))
                    continue 2;
                if (!method_exists($parts[1], $parts[2])) continue 2;
                $r = new ReflectionMethod($parts[1], $parts[2]);
                if ($r->getDeclaringClass()->getName() !== (new ReflectionClass($parts[1]))->getName()
                    && strcasecmp($r->getDeclaringClass()->getName(), $parts[1]) !== 0) {
                    // Inherited: the book of the declaring class answers.
                }
            }
        } catch (Throwable $e) {
            continue 2;
        }
        $names = []; $byRef = ''; $variadic = '';
        foreach ($r->getParameters() as $p) {
            $names[] = $p->getName();
            $byRef .= $p->isPassedByReference() ? '1' : '0';
            $variadic .= $p->isVariadic() ? '1' : '0';
        }
        echo $line, "\t", implode(',', $names), "\t", $r->getNumberOfParameters(), "\t",
            $r->getNumberOfRequiredParameters(), "\t", $byRef, "\t", $variadic, "\n";
        break;
    case 'constants':
        if (!defined($line)) continue 2;
        echo $line, "\t", describe(constant($line)), "\n";
        break;
    case 'eval':
        try {
            $value = eval('return ' . hex2bin($line) . ';');
        } catch (Throwable $e) {
            continue 2;
        }
        echo $index, "\t", describe($value), "\n";
        break;
    case 'exists':
        [$kind, $name] = explode("\t", $line);
        $found = $kind === 'f' ? function_exists($name)
            : (class_exists($name, false) || interface_exists($name, false) || trait_exists($name, false)
               || (function_exists('enum_exists') && enum_exists($name, false)));
        echo $line, "\t", $found ? '1' : '0', "\n";
        break;
    }
}
