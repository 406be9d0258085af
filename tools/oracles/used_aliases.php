<?php
// Prints, per file of a list, the aliases that the file's code uses as
// PHP-Parser's NameResolver reads it (doc comments are not code), for
// comparison with the unused-alias analysis.
// usage: php used_aliases.php LIST_FILE
// Output, per file: "@ <index>", then one line per name used:
//   T <name>  a class or namespace alias (the first part of a qualified name),
//   F <name>  a function alias, K <name> a constant alias.
// T and F names are lower-cased (PHP compares them ignoring case). A file
// PHP-Parser cannot read prints "! <index>" instead.
require_once '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\NodeTraverser;
use PhpParser\NodeVisitor\NameResolver;
use PhpParser\NodeVisitorAbstract;

final class UsedNames extends NodeVisitorAbstract
{
    public array $used = [];
    private array $parents = [];

    public function enterNode(Node $node)
    {
        $parent = end($this->parents) ?: null;
        $this->parents[] = $node;
        if (!$node instanceof Node\Name || $parent instanceof Node\Stmt\UseUse
            || $parent instanceof Node\Stmt\GroupUse || $parent instanceof Node\Stmt\Namespace_) {
            return null;
        }
        $original = $node->getAttribute('originalName') ?? $node;
        if ($original->isFullyQualified() || $original->isRelative()) {
            return null;
        }
        $parts = $original->parts;
        if (count($parts) > 1) {
            $this->used['T ' . strtolower($parts[0])] = true;
        } elseif ($parent instanceof Node\Expr\FuncCall && $parent->name === $node) {
            $this->used['F ' . strtolower($parts[0])] = true;
        } elseif ($parent instanceof Node\Expr\ConstFetch) {
            $this->used['K ' . $parts[0]] = true;
        } elseif (!$original->isSpecialClassName()) {
            $this->used['T ' . strtolower($parts[0])] = true;
        }
        return null;
    }

    public function leaveNode(Node $node)
    {
        array_pop($this->parents);
        return null;
    }
}

$parser = (new PhpParser\ParserFactory())->create(PhpParser\ParserFactory::PREFER_PHP7);
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $index => $path) {
    try {
        $ast = $parser->parse(file_get_contents($path));
    } catch (Throwable $e) {
        echo "! $index\n";
        continue;
    }
    $collector = new UsedNames();
    $traverser = new NodeTraverser();
    $traverser->addVisitor(new NameResolver(null, ['preserveOriginalNames' => true]));
    $traverser->addVisitor($collector);
    $traverser->traverse($ast ?? []);
    echo "@ $index\n";
    foreach (array_keys($collector->used) as $line) {
        echo $line, "\n";
    }
}
