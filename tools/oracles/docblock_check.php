<?php
// Checks generated doc blocks written into files: each line of LIST_FILE is
// "<path>\t<line>", the 1-based line where a block was inserted above a
// declaration. For each, prints "<index> OK" or "<index> <FAILURE> <detail>":
//   PARSE      PHP-Parser cannot read the file
//   NONODE     no declaration carries a doc comment starting on that line
//   DOC        PHPStan's phpdoc-parser refuses a tag of the block
//   PARAMS     the param tags do not name the routine's parameters in order
//   VOID       "@return void" on a routine whose own body returns a value or yields
//   GENERATOR  a Generator return on a routine whose own body does not yield
// usage: php docblock_check.php LIST_FILE
require_once '/usr/share/php/PhpParser/autoload.php';
require_once '/usr/share/php/PHPStan/PhpDocParser/autoload.php';

use PhpParser\Node;
use PHPStan\PhpDocParser\Ast\PhpDoc\InvalidTagValueNode;
use PHPStan\PhpDocParser\Lexer\Lexer;
use PHPStan\PhpDocParser\Parser\ConstExprParser;
use PHPStan\PhpDocParser\Parser\PhpDocParser;
use PHPStan\PhpDocParser\Parser\TokenIterator;
use PHPStan\PhpDocParser\Parser\TypeParser;

$parser = (new PhpParser\ParserFactory())->create(PhpParser\ParserFactory::PREFER_PHP7);
$lexer = new Lexer();
$constants = new ConstExprParser();
$docParser = new PhpDocParser(new TypeParser($constants), $constants);

/** The declaration whose doc comment starts on $line. */
function documented(array $nodes, int $line): ?Node
{
    foreach ($nodes as $node) {
        if (!$node instanceof Node) {
            continue;
        }
        $doc = $node->getDocComment();
        if ($doc !== null && $doc->getStartLine() === $line && !$node instanceof Node\Stmt\Expression) {
            return $node;
        }
        foreach ($node->getSubNodeNames() as $name) {
            $child = $node->$name;
            $found = documented(is_array($child) ? $child : [$child], $line);
            if ($found !== null) {
                return $found;
            }
        }
    }
    return null;
}

/** What a routine's own body does: nested functions, closures and classes are their own. */
function ownBody(array $nodes, bool &$returnsValue, bool &$yields): void
{
    foreach ($nodes as $node) {
        if (!$node instanceof Node) {
            continue;
        }
        if ($node instanceof Node\Expr\Closure || $node instanceof Node\Expr\ArrowFunction ||
            $node instanceof Node\Stmt\Function_ || $node instanceof Node\Stmt\ClassLike) {
            continue;
        }
        if ($node instanceof Node\Stmt\Return_ && $node->expr !== null) {
            $returnsValue = true;
        }
        if ($node instanceof Node\Expr\Yield_ || $node instanceof Node\Expr\YieldFrom) {
            $yields = true;
        }
        foreach ($node->getSubNodeNames() as $name) {
            $child = $node->$name;
            ownBody(is_array($child) ? $child : [$child], $returnsValue, $yields);
        }
    }
}

foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $index => $entry) {
    [$path, $line] = explode("\t", $entry);
    try {
        $stmts = $parser->parse(file_get_contents($path));
    } catch (Throwable $e) {
        echo "$index PARSE ", strtr($e->getMessage(), "\r\n", '  '), "\n";
        continue;
    }
    $node = documented($stmts, (int)$line);
    if ($node === null) {
        echo "$index NONODE\n";
        continue;
    }
    $doc = $docParser->parse(new TokenIterator($lexer->tokenize($node->getDocComment()->getText())));
    $failure = null;
    foreach ($doc->getTags() as $tag) {
        if ($tag->value instanceof InvalidTagValueNode) {
            $failure = "DOC {$tag->name} " . strtr((string)$tag->value, "\r\n", '  ');
            break;
        }
    }
    if ($failure === null && ($node instanceof Node\Stmt\Function_ || $node instanceof Node\Stmt\ClassMethod)) {
        $declared = array_map(fn($p) => $p->var instanceof Node\Expr\Variable ? '$' . $p->var->name : '?', $node->params);
        $tagged = array_map(fn($t) => $t->parameterName, $doc->getParamTagValues());
        if ($declared !== $tagged) {
            $failure = 'PARAMS ' . implode(',', $declared) . ' / ' . implode(',', $tagged);
        }
        $returnsValue = false;
        $yields = false;
        ownBody($node->stmts ?? [], $returnsValue, $yields);
        foreach ($doc->getReturnTagValues() as $return) {
            $type = ltrim((string)$return->type, '\\');
            if ($failure === null && strcasecmp($type, 'void') === 0 && ($returnsValue || $yields)) {
                $failure = 'VOID';
            }
            if ($failure === null && strcasecmp($type, 'Generator') === 0 && !$yields) {
                $failure = 'GENERATOR';
            }
        }
    }
    echo $index, ' ', $failure ?? 'OK', "\n";
}
