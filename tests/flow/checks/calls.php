<?php
// Calls, names, members and objects PHP 8.2 rejects when the line runs, and
// their good twins.
namespace Checks\Calls;

function two(int $a, int $b = 0) { return $a + $b; }
function variadic(...$rest) { return count($rest); }
function reads_args() { return func_get_args(); }
abstract class Shape { abstract public function area(): float; }
interface Named { public function name(): string; }
trait Greets { public function hello() { return 'hi'; } }
enum Suit { case Hearts; }
class Box {
    const SIZE = 1;
    private int $secret = 1;
    protected function guarded() { return 1; }
    private static function hidden() { return 2; }
    public function open() { return $this->secret + $this->guarded(); }
    public static function make() { return new static(); }
}
final class Frozen {
    public function __construct(public readonly int $v) {}
    public function bump() { $this->v = 2; }
}
class NotThrowable {}

function missing_argument() { return two(); }
function enough_arguments() { return two(1); }
function extra_arguments() { return reads_args(1, 2, 3) + [variadic(1, 2, 3)]; }
function unknown_function() { return no_such_function_anywhere(); }
function unknown_method() { return (new Box())->noSuchMethod(); }
function known_method() { return (new Box())->open(); }
function unknown_class() { return new NoSuchClassAnywhere(); }
function unknown_static_class() { return NoSuchClassAnywhere::make(); }
function unknown_constant() { return NO_SUCH_CONSTANT_ANYWHERE; }
function unknown_class_constant() { return Box::NO_SUCH; }
function known_class_constant() { return Box::SIZE; }
function private_property() { return (new Box())->secret; }
function protected_method() { return (new Box())->guarded(); }
function private_static() { return Box::hidden(); }
function readonly_outside() { $f = new Frozen(1); $f->v = 3; return $f; }
function readonly_inside() { return (new Frozen(1))->bump(); }
function non_static_call() { return Box::open(); }
function new_abstract() { return new Shape(); }
function new_interface() { return new Named(); }
function new_trait() { return new Greets(); }
function new_enum() { return new Suit(); }
function throw_object() { throw new NotThrowable(); }
function throw_string() { throw 'text'; }
function throw_exception() { throw new \RuntimeException('fine'); }
function this_in_function() { return $this; }
function static_closure_this() { $f = static function () { return $this; }; return $f(); }
function unknown_named() { return two(1, c: 2); }
function named_overwrites() { return two(1, a: 2); }
function named_right() { return two(b: 2, a: 1); }
function closure_default() {
    $merge = static function ($a, $b, $c = []) { return array_merge($a, $b, $c); };
    return $merge([1], [2]);
}
function unresolved_by_reference($parser, $input) { return $parser->parse($input, $errors); }

// run: missing_argument()
// run: enough_arguments()
// run: extra_arguments()
// run: unknown_function()
// run: unknown_method()
// run: known_method()
// run: unknown_class()
// run: unknown_static_class()
// run: unknown_constant()
// run: unknown_class_constant()
// run: known_class_constant()
// run: private_property()
// run: protected_method()
// run: private_static()
// run: readonly_outside()
// run: readonly_inside()
// run: non_static_call()
// run: new_abstract()
// run: new_interface()
// run: new_trait()
// run: new_enum()
// run: throw_object()
// run: throw_string()
// run: throw_exception()
// run: this_in_function()
// run: static_closure_this()
// run: unknown_named()
// run: named_overwrites()
// run: named_right()
// run: closure_default()
