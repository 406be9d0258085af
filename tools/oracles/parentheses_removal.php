<?php
// Judges parentheses our analysis calls unnecessary: the file without the pair
// must parse with PHP-Parser to the tree of the original, positions aside.
//
// Usage: php parentheses_removal.php LIST
// LIST has one line per file: the path, a tab, then the pairs as
// "open,close" byte offsets of "(" and ")" separated by spaces.
//
// Prints one line per pair that is not plainly equal:
//   regrouped PATH OPEN   a right operand regrouped under an operator of its
//                         own precedence (the same value, another tree)
//   concat8 PATH OPEN     "+" or "-" inside a concatenation: PHP 8 binds them
//                         tighter than ".", PHP-Parser 4 still as tight
//   changed PATH OPEN     any other difference
//   broken PATH OPEN      the text without the pair does not parse
// and last "files N pairs N skipped N" (skipped: files PHP-Parser refuses).

require '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\Node\Expr\BinaryOp;
use PhpParser\ParserFactory;

$parser = (new ParserFactory())->create(ParserFactory::ONLY_PHP7,
    new PhpParser\Lexer(['usedAttributes' => ['startFilePos', 'endFilePos']]));

/** The tree as plain data: node types and sub-nodes, attributes left out. */
function shape($value)
{
    if ($value instanceof Node) {
        $out = ['#' => $value->getType()];
        foreach ($value->getSubNodeNames() as $name) {
            $out[$name] = shape($value->$name);
        }
        return $out;
    }
    if (is_array($value)) {
        return array_map('shape', $value);
    }
    return $value;
}

function parse($parser, string $code)
{
    try {
        return $parser->parse($code);
    } catch (\Throwable $e) {
        return null;
    }
}

/** Every node of a tree with its parent, depth first. */
function walk($value, ?Node $parent, array &$out)
{
    if ($value instanceof Node) {
        $out[] = [$value, $parent];
        foreach ($value->getSubNodeNames() as $name) {
            walk($value->$name, $value, $out);
        }
    } elseif (is_array($value)) {
        foreach ($value as $item) {
            walk($item, $parent, $out);
        }
    }
}

/** The operators whose right operand may be regrouped, and the classes of their own precedence. */
function family(Node $node): ?array
{
    if ($node instanceof BinaryOp\Plus) {
        return [BinaryOp\Plus::class, BinaryOp\Minus::class];
    }
    foreach ([BinaryOp\BooleanAnd::class, BinaryOp\BooleanOr::class, BinaryOp\BitwiseAnd::class,
                 BinaryOp\BitwiseOr::class, BinaryOp\BitwiseXor::class] as $class) {
        if ($node instanceof $class) {
            return [$class];
        }
    }
    return null;
}

/** Whether a node is written inside parentheses of its own that open after $after. */
function ownParentheses(string $code, Node $node, int $after): bool
{
    for ($i = $node->getStartFilePos() - 1; $i > $after; --$i) {
        if (!ctype_space($code[$i])) {
            return $code[$i] === '(';
        }
    }
    return false;
}

/**
 * The original tree with the pair's operand regrouped to the left, as PHP
 * reads "a op b op2 c" once the pair is gone; null when the pair is not the
 * right operand of such an operator.
 */
function regrouped(array $stmts, string $code, int $open, int $close)
{
    $nodes = [];
    walk($stmts, null, $nodes);
    $best = null;
    foreach ($nodes as [$node, $parent]) {
        if (!$node instanceof BinaryOp || family($node) === null) {
            continue;
        }
        $right = $node->right;
        if ($node->getStartFilePos() < $open && $right->getStartFilePos() > $open && $right->getEndFilePos() < $close) {
            if ($best === null || $node->getStartFilePos() > $best->getStartFilePos()) {
                $best = $node;
            }
        }
    }
    if ($best === null) {
        return null;
    }
    $family = family($best);
    $inFamily = function ($node) use ($family) {
        foreach ($family as $class) {
            if ($node instanceof $class) {
                return true;
            }
        }
        return false;
    };
    $right = $best->right;
    if (!$inFamily($right)) {
        return null;
    }
    // Walk down the left spine of the operand while it stays in the family
    // and is not parenthesised itself; its leftmost operand takes the left side.
    $class = get_class($best);
    $rebuild = function ($node) use (&$rebuild, $inFamily, $code, $open, $class, $best) {
        if ($inFamily($node) && ($node === $best->right || !ownParentheses($code, $node, $open))) {
            $copy = clone $node;
            $copy->left = $rebuild($node->left);
            return $copy;
        }
        return new $class($best->left, $node);
    };
    $replacement = $rebuild($right);
    $traverser = new PhpParser\NodeTraverser();
    $traverser->addVisitor(new class($best, $replacement) extends PhpParser\NodeVisitorAbstract {
        private $target;
        private $replacement;
        public function __construct($target, $replacement)
        {
            $this->target = $target;
            $this->replacement = $replacement;
        }
        public function leaveNode(Node $node)
        {
            return $node === $this->target ? $this->replacement : null;
        }
    });
    return $traverser->traverse($stmts);
}

/** Whether the pair holds "+" or "-" as an operand of a concatenation. */
function arithmeticInConcat(array $stmts, int $open, int $close): bool
{
    $nodes = [];
    walk($stmts, null, $nodes);
    foreach ($nodes as [$node, $parent]) {
        if (!$node instanceof BinaryOp\Concat) {
            continue;
        }
        foreach ([$node->left, $node->right] as $operand) {
            if (($operand instanceof BinaryOp\Plus || $operand instanceof BinaryOp\Minus)
                && $operand->getStartFilePos() > $open && $operand->getEndFilePos() < $close) {
                return true;
            }
        }
    }
    return false;
}

function without(string $code, array $pairs): string
{
    // From the end, so earlier offsets stay valid.
    usort($pairs, function ($a, $b) { return $b[0] <=> $a[0]; });
    $offsets = [];
    foreach ($pairs as [$open, $close]) {
        $offsets[] = $close;
        $offsets[] = $open;
    }
    rsort($offsets);
    foreach ($offsets as $offset) {
        $code = substr_replace($code, ' ', $offset, 1);
    }
    return $code;
}

$files = 0;
$pairCount = 0;
$skipped = 0;
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $line) {
    [$path, $list] = explode("\t", $line, 2);
    $pairs = [];
    foreach (explode(' ', trim($list)) as $item) {
        [$open, $close] = array_map('intval', explode(',', $item));
        $pairs[] = [$open, $close];
    }
    $code = file_get_contents($path);
    $original = parse($parser, $code);
    if ($original === null) {
        ++$skipped;
        continue;
    }
    ++$files;
    $pairCount += count($pairs);
    $expected = shape($original);
    // Most files lose every pair without a difference; only the others are
    // judged pair by pair.
    $all = parse($parser, without($code, $pairs));
    if ($all !== null && shape($all) === $expected) {
        continue;
    }
    foreach ($pairs as [$open, $close]) {
        $changed = parse($parser, without($code, [[$open, $close]]));
        if ($changed === null) {
            echo "broken $path $open\n";
            continue;
        }
        $got = shape($changed);
        if ($got === $expected) {
            continue;
        }
        if (arithmeticInConcat($original, $open, $close)) {
            echo "concat8 $path $open\n";
            continue;
        }
        $regrouped = regrouped(parse($parser, $code), $code, $open, $close);
        echo ($regrouped !== null && shape($regrouped) === $got ? 'regrouped' : 'changed') . " $path $open\n";
    }
}
echo "files $files pairs $pairCount skipped $skipped\n";
