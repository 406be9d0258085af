<?php
// The data flow of moved statements, as PHP-Parser reads them: the variables
// read before a write that covers them (inputs), the variables written that
// the code after the statements reads (outputs), and whether they return a
// value or yield. The rules are the extraction's own: compound assignments,
// increments, by-reference bindings (every call argument that is a variable
// or an item of one, the callee being unknown), items written and foreach
// variables read and write; arrow functions keep their parameters and
// assignments; a closure reads its `use` list; `static` and `global` names
// are local; a write covers the reads after it in its own region (a branch,
// a loop body, a case, a try part, an operand evaluated on condition).
// The code after the statements is what follows them in their list and, out
// of a loop, the whole loop again (the moved code read again only through its
// inputs), up to a `return`, `throw`, `break` or `continue` at that level.
//
// usage: php extract_flow.php LIST_FILE
// Each line of the list: "<path>\t<start byte>\t<end byte>", the statements
// running from the start to the end (exclusive). Output, one line per entry:
// "<index> in=<names> out=<names> r=<0|1> y=<0|1>", names sorted and joined
// by ",", or "<index> ! <reason>".
require_once '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\Node\Expr;
use PhpParser\Node\Stmt;

const SUPERGLOBALS = ['GLOBALS', '_SERVER', '_GET', '_POST', '_COOKIE', '_FILES', '_ENV', '_REQUEST', '_SESSION',
    'HTTP_RAW_POST_DATA'];

final class Flow
{
    public array $inputs = [];
    public array $outputs = [];
    public array $locals = [];
    public bool $returns = false;
    public bool $yields = false;
    /** @var array<int, array<string, bool>> */
    public array $regions = [[]];
    public array $arrows = [];
    /** Second walk: reads are never killed; inside the moved code only its inputs count. */
    public bool $after = false;
    public ?array $movedInputs = null;
    public int $rangeStart = -1;
    public int $rangeEnd = -1;

    private function shadowed(string $name): bool
    {
        foreach ($this->arrows as $scope)
            if (isset($scope[$name]))
                return true;
        return false;
    }

    public function read(string $name, ?Node $at): void
    {
        if ($name === 'this' || in_array($name, SUPERGLOBALS, true) || $this->shadowed($name) ||
            isset($this->locals[$name]))
            return;
        if ($this->after) {
            if ($at !== null && $at->getStartFilePos() >= $this->rangeStart &&
                $at->getEndFilePos() < $this->rangeEnd && !isset($this->movedInputs[$name]))
                return;
        } else {
            foreach ($this->regions as $region)
                if (isset($region[$name]))
                    return;
        }
        $this->inputs[$name] = true;
    }

    public function write(string $name): void
    {
        if ($name === 'this' || in_array($name, SUPERGLOBALS, true))
            return;
        if ($this->arrows) {
            $this->arrows[count($this->arrows) - 1][$name] = true;
            return;
        }
        $this->outputs[$name] = true;
        $this->regions[count($this->regions) - 1][$name] = true;
    }

    private function region(callable $body): void
    {
        $this->regions[] = [];
        $body();
        array_pop($this->regions);
    }

    private static function plain($node): ?string
    {
        return $node instanceof Expr\Variable && is_string($node->name) ? $node->name : null;
    }

    public function target($node, bool $compound): void
    {
        if ($node === null)
            return;
        if (($name = self::plain($node)) !== null) {
            if ($compound)
                $this->read($name, $node);
            $this->write($name);
            return;
        }
        // A written short array is a destructuring list.
        if ($node instanceof Expr\List_ || $node instanceof Expr\Array_) {
            foreach ($node->items as $item) {
                if ($item === null)
                    continue;
                $this->visit($item->key);
                $this->target($item->value, false);
            }
            return;
        }
        if ($node instanceof Expr\ArrayDimFetch) {
            $this->visit($node->dim);
            $this->target($node->var, true);
            return;
        }
        $this->visit($node);
    }

    private function arguments(array $args): void
    {
        foreach ($args as $arg) {
            if ($arg instanceof Node\VariadicPlaceholder)
                continue;
            $value = $arg->value;
            if (!$arg->unpack && (self::plain($value) !== null || $value instanceof Expr\ArrayDimFetch))
                $this->target($value, true);
            else
                $this->visit($value);
        }
    }

    public function visitAll(array $nodes): void
    {
        foreach ($nodes as $node)
            $this->visit($node);
    }

    public function visit($node): void
    {
        if ($node === null)
            return;
        if (is_array($node)) {
            $this->visitAll($node);
            return;
        }
        if (!$node instanceof Node)
            return;
        switch (true) {
            case $node instanceof Expr\Variable:
                if (is_string($node->name))
                    $this->read($node->name, $node);
                else
                    $this->visit($node->name);
                return;
            case $node instanceof Expr\Assign:
                $this->visit($node->expr);
                $this->target($node->var, false);
                return;
            case $node instanceof Expr\AssignOp:
                if (($name = self::plain($node->var)) !== null) {
                    $this->read($name, $node->var);
                    if ($node instanceof Expr\AssignOp\Coalesce) {
                        $this->region(function () use ($node, $name) {
                            $this->visit($node->expr);
                            $this->write($name);
                        });
                    } else {
                        $this->visit($node->expr);
                        $this->write($name);
                    }
                    return;
                }
                $this->visit($node->expr);
                $this->target($node->var, true);
                return;
            case $node instanceof Expr\AssignRef:
                if (self::plain($node->expr) !== null || $node->expr instanceof Expr\ArrayDimFetch)
                    $this->target($node->expr, true);
                else
                    $this->visit($node->expr);
                $this->target($node->var, false);
                return;
            case $node instanceof Expr\PreInc || $node instanceof Expr\PostInc || $node instanceof Expr\PreDec ||
                $node instanceof Expr\PostDec:
                $this->target($node->var, true);
                return;
            case $node instanceof Expr\FuncCall:
                if (!$node->name instanceof Node\Name)
                    $this->visit($node->name);
                $this->arguments($node->args);
                return;
            case $node instanceof Expr\MethodCall || $node instanceof Expr\NullsafeMethodCall:
                $this->visit($node->var);
                if (!$node->name instanceof Node\Identifier)
                    $this->visit($node->name);
                $this->arguments($node->args);
                return;
            case $node instanceof Expr\StaticCall:
                if (!$node->class instanceof Node\Name)
                    $this->visit($node->class);
                if (!$node->name instanceof Node\Identifier)
                    $this->visit($node->name);
                $this->arguments($node->args);
                return;
            case $node instanceof Expr\New_:
                if ($node->class instanceof Expr)
                    $this->visit($node->class);
                $this->arguments($node->args);
                return;
            case $node instanceof Expr\Closure:
                foreach ($node->uses as $use) {
                    $name = $use->var->name;
                    $this->read($name, $use->var);
                    if ($use->byRef)
                        $this->write($name);
                }
                return;
            case $node instanceof Expr\ArrowFunction:
                $own = [];
                foreach ($node->params as $param)
                    if (is_string($param->var->name))
                        $own[$param->var->name] = true;
                $this->arrows[] = $own;
                $this->visit($node->expr);
                array_pop($this->arrows);
                return;
            case $node instanceof Expr\Yield_:
                $this->yields = true;
                $this->visit($node->key);
                $this->visit($node->value);
                return;
            case $node instanceof Expr\YieldFrom:
                $this->yields = true;
                $this->visit($node->expr);
                return;
            case $node instanceof Stmt\Return_:
                if ($node->expr !== null && !$this->after)
                    $this->returns = true;
                $this->visit($node->expr);
                return;
            case $node instanceof Stmt\Static_:
                foreach ($node->vars as $var) {
                    $this->locals[$var->var->name] = true;
                    $this->visit($var->default);
                }
                return;
            case $node instanceof Stmt\Global_:
                foreach ($node->vars as $var) {
                    if (($name = self::plain($var)) !== null)
                        $this->locals[$name] = true;
                    else
                        $this->visit($var);
                }
                return;
            case $node instanceof Stmt\Foreach_:
                $this->visit($node->expr);
                $this->region(function () use ($node) {
                    $this->target($node->keyVar, false);
                    $this->target($node->valueVar, false);
                    $this->visitAll($node->stmts);
                });
                return;
            case $node instanceof Stmt\If_:
                $this->visit($node->cond);
                $this->region(fn() => $this->visitAll($node->stmts));
                foreach ($node->elseifs as $elseif)
                    $this->region(function () use ($elseif) {
                        $this->visit($elseif->cond);
                        $this->visitAll($elseif->stmts);
                    });
                if ($node->else !== null)
                    $this->region(fn() => $this->visitAll($node->else->stmts));
                return;
            case $node instanceof Stmt\While_:
                $this->visit($node->cond);
                $this->region(fn() => $this->visitAll($node->stmts));
                return;
            case $node instanceof Stmt\Do_:
                $this->region(function () use ($node) {
                    $this->visitAll($node->stmts);
                    $this->visit($node->cond);
                });
                return;
            case $node instanceof Stmt\For_:
                $this->visitAll($node->init);
                if ($node->cond)
                    $this->visit($node->cond[0]);
                $this->region(function () use ($node) {
                    $this->visitAll(array_slice($node->cond, 1));
                    $this->visitAll($node->stmts);
                    $this->visitAll($node->loop);
                });
                return;
            case $node instanceof Stmt\Switch_:
                $this->visit($node->cond);
                foreach ($node->cases as $case)
                    $this->region(function () use ($case) {
                        $this->visit($case->cond);
                        $this->visitAll($case->stmts);
                    });
                return;
            case $node instanceof Stmt\TryCatch:
                $this->region(fn() => $this->visitAll($node->stmts));
                foreach ($node->catches as $catch)
                    $this->region(function () use ($catch) {
                        if ($catch->var !== null)
                            $this->target($catch->var, false);
                        $this->visitAll($catch->stmts);
                    });
                if ($node->finally !== null)
                    $this->region(fn() => $this->visitAll($node->finally->stmts));
                return;
            case $node instanceof Expr\Ternary:
                $this->visit($node->cond);
                $this->region(fn() => $this->visit($node->if));
                $this->region(fn() => $this->visit($node->else));
                return;
            case $node instanceof Expr\BinaryOp\BooleanAnd || $node instanceof Expr\BinaryOp\BooleanOr ||
                $node instanceof Expr\BinaryOp\LogicalAnd || $node instanceof Expr\BinaryOp\LogicalOr ||
                $node instanceof Expr\BinaryOp\Coalesce:
                $this->visit($node->left);
                $this->region(fn() => $this->visit($node->right));
                return;
            case $node instanceof Expr\Match_:
                $this->visit($node->cond);
                foreach ($node->arms as $arm)
                    $this->region(function () use ($arm) {
                        $this->visitAll($arm->conds ?? []);
                        $this->visit($arm->body);
                    });
                return;
            case $node instanceof Stmt\Unset_:
                foreach ($node->vars as $var) {
                    if ($var instanceof Expr\ArrayDimFetch)
                        $this->target($var, true);
                    else
                        $this->visit($var);
                }
                return;
            case $node instanceof Expr\PropertyFetch || $node instanceof Expr\NullsafePropertyFetch:
                $this->visit($node->var);
                if (!$node->name instanceof Node\Identifier)
                    $this->visit($node->name);
                return;
            case $node instanceof Expr\StaticPropertyFetch || $node instanceof Expr\ClassConstFetch:
                if ($node->class instanceof Expr)
                    $this->visit($node->class);
                return;
            case $node instanceof Stmt\Function_ || $node instanceof Stmt\ClassLike ||
                $node instanceof Stmt\Label || $node instanceof Stmt\Goto_ || $node instanceof Node\Name ||
                $node instanceof Node\Identifier || $node instanceof Node\Attribute ||
                $node instanceof Node\AttributeGroup:
                return;
        }
        foreach ($node->getSubNodeNames() as $sub)
            $this->visit($node->$sub);
    }
}

/** The statement lists of a routine or a construct, in the order PHP-Parser keeps them. */
function lists(Node $node): array
{
    $found = [];
    foreach ($node->getSubNodeNames() as $sub) {
        $value = $node->$sub;
        if (is_array($value) && $value && $value[0] instanceof Stmt)
            $found[] = $value;
    }
    return $found;
}

final class Locator extends PhpParser\NodeVisitorAbstract
{
    public ?array $found = null;

    public function __construct(private int $start, private int $end)
    {
    }

    public function enterNode(Node $node)
    {
        if ($this->found !== null)
            return null;
        foreach (lists($node) as $list) {
            foreach ($list as $i => $stmt) {
                if ($stmt->getStartFilePos() !== $this->start)
                    continue;
                for ($j = $i; $j < count($list); ++$j) {
                    if ($list[$j]->getEndFilePos() + 1 === $this->end) {
                        $this->found = [$node, $list, $i, $j];
                        return null;
                    }
                }
            }
        }
        return null;
    }
}

function isLoop(Node $node): bool
{
    return $node instanceof Stmt\While_ || $node instanceof Stmt\Do_ || $node instanceof Stmt\For_ ||
        $node instanceof Stmt\Foreach_;
}

function isRoutine(?Node $node): bool
{
    return $node === null || $node instanceof Node\FunctionLike;
}

/** Reads every statement after index $i of the list owned by $owner, then goes on out of it. */
function walkAfter(Flow $flow, Node $owner, array $list, int $i): void
{
    for ($k = $i + 1; $k < count($list); ++$k) {
        $stmt = $list[$k];
        $flow->visit($stmt);
        if ($stmt instanceof Stmt\Return_ || $stmt instanceof Stmt\Throw_ ||
            ($stmt instanceof Stmt\Expression && ($stmt->expr instanceof Expr\Throw_ ||
                $stmt->expr instanceof Expr\Exit_)))
            return;
        if ($stmt instanceof Stmt\Break_ || $stmt instanceof Stmt\Continue_) {
            $levels = $stmt->num instanceof Node\Scalar\LNumber ? $stmt->num->value : 1;
            leaveLoops($flow, $owner, $levels, $stmt instanceof Stmt\Continue_);
            return;
        }
    }
    leaveList($flow, $owner);
}

/** The end of a list owned by $owner has been reached. */
function leaveList(Flow $flow, Node $owner): void
{
    if (isRoutine($owner) || $owner instanceof Stmt\Namespace_)
        return;
    if (isLoop($owner)) {
        $flow->visit($owner);
        goOnAfter($flow, $owner);
        return;
    }
    if ($owner instanceof Stmt\Case_) {
        $switch = $owner->getAttribute('parent');
        $seen = false;
        foreach ($switch->cases as $case) {
            if ($seen)
                $flow->visitAll($case->stmts);
            $seen = $seen || $case === $owner;
        }
        goOnAfter($flow, $switch);
        return;
    }
    $statement = $owner;
    if ($owner instanceof Stmt\ElseIf_ || $owner instanceof Stmt\Else_ || $owner instanceof Stmt\Catch_ ||
        $owner instanceof Stmt\Finally_)
        $statement = $owner->getAttribute('parent');
    if ($statement instanceof Stmt\TryCatch && $statement->finally !== null && $owner !== $statement->finally)
        $flow->visitAll($statement->finally->stmts);
    goOnAfter($flow, $statement);
}

/** Goes on with the statements after $statement in the list that holds it. */
function goOnAfter(Flow $flow, Node $statement): void
{
    $owner = $statement->getAttribute('parent');
    if ($owner === null)
        return;
    foreach (lists($owner) as $list) {
        $index = array_search($statement, $list, true);
        if ($index !== false) {
            walkAfter($flow, $owner, $list, $index);
            return;
        }
    }
    leaveList($flow, $owner);
}

function leaveLoops(Flow $flow, Node $from, int $levels, bool $continue): void
{
    for ($at = $from; $at !== null && !isRoutine($at); $at = $at->getAttribute('parent')) {
        if (!isLoop($at) && !$at instanceof Stmt\Switch_)
            continue;
        if (--$levels > 0)
            continue;
        if ($continue && isLoop($at))
            $flow->visit($at);
        goOnAfter($flow, $at);
        return;
    }
}

$lexer = new PhpParser\Lexer\Emulative(['usedAttributes' => ['startFilePos', 'endFilePos']]);
$parser = (new PhpParser\ParserFactory())->create(PhpParser\ParserFactory::ONLY_PHP7, $lexer);
$lines = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES);
$trees = [];
foreach ($lines as $index => $line) {
    [$path, $start, $end] = explode("\t", $line);
    $start = (int)$start;
    $end = (int)$end;
    try {
        if (!isset($trees[$path])) {
            $trees = [];
            $stmts = $parser->parse(file_get_contents($path));
            $traverser = new PhpParser\NodeTraverser();
            $traverser->addVisitor(new PhpParser\NodeVisitor\ParentConnectingVisitor());
            $traverser->traverse($stmts);
            $trees[$path] = $stmts;
        }
        $root = new Stmt\Nop();
        $root->stmts = $trees[$path];
        $locator = new Locator($start, $end);
        $traverser = new PhpParser\NodeTraverser();
        $traverser->addVisitor($locator);
        $traverser->traverse($trees[$path]);
        $found = $locator->found;
        if ($found === null) {
            // Statements of the file itself.
            foreach ($trees[$path] as $i => $stmt)
                if ($stmt->getStartFilePos() === $start)
                    for ($j = $i; $j < count($trees[$path]); ++$j)
                        if ($trees[$path][$j]->getEndFilePos() + 1 === $end)
                            $found = [null, $trees[$path], $i, $j];
        }
        if ($found === null) {
            echo $index, " ! no statements at ", $start, "\n";
            continue;
        }
        [$owner, $list, $first, $last] = $found;
        $flow = new Flow();
        for ($k = $first; $k <= $last; ++$k)
            $flow->visit($list[$k]);
        $inputs = $flow->inputs;
        $outputs = $flow->outputs;
        $after = new Flow();
        $after->after = true;
        $after->movedInputs = $inputs;
        $after->rangeStart = $start;
        $after->rangeEnd = $end;
        if ($owner !== null)
            walkAfter($after, $owner, $list, $last);
        else
            for ($k = $last + 1; $k < count($list); ++$k)
                $after->visit($list[$k]);
        $outputs = array_intersect_key($outputs, $after->inputs);
        if ($flow->returns)
            $outputs = [];
        $in = array_keys($inputs);
        $out = array_keys($outputs);
        sort($in, SORT_STRING);
        sort($out, SORT_STRING);
        echo $index, " in=", implode(',', $in), " out=", implode(',', $out), " r=", (int)$flow->returns, " y=",
            (int)$flow->yields, "\n";
    } catch (Throwable $e) {
        echo $index, " ! ", str_replace("\n", ' ', $e->getMessage()), "\n";
    }
}
