<?php
declare(strict_types=1);
// Returns of declared types in a strict file. A routine whose end is at
// fault is written on one line: PHP reports its closing brace.
namespace Checks\Returns;

function some_path(bool $b): int { if ($b) { return 1; } }
function all_paths(bool $b): int { if ($b) { return 1; } return 0; }
function throws_at_end(bool $b): int { if ($b) { return 1; } throw new \RuntimeException('no'); }
function never_ends(): never { }
function never_throws(): never { throw new \LogicException('never'); }
function never_exits(bool $b): never { if ($b) { throw new \LogicException('x'); } exit_helper(); }
function exit_helper(): never { throw new \LogicException('helper'); }
function nullable_end(bool $b): ?string { if ($b) { return 's'; } }
function void_end(bool $b): void { if ($b) { return; } }
function wrong_type(): int {
    return 'text';
}
function wrong_nullable(bool $b): string {
    return $b ? 'a' : null;
}
function right_union(int $k): int|string {
    return $k > 0 ? $k : 'none';
}
function loop_forever(): int { while (true) { } }
function switch_all(int $k): string { switch ($k) { case 1: return 'a'; default: return 'b'; } }
function match_all(int $k): string { return match ($k) { 1 => 'a', default => 'b' }; }
function takes_int(int $i): int { return $i; }
function passes_string(): int {
    return takes_int('5');
}
function passes_float(): int {
    return takes_int(1.5);
}
function passes_int(): int {
    return takes_int(5);
}
function ends_in_never(bool $b): int { if ($b) { return 1; } exit_helper(); }
/** @return never */
function doc_never(bool $b) { if ($b) { throw new \LogicException('doc'); } exit_helper(); }
class Boxed {
    public function get(bool $b): int { if ($b) { return 1; } }
    public function __construct(public int $v = 0) {}
}

// run: some_path(true)
// run: some_path(false)
// run: all_paths(false)
// run: throws_at_end(false)
// run: never_ends()
// run: never_throws()
// run: never_exits(true)
// run: never_exits(false)
// run: nullable_end(false)
// run: void_end(false)
// run: wrong_type()
// run: wrong_nullable(false)
// run: right_union(0)
// run: switch_all(1)
// run: match_all(2)
// run: passes_string()
// run: passes_float()
// run: passes_int()
// run: (new Boxed())->get(false)
// run: ends_in_never(true)
// run: ends_in_never(false)
// run: doc_never(true)
// run: doc_never(false)
