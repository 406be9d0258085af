<?php
// new of named, reserved and variable classes, anonymous classes, clones,
// closures and first-class callables, invokable objects and generators.
namespace Probe\Objects;

interface Shape {
    public function area(): float;
}

class Square implements Shape {
    public function __construct(private float $side = 1.0) {
    }
    public function area(): float {
        return $this->side ** 2;
    }
    public static function unit(): static {
        return new static(1.0);
    }
    public function copy(): self {
        return new self($this->side);
    }
    public function twin() {
        return new static();
    }
}

class Tile extends Square {
}

class Factory {
    /** @param class-string<Shape> $class */
    public function make(string $class): Shape {
        return new $class();
    }
}

function numbers(): \Generator {
    $sent = yield 1;
    yield 2;
    return 'done';
}

/** @return iterable<int, string> */
function words(): iterable {
    yield 'a';
    yield 'b';
}

function run(): void {
    T(new Square());
    T(new Tile(2.0));
    T(Tile::unit());
    T((new Tile())->copy());
    T((new Tile())->twin());
    $name = Square::class;
    T(new $name());
    $other = rand(0, 1) ? Square::class : Tile::class;
    T(new $other());
    T((new Factory())->make(Tile::class));
    T(new class extends Square {
    });
    T(new class {
        public int $x = 1;
    });
    T(clone new Tile());
    T(new \ArrayObject([]));
    T(new \SplObjectStorage());
    T(new \Exception('e'));

    $add = function (int $a, int $b): int {
        return $a + $b;
    };
    T($add);
    T($add(1, 2));
    $twice = fn($x) => $x * 2;
    T($twice(2));
    T($twice(2.5));
    T((fn(): string => 'arrow')());
    T((function () {
        return [1];
    })());
    $len = strlen(...);
    T($len);
    T($len('abcd'));
    $area = (new Tile())->area(...);
    T($area());
    $make = Tile::unit(...);
    T($make());
    T(\Closure::fromCallable('strtoupper'));
    T(\Closure::fromCallable('strtoupper')('a'));
    $shape = rand(0, 1) ? new Square() : new Tile();
    T($shape);
    T($shape->area());
    T(numbers());
    $g = numbers();
    T($g->current());
    T($g->send('x'));
    T(words());
    foreach (words() as $k => $w) {
        T($k);
        T($w);
    }
    $g2 = numbers();
    foreach ($g2 as $v) {
        T($v);
    }
    T($g2->getReturn());
    $bound = \Closure::bind(function () {
        return $this->side;
    }, new Square(3.0), Square::class);
    T($bound());
}

run();
