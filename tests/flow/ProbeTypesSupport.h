// Runtime types PHP printed at the soundness probes, and whether a mask
// admits them: shared by the probes of expression inference and those of the
// declaration-aware analysis.
#pragma once

#include "types/TypeRefContext.h"
#include "types/TypeRefMask.h"

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

/// What PHP printed for one probed value (a local, or an expression) at one probe.
struct Observed {
    std::string Type;                  // get_debug_type
    std::vector<std::string> Ancestry; // an object's class, parents and interfaces, lower-cased
    std::string Value;                 // "N", "B0", "B1", "I<int>", "S<hex>" or "-"
    auto operator<=>(const Observed&) const = default;
};

/// probe id -> local (or probed name) -> what PHP saw there on any run.
using Observations = std::map<int32_t, std::map<std::string, std::set<Observed>>>;

/// ASCII lower case.
std::string Lower(std::string text);
/// Reads the probe lines "<id> <name> <type> <value>" PHP printed.
void ReadObservations(const std::vector<std::string>& lines, Observations& into);
bool IsObject(const Observed& seen);
/// Whether the mask covers what PHP saw: one of its types does, or it is mixed.
bool MaskAdmits(const typeref::TypeRefContext& context, nodes::typeref::TypeRefMask mask, const Observed& seen);

} // namespace quorvale::php::controlflow::analysis::testing
