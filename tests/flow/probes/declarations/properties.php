<?php
// Instance and static properties: declared, documented, inherited, promoted,
// magic, dynamic, of traits and of stdClass.
namespace Probe\Properties;

trait Counted {
    public int $uses = 0;
    protected static array $registry = [];
    public function register(): void {
        self::$registry[] = $this->uses;
        T(self::$registry);
        T(static::$registry);
    }
}

class Base {
    use Counted;
    public int $count = 1;
    /** @var string */
    public $label = 'base';
    /** @var Base|null */
    public $parent = null;
    public ?float $ratio = null;
    public int|string $key = 'k';
    public static int $made = 0;
    protected static ?Base $last = null;
    public array $items = [1, 2];
    public readonly string $frozen;

    public function __construct(public string $name = 'n', protected ?int $limit = null, private array $tags = []) {
        $this->frozen = 'f';
        $this->cache = [];
        static::$made++;
        self::$last = $this;
    }

    public function read(): void {
        T($this->count);
        T($this->label);
        T($this->parent);
        T($this->ratio);
        T($this->key);
        T($this->items);
        T($this->frozen);
        T($this->name);
        T($this->limit);
        T($this->tags);
        T($this->cache);
        T(self::$made);
        T(static::$made);
        T(self::$last);
        T($this->uses);
    }
}

class Child extends Base {
    /** @var int */
    public $depth = 3;
    public function read(): void {
        parent::read();
        T($this->depth);
        T($this->count);
        T(parent::$made);
        T($this->parent?->count);
    }
}

class Magic {
    private array $data = ['a' => 1];
    private string $secret = 's';
    public function __get(string $name): int {
        return 42;
    }
    public function __set(string $name, $value): void {
    }
}

/**
 * @property string $title
 * @property-read int $size
 */
class Documented {
    public function __get(string $name) {
        return $name === 'title' ? 'The title' : 7;
    }
}

class Open extends \stdClass {
    public int $declared = 5;
}

class Writer {
    public function fill(): void {
        $this->dynamic = 'written';
        $this->other = [1];
    }
    public function use(): void {
        T($this->dynamic);
        T($this->other);
    }
}

function run(): void {
    $b = new Base('x', 5, ['t']);
    $b->parent = new Base();
    $b->read();
    $b->register();
    T($b->count);
    T($b->parent);
    T($b->parent->label);
    T(Base::$made);
    T($b->name);
    $c = new Child();
    $c->parent = $b;
    $c->read();
    T($c->depth);
    T(Child::$made);
    $m = new Magic();
    T($m->anything);
    T($m->secret); // known: a private property read from outside keeps its declared type though __get serves it
    $d = new Documented();
    T($d->title);
    T($d->size);
    $o = new Open();
    $o->extra = 'x';
    T($o->extra);
    T($o->declared);
    $s = new \stdClass();
    $s->v = 1.5;
    T($s->v);
    $w = new Writer();
    $w->fill();
    $w->use();
    $x = rand(0, 1) ? $b : $c;
    T($x->count);
    T($x->label);
}

run();
