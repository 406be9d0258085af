// The outcome of matching a name against an element: no, yes, or cannot tell.
#pragma once

#include <cstdint>

namespace quorvale::php::refactoring {

/// `Possible` is what a match gives when a type could not be determined:
/// reference searches keep it, and only `Definite` counts as certain.
enum class MatchKind : int32_t { None = 0, Definite = 1, Possible = 2 };

} // namespace quorvale::php::refactoring
