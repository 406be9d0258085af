<?php
// Prints, for each file of a list, the variables of every function-like scope,
// the items of `use` statements, the named arguments with their callees, and
// the classes with their parents, as PHP-Parser reads them.
// usage: php scoped_names.php LIST_FILE
// Output, per file: "@ <index>", then one line per item:
//   V <scope> <byte offset> <name>        a variable written `$name` (offset at "$")
//   N <byte offset> <name> <kind> <callee> <fallback>
//                                         a named argument; kind F function
//                                         call, S static call (callee
//                                         "Class::method"), W new (callee the
//                                         class); fallback "-" or the global
//                                         name of an unqualified function
//   U <kind> <byte offset> <name> <alias offset> <alias>
//                                         a use item: kind C class, F function,
//                                         K constant; "-" for no written alias
//   X <class> <parent> <has constructor>  a named class, "-" for no parent
//   M <kind> <byte offset> <name> <receiver> <enclosing>
//                                         a member reached through `$this`,
//                                         `self`, `static`, `parent` or a class
//                                         name: kind m method, p property, c
//                                         constant or enum case; the offset at
//                                         the name; receiver the class it is
//                                         reached through, enclosing the class
//                                         written around it ("-" outside one)
// A scope is "<file index>:<n>", n 0 for the file's global code and then one
// per function, method or closure in the order met. Arrow functions share
// their outer scope except for their parameters; a closure sees its outer
// scope only through its `use` list; `global $x` makes a routine's `$x` the
// global one (scope "<file index>:g" for every file), as superglobals are.
// `$this` and variables with computed names are not listed. A file PHP-Parser
// cannot read prints "! <index> <message>".
require_once '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\NodeTraverser;
use PhpParser\NodeVisitor\NameResolver;
use PhpParser\NodeVisitorAbstract;

final class ScopeCollector extends NodeVisitorAbstract
{
    private const SUPERGLOBALS = ['GLOBALS', '_SERVER', '_GET', '_POST', '_FILES', '_COOKIE', '_SESSION',
        '_REQUEST', '_ENV'];

    public array $lines = [];
    private int $next = 0;
    /** Each frame: [scope id, name => owner scope id, is arrow, arrow parameter names]. */
    private array $frames = [];
    private array $classes = [];

    public function __construct(private string $file)
    {
        $this->frames[] = ['id' => "$file:g", 'names' => [], 'arrow' => false];
    }

    private function ownerOf(string $name): string
    {
        if (in_array($name, self::SUPERGLOBALS, true)) {
            return "{$this->file}:g";
        }
        for ($i = count($this->frames) - 1; $i >= 0; --$i) {
            $frame = $this->frames[$i];
            if (isset($frame['names'][$name])) {
                return $frame['names'][$name];
            }
            if (!$frame['arrow']) {
                return $frame['id'];
            }
        }
        return "{$this->file}:g";
    }

    private function className(?Node $name): ?string
    {
        if (!$name instanceof Node\Name) {
            return null;
        }
        $lower = $name->toLowerString();
        $class = end($this->classes) ?: null;
        if ($lower === 'self' || $lower === 'static') {
            return $class[0] ?? null;
        }
        if ($lower === 'parent') {
            return $class[1] ?? null;
        }
        $resolved = $name->getAttribute('resolvedName');
        return $resolved !== null ? $resolved->toString() : $name->toString();
    }

    private function enterRoutine(Node\FunctionLike $node): void
    {
        $arrow = $node instanceof Node\Expr\ArrowFunction;
        $id = $arrow ? end($this->frames)['id'] : $this->file . ':' . (++$this->next);
        $names = [];
        if ($node instanceof Node\Expr\Closure) {
            foreach ($node->uses as $use) {
                if (is_string($use->var->name)) {
                    $names[$use->var->name] = $this->ownerOf($use->var->name);
                }
            }
        }
        if ($arrow) {
            $own = $this->file . ':a' . (++$this->next);
            foreach ($node->getParams() as $param) {
                if ($param->var instanceof Node\Expr\Variable && is_string($param->var->name)) {
                    $names[$param->var->name] = $own;
                }
            }
        }
        $this->frames[] = ['id' => $id, 'names' => $names, 'arrow' => $arrow];
    }

    public function enterNode(Node $node)
    {
        if ($node instanceof Node\Stmt\Class_ && $node->name !== null) {
            $name = $node->namespacedName->toString();
            $parent = $node->extends !== null ? $this->className($node->extends) : null;
            $this->classes[] = [$name, $parent];
            $this->lines[] = "X $name " . ($parent ?? '-') . ' ' . ($node->getMethod('__construct') ? 1 : 0);
        } elseif ($node instanceof Node\Stmt\ClassLike) {
            $this->classes[] = [$node->namespacedName?->toString(), null];
        } elseif ($node instanceof Node\Expr\New_ && $node->class instanceof Node\Stmt\Class_) {
            $this->classes[] = [null, null];
        }
        if ($node instanceof Node\Expr\Closure) {
            // The use list is read in the outer scope.
            foreach ($node->uses as $use) {
                if (is_string($use->var->name) && $use->var->name !== 'this') {
                    $this->lines[] = 'V ' . $this->ownerOf($use->var->name) . ' ' . $use->var->getStartFilePos() .
                        ' ' . $use->var->name;
                }
            }
        }
        if ($node instanceof Node\FunctionLike) {
            $this->enterRoutine($node);
        } elseif ($node instanceof Node\Stmt\Global_) {
            foreach ($node->vars as $var) {
                if ($var instanceof Node\Expr\Variable && is_string($var->name)) {
                    $this->frames[count($this->frames) - 1]['names'][$var->name] = "{$this->file}:g";
                }
            }
        } elseif ($node instanceof Node\Expr\Variable && is_string($node->name) && $node->name !== 'this') {
            if (!$node->getAttribute('closureUse')) {
                $this->lines[] = 'V ' . $this->ownerOf($node->name) . ' ' . $node->getStartFilePos() . ' ' . $node->name;
            }
        } elseif ($node instanceof Node\Stmt\Use_ || $node instanceof Node\Stmt\GroupUse) {
            $prefix = $node instanceof Node\Stmt\GroupUse ? $node->prefix->toString() . '\\' : '';
            foreach ($node->uses as $use) {
                $type = $use->type !== Node\Stmt\Use_::TYPE_UNKNOWN ? $use->type : $node->type;
                $kind = [Node\Stmt\Use_::TYPE_NORMAL => 'C', Node\Stmt\Use_::TYPE_FUNCTION => 'F',
                    Node\Stmt\Use_::TYPE_CONSTANT => 'K'][$type] ?? '?';
                $alias = $use->alias !== null ? $use->alias->getStartFilePos() . ' ' . $use->alias->toString() : '- -';
                $this->lines[] = "U $kind " . $use->name->getStartFilePos() . ' ' . $prefix . $use->name->toString() .
                    " $alias";
            }
        }
        $this->member($node);
        if ($node instanceof Node\Expr\FuncCall || $node instanceof Node\Expr\StaticCall ||
            $node instanceof Node\Expr\New_) {
            $callee = null;
            $fallback = '-';
            if ($node instanceof Node\Expr\FuncCall && $node->name instanceof Node\Name) {
                $kind = 'F';
                $resolved = $node->name->getAttribute('resolvedName');
                if ($resolved !== null) {
                    $callee = $resolved->toString();
                } else {
                    $callee = ($node->name->getAttribute('namespacedName') ?? $node->name)->toString();
                    $fallback = $node->name->toString();
                }
            } elseif ($node instanceof Node\Expr\StaticCall && $node->name instanceof Node\Identifier) {
                $kind = 'S';
                $class = $this->className($node->class);
                $callee = $class !== null ? $class . '::' . $node->name->toString() : null;
            } elseif ($node instanceof Node\Expr\New_) {
                $kind = 'W';
                $callee = $this->className($node->class);
            }
            if ($callee !== null && !$node->isFirstClassCallable()) {
                foreach ($node->args as $arg) {
                    if ($arg instanceof Node\Arg && $arg->name !== null) {
                        $this->lines[] = 'N ' . $arg->name->getStartFilePos() . ' ' . $arg->name->toString() .
                            " $kind $callee $fallback";
                    }
                }
            }
        }
        return null;
    }

    private function member(Node $node): void
    {
        $enclosing = end($this->classes)[0] ?? null;
        $kind = null;
        $receiver = null;
        if (($node instanceof Node\Expr\MethodCall || $node instanceof Node\Expr\NullsafeMethodCall ||
                $node instanceof Node\Expr\PropertyFetch || $node instanceof Node\Expr\NullsafePropertyFetch) &&
            $node->var instanceof Node\Expr\Variable && $node->var->name === 'this' &&
            $node->name instanceof Node\Identifier) {
            $kind = $node instanceof Node\Expr\MethodCall || $node instanceof Node\Expr\NullsafeMethodCall ? 'm' : 'p';
            $receiver = $enclosing;
        } elseif (($node instanceof Node\Expr\StaticCall || $node instanceof Node\Expr\StaticPropertyFetch ||
                $node instanceof Node\Expr\ClassConstFetch) && $node->class instanceof Node\Name &&
            $node->name instanceof Node\Identifier && $node->name->toLowerString() !== 'class') {
            $kind = $node instanceof Node\Expr\StaticCall ? 'm' : ($node instanceof Node\Expr\ClassConstFetch ? 'c' : 'p');
            $receiver = $this->className($node->class);
        }
        if ($kind !== null && $receiver !== null) {
            $this->lines[] = "M $kind " . $node->name->getStartFilePos() . ' ' . $node->name->toString() .
                " $receiver " . ($enclosing ?? '-');
        }
    }

    public function leaveNode(Node $node)
    {
        if ($node instanceof Node\FunctionLike) {
            array_pop($this->frames);
        }
        if ($node instanceof Node\Stmt\ClassLike ||
            ($node instanceof Node\Expr\New_ && $node->class instanceof Node\Stmt\Class_)) {
            array_pop($this->classes);
        }
        return null;
    }
}

/** Marks the variables of closure use lists, which the collector lists itself. */
final class UseMarker extends NodeVisitorAbstract
{
    public function enterNode(Node $node)
    {
        if ($node instanceof Node\Expr\ClosureUse) {
            $node->var->setAttribute('closureUse', true);
        }
        return null;
    }
}

$list = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) ?: [];
$lexer = new PhpParser\Lexer\Emulative(['usedAttributes' => ['startFilePos', 'endFilePos']]);
$parser = (new PhpParser\ParserFactory())->create(PhpParser\ParserFactory::ONLY_PHP7, $lexer);
foreach ($list as $i => $file) {
    try {
        $code = file_get_contents($file);
        $statements = $parser->parse($code === false ? '' : $code);
        $traverser = new NodeTraverser();
        $traverser->addVisitor(new NameResolver(null, ['replaceNodes' => false]));
        $traverser->addVisitor(new UseMarker());
        $collector = new ScopeCollector((string) $i);
        $traverser->addVisitor($collector);
        $traverser->traverse($statements ?? []);
        echo "@ $i\n";
        if ($collector->lines) {
            echo implode("\n", $collector->lines), "\n";
        }
    } catch (Throwable $e) {
        echo "! $i ", strtr($e->getMessage(), "\r\n", '  '), "\n";
    }
}
