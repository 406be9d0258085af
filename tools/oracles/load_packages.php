<?php
// Loads the PHP packages under a root for the Reflection oracles: every
// autoload.php under the root is required, then every class, interface,
// trait and enum name that a file declares is asked of the autoloaders.
// Returns the .php files under the root (sorted) and the number of names
// PHP could not load. The sources of the reference tools phpmd and pdepend
// are left out, as the corpus lists of the tests leave them out.

const EXCLUDED_FOLDERS = ['/usr/share/php/PHPMD', '/usr/share/php/PDepend', '/usr/share/php/data/PHPMD',
    '/usr/share/php/data/PDepend'];

function load_packages(string $root): array
{
    $files = [];
    $autoloads = [];
    $dirs = new RecursiveDirectoryIterator($root, FilesystemIterator::SKIP_DOTS);
    $kept = new RecursiveCallbackFilterIterator($dirs, function ($f) {
        return !$f->isDir() || !in_array($f->getPathname(), EXCLUDED_FOLDERS, true);
    });
    $it = new RecursiveIteratorIterator($kept);
    foreach ($it as $f) {
        $p = $f->getPathname();
        if (substr($p, -4) !== '.php') {
            continue;
        }
        $files[] = $p;
        if (basename($p) === 'autoload.php') {
            $autoloads[] = $p;
        }
    }
    sort($files);
    sort($autoloads);
    foreach ($autoloads as $a) {
        try {
            require_once $a;
        } catch (Throwable $e) {
        }
    }

    // Candidate names: a cheap scan; the autoloaders decide what exists.
    $candidates = [];
    foreach ($files as $p) {
        $src = file_get_contents($p);
        $ns = '';
        if (preg_match('/^\s*namespace\s+([\w\\\\]+)\s*[;{]/m', $src, $m)) {
            $ns = $m[1] . '\\';
        }
        if (preg_match_all('/^\s*(?:(?:abstract|final|readonly)\s+)*(?:class|interface|trait|enum)\s+(\w+)/m', $src, $mm)) {
            foreach ($mm[1] as $n) {
                $candidates[$ns . $n] = true;
            }
        }
    }
    $skipped = 0;
    foreach (array_keys($candidates) as $n) {
        try {
            if (!(class_exists($n) || interface_exists($n) || trait_exists($n) || enum_exists($n))) {
                $skipped++;
            }
        } catch (Throwable $e) {
            $skipped++;
        }
    }
    return [$files, $skipped];
}

// The loaded classes, interfaces and traits that are neither built in nor
// anonymous, by name, as name => ReflectionClass.
function user_classes(): array
{
    $all = array_merge(get_declared_classes(), get_declared_interfaces(), get_declared_traits());
    sort($all);
    $result = [];
    foreach ($all as $name) {
        $r = new ReflectionClass($name);
        if (!$r->isInternal() && !$r->isAnonymous()) {
            $result[$name] = $r;
        }
    }
    return $result;
}

// The names of the properties ($what 'P') or constants ('K') that the
// traits a class uses (and their traits) declare, as name => true.
function trait_names(ReflectionClass $r, string $what): array
{
    $names = [];
    foreach ($r->getTraits() as $t) {
        $list = $what === 'P' ? $t->getProperties() : $t->getReflectionConstants();
        foreach ($list as $x) {
            $names[$x->getName()] = true;
        }
        $names += trait_names($t, $what);
    }
    return $names;
}
