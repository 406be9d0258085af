// Seeded PHP programs for the soundness probes of expression inference: each
// program's functions are run over a fixed pool of arguments, and each probe
// `Q(<id>, get_defined_vars());` prints what the probed locals hold there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

/// The locals a probe reports, in the order it reports them.
extern const std::vector<std::string> ProbedVariables;

/// PHP code (no open tag) for the driver: the probe `Q`, the classes the
/// programs test with (`interface I`, `class A implements I`, `class B
/// extends A`, `class C`) and `qv_arguments()`, the pool of argument pairs.
/// A probe prints one line per defined probed local: the id, the name, the
/// `get_debug_type` (for objects followed by "<" and each parent class and
/// interface) and, after a space, the value of a scalar: "N", "B0", "B1",
/// "I<int>" or "S<hex of the bytes>" ("-" for anything else).
extern const char* ProbePrelude;

/// `count` programs of a few functions `g<n>($p, $q)` each over literals,
/// arithmetic, concatenation, casts, arrays, destructuring, compound
/// assignments, references, loops and branches on `isset`, `empty`,
/// `instanceof`, `===`, `==`, `!`, `&&`, `||`, `?:` and `match`, with a
/// probe after every statement that assigns and at the start of every
/// branch; the global code calls each function with every pair of
/// `qv_arguments()`. Probe ids run on from `firstProbe`, which ends past the
/// last one. The same seed gives the same programs.
std::vector<std::string> GenerateProbePrograms(uint64_t seed, int32_t count, int32_t& firstProbe);

} // namespace quorvale::php::controlflow::analysis::testing
