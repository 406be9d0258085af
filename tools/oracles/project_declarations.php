<?php
// Prints the declarations that PHP-Parser finds as statements of each file of
// a list or of the file's namespaces: class-likes, functions and constants of
// `const` statements (not `define` calls, not declarations nested in other
// statements).
// usage: php project_declarations.php LIST_FILE [members]
// Output, per file: "@ <index>", then one line per declaration:
//   <kind> <name>
// kind: T a class, interface, trait or enum; F a function; K a constant. The
// name is fully qualified without the leading backslash. A file PHP-Parser
// cannot read prints "! <index> <message>" instead.
// With "members", every declaration of the file instead, members and nested
// functions included, one line each:
//   <kind> <line> <path>
// kind: c class, i interface, t trait, e enum, F function, K constant, M
// method, P property (promoted constructor parameters too), C class constant
// or enum case; line: the 1-based line of the name; path: the names of the
// declarations holding it and its own, joined by "/". A class-like starts a
// path of its own wherever it is written; anonymous classes are left out with
// everything inside them.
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

function name_line(Node $node): int
{
    return $node->getStartLine();
}

function members(array $nodes, array $path, array &$lines): void
{
    foreach ($nodes as $node) {
        if (is_array($node)) {
            members($node, $path, $lines);
            continue;
        }
        if (!$node instanceof Node) {
            continue;
        }
        if ($node instanceof Node\Stmt\ClassLike) {
            if ($node->name === null) {
                continue;
            }
            $kind = $node instanceof Node\Stmt\Interface_ ? 'i'
                : ($node instanceof Node\Stmt\Trait_ ? 't' : ($node instanceof Node\Stmt\Enum_ ? 'e' : 'c'));
            $name = $node->namespacedName->toString();
            $lines[] = "$kind " . name_line($node->name) . " $name";
            members($node->stmts, [$name], $lines);
        } elseif ($node instanceof Node\Expr\New_ && $node->class instanceof Node\Stmt\Class_) {
            members($node->args, $path, $lines);
        } elseif ($node instanceof Node\Stmt\ClassMethod) {
            $name = $node->name->toString();
            $lines[] = 'M ' . name_line($node->name) . ' ' . implode('/', array_merge($path, [$name]));
            foreach ($node->params as $param) {
                if ($param->flags !== 0) {
                    $lines[] = 'P ' . name_line($param->var) . ' ' . implode('/', array_merge($path, [$param->var->name]));
                }
            }
            members($node->stmts ?? [], array_merge($path, [$name]), $lines);
        } elseif ($node instanceof Node\Stmt\Property) {
            foreach ($node->props as $prop) {
                $lines[] = 'P ' . name_line($prop) . ' ' . implode('/', array_merge($path, [$prop->name->toString()]));
            }
        } elseif ($node instanceof Node\Stmt\ClassConst) {
            foreach ($node->consts as $const) {
                $lines[] = 'C ' . name_line($const) . ' ' . implode('/', array_merge($path, [$const->name->toString()]));
            }
        } elseif ($node instanceof Node\Stmt\EnumCase) {
            $lines[] = 'C ' . name_line($node) . ' ' . implode('/', array_merge($path, [$node->name->toString()]));
        } elseif ($node instanceof Node\Stmt\Function_) {
            $name = $node->namespacedName->toString();
            $lines[] = 'F ' . name_line($node->name) . ' ' . implode('/', array_merge($path, [$name]));
            members($node->stmts, array_merge($path, [$name]), $lines);
        } elseif ($node instanceof Node\Stmt\Const_) {
            foreach ($node->consts as $const) {
                $lines[] = 'K ' . name_line($const) . ' ' .
                    implode('/', array_merge($path, [$const->namespacedName->toString()]));
            }
        } else {
            foreach ($node->getSubNodeNames() as $sub) {
                members(is_array($node->$sub) ? $node->$sub : [$node->$sub], $path, $lines);
            }
        }
    }
}

$withMembers = ($argv[2] ?? '') === 'members';
foreach ($files as $index => $path) {
    try {
        $stmts = $parser->parse(file_get_contents($path));
        $traverser = new NodeTraverser();
        $traverser->addVisitor(new NameResolver());
        $stmts = $traverser->traverse($stmts);
        $lines = [];
        if ($withMembers) {
            members($stmts, [], $lines);
        } else {
            declarations($stmts, $lines);
        }
        echo "@ $index\n";
        foreach ($lines as $line) {
            echo $line, "\n";
        }
    } catch (Throwable $e) {
        echo "! $index ", str_replace("\n", ' ', $e->getMessage()), "\n";
    }
}
