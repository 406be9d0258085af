<?php
// Test oracle: runs Laravel's own Blade compiler over templates and records
// every directive it compiles (name and argument text, in order), and checks
// projected PHP texts with PHP's own parser and "php -l".
//   php blade_oracle.php <list-file>
// The list file holds lines "blade <path>" or "lint <path>". Output lines:
//   K <name>                      a directive name the compiler knows
//   F <path>                      start of a template's directives
//   D <name> <hex-argument|->     one compiled directive
//   L <path> OK | L <path> ERR <message>
set_include_path('/usr/share/php' . PATH_SEPARATOR . get_include_path());
require_once 'Illuminate/View/autoload.php';

use Illuminate\Filesystem\Filesystem;
use Illuminate\View\Compilers\BladeCompiler;

class RecordingCompiler extends BladeCompiler
{
    public $seen = [];

    protected function compileStatement($match)
    {
        $name = $match[1];
        if (strpos($name, '@') === false &&
            (isset($this->customDirectives[$name]) || method_exists($this, 'compile' . ucfirst($name)))) {
            $this->seen[] = [$name, $match[3] ?? null];
        }
        return parent::compileStatement($match);
    }

    // Called inside the class, so that protected compile methods are listed too.
    public function knownNames()
    {
        $names = [];
        foreach (get_class_methods($this) as $method) {
            if (strncmp($method, 'compile', 7) === 0 && strlen($method) > 7) {
                $names[] = strtolower(substr($method, 7));
            }
        }
        return $names;
    }
}

$lines = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
$probe = new RecordingCompiler(new Filesystem(), sys_get_temp_dir());
foreach ($probe->knownNames() as $name) {
    echo 'K ', $name, "\n";
}
foreach ($lines as $line) {
    [$kind, $path] = explode(' ', $line, 2);
    $text = file_get_contents($path);
    if ($kind === 'blade') {
        $compiler = new RecordingCompiler(new Filesystem(), sys_get_temp_dir());
        $compiler->withoutComponentTags();
        echo 'F ', $path, "\n";
        try {
            $compiler->compileString($text);
        } catch (Throwable $e) {
            echo 'X ', str_replace("\n", ' ', $e->getMessage()), "\n";
        }
        foreach ($compiler->seen as [$name, $argument]) {
            echo 'D ', $name, ' ', $argument === null ? '-' : bin2hex($argument), "\n";
        }
    } else {
        try {
            token_get_all($text, TOKEN_PARSE);
        } catch (ParseError $e) {
            echo 'L ', $path, ' ERR ', str_replace("\n", ' ', $e->getMessage()), ' line ', $e->getLine(), "\n";
            continue;
        }
        // The parse passed; "php -l" also compiles, which catches what the
        // grammar allows but PHP refuses (a condition used as a loop level).
        $output = [];
        exec(escapeshellarg(PHP_BINARY) . ' -n -l ' . escapeshellarg($path) . ' 2>&1', $output, $status);
        if ($status === 0) {
            echo 'L ', $path, " OK\n";
        } else {
            echo 'L ', $path, ' ERR ', implode(' ', $output), "\n";
        }
    }
}
