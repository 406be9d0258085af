<?php
// Class constants (late static binding included), enum cases, global
// constants of the file, of define() and of the library, and ::class.
namespace Probe\Constants;

const LIMIT = 10;
const NAME = 'probe';
const RATIO = LIMIT / 4;
define('Probe\Constants\DEFINED', [1, 2]);

interface HasKind {
    const KIND = 'interface';
}

class Base implements HasKind {
    const SIZE = 1;
    const LIST = ['a', 'b'];
    const NOTHING = null;
    public const MIXED = LIMIT * 1.5;
    public function sizes(): void {
        T(self::SIZE);
        T(static::SIZE); // known: static:: reads the constant of the method's class, not a subclass's override
        T(static::class);
        T(self::class);
        T(self::KIND);
    }
}

class Child extends Base {
    const SIZE = 'one';
    public function more(): void {
        T(parent::SIZE);
        T(self::SIZE);
        T(self::LIST);
        T(parent::class);
    }
}

enum Suit: string {
    case Hearts = 'H';
    case Spades = 'S';
    const Wild = self::Spades;
    public function label(): string {
        return ucfirst(strtolower($this->name));
    }
}

enum Plain {
    case One;
}

function run(): void {
    T(LIMIT);
    T(NAME);
    T(RATIO);
    T(DEFINED);
    T(\PHP_INT_MAX);
    T(PHP_EOL);
    T(M_PI);
    T(E_ALL);
    T(PHP_VERSION);
    T(DIRECTORY_SEPARATOR);
    T(\PHP_OS_FAMILY);
    T(SORT_STRING);
    T(Base::SIZE);
    T(Child::SIZE);
    T(Base::LIST);
    T(Base::NOTHING);
    T(Base::MIXED);
    T(Child::KIND);
    T(HasKind::KIND);
    T(Base::class);
    T(\DateTime::ATOM);
    T(\DateTimeInterface::class);
    (new Base())->sizes();
    (new Child())->sizes();
    (new Child())->more();
    T(Suit::Hearts);
    T(Suit::Wild);
    T(Suit::Hearts->value);
    T(Suit::Hearts->name);
    T(Plain::One);
    T(Plain::One->name);
    T(Suit::from('S'));
    T(Suit::tryFrom('X'));
    T(Suit::cases());
    T(Suit::Spades->label());
    T(Suit::Spades instanceof \UnitEnum);
}

run();
