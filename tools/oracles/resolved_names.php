<?php
// Prints the names that PHP-Parser's NameResolver resolves in each file of a
// list, for comparison with the parser's own resolution.
// usage: php resolved_names.php LIST_FILE [--new]
// Output, per file: "@ <index>", then one line per name:
//   <kind> <byte offset> <name> <fallback>
// kind: C a class reference, F a function call, K a constant use, D a
// declared class, interface, trait, enum or function; with --new also N, the
// class a `new` expression names, at the offset of the expression (its
// keyword), after the expression's C line: `self` is the enclosing named
// class, interface or enum (not a trait's, whose self is its user) and
// `parent` its resolved base class; `static` names none. The name has no leading
// backslash; the fallback is the global name an unqualified function or
// constant inside a namespace falls back to, "-" when there is none. A file
// PHP-Parser cannot read prints "! <index> <message>" instead of its names.
require_once '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\NodeTraverser;
use PhpParser\NodeVisitor\NameResolver;
use PhpParser\NodeVisitorAbstract;

final class NameCollector extends NodeVisitorAbstract
{
    public array $lines = [];

    /** @var Node\Stmt\ClassLike[] */
    private array $classes = [];

    public function __construct(private bool $markNew = false)
    {
    }

    public function leaveNode(Node $node)
    {
        if ($node instanceof Node\Stmt\ClassLike) {
            array_pop($this->classes);
        }
        return null;
    }

    // The class `self` or `parent` stands for inside the innermost class, or null.
    private function reserved(Node\Name $name): ?string
    {
        $class = end($this->classes);
        if ($class === false || $class->name === null || $class instanceof Node\Stmt\Trait_) {
            return null;
        }
        if ($name->toLowerString() === 'self') {
            return $class->namespacedName->toString();
        }
        if ($name->toLowerString() === 'parent' && $class instanceof Node\Stmt\Class_ && $class->extends !== null) {
            return $class->extends->getAttribute('resolvedName')?->toString();
        }
        return null;
    }

    private function name(string $kind, Node\Name $name): void
    {
        if ($kind === 'C' && $name->isSpecialClassName()) {
            return;
        }
        $resolved = $name->getAttribute('resolvedName');
        if ($resolved !== null) {
            $this->lines[] = "$kind " . $name->getStartFilePos() . ' ' . $resolved->toString() . " -";
            return;
        }
        $namespaced = $name->getAttribute('namespacedName');
        if ($namespaced !== null) {
            $this->lines[] = "$kind " . $name->getStartFilePos() . ' ' . $namespaced->toString() . ' ' .
                $name->toString();
        }
    }

    private function type($type): void
    {
        if ($type instanceof Node\Name) {
            $this->name('C', $type);
        } elseif ($type instanceof Node\NullableType) {
            $this->type($type->type);
        } elseif ($type instanceof Node\UnionType || $type instanceof Node\IntersectionType) {
            foreach ($type->types as $t) {
                $this->type($t);
            }
        }
    }

    private function attributes(Node $node): void
    {
        foreach ($node->attrGroups ?? [] as $group) {
            foreach ($group->attrs as $attr) {
                $this->name('C', $attr->name);
            }
        }
    }

    private function declared(Node $node): void
    {
        if ($node->name !== null && isset($node->namespacedName)) {
            $this->lines[] = 'D ' . $node->name->getStartFilePos() . ' ' . $node->namespacedName->toString() . ' -';
        }
    }

    public function enterNode(Node $node)
    {
        if ($node instanceof Node\Stmt\ClassLike) {
            $this->classes[] = $node;
            $this->declared($node);
            $this->attributes($node);
            foreach (['extends', 'implements'] as $field) {
                $value = $node->$field ?? null;
                foreach (is_array($value) ? $value : ($value === null ? [] : [$value]) as $n) {
                    $this->name('C', $n);
                }
            }
        } elseif ($node instanceof Node\Stmt\Function_) {
            $this->declared($node);
        }
        if ($node instanceof Node\FunctionLike) {
            foreach ($node->getParams() as $param) {
                $this->type($param->type);
                $this->attributes($param);
            }
            $this->type($node->getReturnType());
            if (!$node instanceof Node\Stmt\ClassLike) {
                $this->attributes($node);
            }
        } elseif ($node instanceof Node\Stmt\Property) {
            $this->type($node->type);
            $this->attributes($node);
        } elseif ($node instanceof Node\Stmt\ClassConst || $node instanceof Node\Stmt\EnumCase) {
            $this->attributes($node);
        } elseif ($node instanceof Node\Expr\StaticCall || $node instanceof Node\Expr\StaticPropertyFetch ||
                  $node instanceof Node\Expr\ClassConstFetch || $node instanceof Node\Expr\New_ ||
                  $node instanceof Node\Expr\Instanceof_) {
            if ($node->class instanceof Node\Name) {
                $this->name('C', $node->class);
                if ($this->markNew && $node instanceof Node\Expr\New_) {
                    $created = $node->class->isSpecialClassName() ? $this->reserved($node->class)
                        : $node->class->getAttribute('resolvedName')?->toString();
                    if ($created !== null) {
                        $this->lines[] = 'N ' . $node->getStartFilePos() . ' ' . $created . ' -';
                    }
                }
            }
        } elseif ($node instanceof Node\Stmt\Catch_) {
            foreach ($node->types as $t) {
                $this->name('C', $t);
            }
        } elseif ($node instanceof Node\Expr\FuncCall) {
            if ($node->name instanceof Node\Name) {
                $this->name('F', $node->name);
            }
        } elseif ($node instanceof Node\Expr\ConstFetch) {
            // true, false and null are literals, not constants.
            if (!in_array($node->name->toLowerString(), ['true', 'false', 'null'], true)) {
                $this->name('K', $node->name);
            }
        } elseif ($node instanceof Node\Stmt\TraitUse) {
            foreach ($node->traits as $t) {
                $this->name('C', $t);
            }
            foreach ($node->adaptations as $adaptation) {
                if ($adaptation->trait !== null) {
                    $this->name('C', $adaptation->trait);
                }
                foreach ($adaptation->insteadof ?? [] as $t) {
                    $this->name('C', $t);
                }
            }
        }
        return null;
    }
}

$list = file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) ?: [];
$markNew = in_array('--new', array_slice($argv, 2), true);
$lexer = new PhpParser\Lexer\Emulative(['usedAttributes' => ['startFilePos', 'endFilePos']]);
$parser = (new PhpParser\ParserFactory())->create(PhpParser\ParserFactory::ONLY_PHP7, $lexer);
foreach ($list as $i => $file) {
    try {
        $code = file_get_contents($file);
        $statements = $parser->parse($code === false ? '' : $code);
        $traverser = new NodeTraverser();
        $traverser->addVisitor(new NameResolver(null, ['replaceNodes' => false]));
        $collector = new NameCollector($markNew);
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
