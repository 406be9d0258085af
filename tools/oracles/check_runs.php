<?php
// Runs the check fixtures under PHP 8.2 in one process, for the execution
// oracle of the diagnostic pass. Usage: php check_runs.php FIXTURE...
// Each fixture declares functions and classes in a namespace of its own and
// ends with a comment block of calls, one a line:
//   // run: f(1)
// Each call runs alone, every Throwable caught. The output, one event a line:
//   W <file>:<line> <message>            a warning or notice
//   T <file>:<line>[,<line>...] <class>: <message>
// where a throwable's lines are where it was raised and every call site of
// its trace inside the fixture (an argument error is raised in the callee
// but belongs to the call).
declare(strict_types=0);

set_error_handler(function (int $level, string $message, string $file, int $line): bool {
    fwrite(STDOUT, "W $file:$line $message\n");
    return true;
});

function fixture_lines(Throwable $e, string $file): string
{
    $lines = [];
    if ($e->getFile() === $file) {
        $lines[] = $e->getLine();
    }
    foreach ($e->getTrace() as $frame) {
        if (($frame['file'] ?? '') === $file && isset($frame['line'])) {
            $lines[] = $frame['line'];
        }
    }
    if (!$lines) {
        $lines[] = 0;
    }
    return implode(',', array_unique($lines));
}

foreach (array_slice($argv, 1) as $file) {
    $file = realpath($file);
    fwrite(STDOUT, "# $file\n");
    $source = file_get_contents($file);
    preg_match('/^namespace\s+([\w\\\\]+)\s*;/m', $source, $m);
    $namespace = $m[1] ?? '';
    try {
        require $file;
    } catch (Throwable $e) {
        echo 'T ', $e->getFile(), ':', fixture_lines($e, $file), ' ', get_class($e), ': ', $e->getMessage(), "\n";
        continue;
    }
    preg_match_all('/^\/\/ run: (.+)$/m', $source, $runs);
    foreach ($runs[1] as $call) {
        // The call is compiled in the fixture's namespace; its own line is
        // not the fixture's, so only the fixture's lines count.
        $code = ($namespace !== '' ? "namespace $namespace; " : '') . "$call;";
        // What the fixture echoes is dropped; the events bypass the buffer.
        ob_start();
        try {
            eval($code);
        } catch (Throwable $e) {
            fwrite(STDOUT, "T $file:" . fixture_lines($e, $file) . ' ' . get_class($e) . ': ' . $e->getMessage() . "\n");
        }
        ob_end_clean();
    }
}
