<?php
// Prints the declarations that PHP-Parser finds as statements of each file of
// a list or of the file's namespaces: class-likes, functions and constants of
// `const` statements (not `define` calls, not declarations nested in other
// statements).
// usage: php project_declarations.php LIST_FILE
// Output, per file: "@ <index>", then one line per declaration:
//   <kind> <name>
// kind: T a class, interface, trait or enum; F a function; K a constant. The
// name is fully qualified without the leading backslash. A file PHP-Parser
// cannot read prints "! <index> <message>" instead.
require_once '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\NodeTraverser;
use PhpParser\NodeVisitor\NameResolver;

$parser = (new PhpParser\ParserFactory())->create(PhpParser\ParserFactory::PREFER_PHP7);
$files = file($argv[1], FILE_IGNORE_NEW_LINES);

function declarations(array $stmts, array &$lines): void
{
    foreach ($stmts as $stmt) {
        if ($stmt instanceof Node\Stmt\Namespace_) {
            declarations($stmt->stmts, $lines);
        } elseif ($stmt instanceof Node\Stmt\ClassLike) {
            if ($stmt->name !== null) {
                $lines[] = 'T ' . $stmt->namespacedName->toString();
            }
        } elseif ($stmt instanceof Node\Stmt\Function_) {
            $lines[] = 'F ' . $stmt->namespacedName->toString();
        } elseif ($stmt instanceof Node\Stmt\Const_) {
            foreach ($stmt->consts as $const) {
                $lines[] = 'K ' . $const->namespacedName->toString();
            }
        }
    }
}

foreach ($files as $index => $path) {
    try {
        $stmts = $parser->parse(file_get_contents($path));
        $traverser = new NodeTraverser();
        $traverser->addVisitor(new NameResolver());
        $stmts = $traverser->traverse($stmts);
        $lines = [];
        declarations($stmts, $lines);
        echo "@ $index\n";
        foreach ($lines as $line) {
            echo $line, "\n";
        }
    } catch (Throwable $e) {
        echo "! $index ", str_replace("\n", ' ', $e->getMessage()), "\n";
    }
}
