<?php
// Calls of functions and methods: declared and documented return types,
// inferred ones, by-reference parameters, static and late static binding,
// __call and __callStatic, templates, and library functions.
namespace Probe\Calls;

function typed(int $a): string {
    return str_repeat('x', $a);
}

/** @return int[] */
function documented() {
    return [1, 2, 3];
}

function inferred($p) {
    if ($p) {
        return 1;
    }
    return 'none';
}

function nullable(?int $p): ?int {
    return $p;
}

function out(&$target, int $n): void {
    $target = array_fill(0, $n, 'v');
}

function counts(string ...$parts): int {
    return count($parts);
}

/**
 * @template T
 * @param T $value
 * @return T
 */
function identity($value) {
    return $value;
}

function never_here(): never {
    throw new \RuntimeException('no');
}

class Builder {
    protected array $parts = [];
    public static function create(): static {
        return new static();
    }
    public function add(string $part): static {
        $this->parts[] = $part;
        return $this;
    }
    public function self(): self {
        return $this;
    }
    public function build(): string {
        return implode(',', $this->parts);
    }
    public function size() {
        return count($this->parts);
    }
    public static function make(int $n): array {
        return range(1, $n);
    }
}

class Special extends Builder {
    public function extra(): float {
        return 1.5;
    }
}

/**
 * @method int magicCount()
 * @method static string magicName()
 */
class Magic {
    public function __call(string $name, array $arguments) {
        return strlen($name);
    }
    public static function __callStatic(string $name, array $arguments) {
        return $name;
    }
}

class Invokable {
    public function __invoke(int $x): array {
        return [$x];
    }
}

function run(): void {
    T(typed(3));
    T(documented());
    T(inferred(true));
    T(inferred(false));
    T(nullable(null));
    T(nullable(4));
    out($filled, 2);
    T($filled);
    T(counts('a', 'b'));
    T(identity(new Builder()));
    T(identity(2.5));
    T(Builder::create());
    T(Special::create());
    T(Special::create()->add('a'));
    T((new Special())->add('x')->self());
    T((new Special())->add('x')->build());
    T((new Special())->size());
    T((new Special())->extra());
    T(Builder::make(2));
    $b = rand(0, 1) ? new Builder() : null;
    T($b?->build());
    $m = new Magic();
    T($m->magicCount());
    T(Magic::magicName());
    T($m->other());
    $i = new Invokable();
    T($i(3));
    T(strlen('abc'));
    T(strpos('abc', 'z'));
    T(strpos('abc', 'c'));
    T(substr('abc', 1));
    T(explode(',', 'a,b'));
    T(implode(',', [1, 2]));
    T(array_keys(['a' => 1]));
    T(json_decode('{"a":1}'));
    T(json_decode('[1]', true));
    T(json_encode([1]));
    T(intdiv(7, 2));
    T(abs(-3));
    T(abs(-3.5));
    T(max(1, 2));
    T(round(2.5));
    T(str_replace('a', 'b', 'aa'));
    T(str_replace('a', 'b', ['aa']));
    T(preg_match('/a/', 'a'));
    T(preg_replace('/a/', 'b', 'a'));
    T(sprintf('%d', 3));
    T(array_map(fn($x) => $x * 2, [1, 2]));
    T(array_filter([1, 0, 2]));
    T(iterator_to_array(new \ArrayIterator([1])));
    T(call_user_func('Probe\Calls\typed', 2));
    T(date('Y'));
    T(time());
    T(microtime(true));
    T(microtime());
    T(file_exists(__FILE__));
    T(fopen('php://memory', 'r'));
    T(new \DateTime('2020-01-01'));
    T((new \DateTime('2020-01-01'))->format('Y'));
    T((new \DateTimeImmutable('2020-01-01'))->modify('+1 day'));
    T((new \ArrayObject([1, 2]))->count());
    T(\DateTime::createFromFormat('Y-m-d', '2020-01-01'));
    try {
        never_here();
    } catch (\RuntimeException $e) {
        T($e);
        T($e->getMessage());
        T($e->getCode());
        T($e->getPrevious());
    }
}

run();
