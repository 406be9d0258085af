// What a type query knows about the analysis under way.
#pragma once

namespace quorvale::php::nodes::tables {
class ITableFunction;
}

namespace quorvale::php::nodes::typeref {

/// The routines being analysed at the moment, as the analysis keeps them.
class IPendingRoutines {
public:
    virtual ~IPendingRoutines() = default;
    virtual bool Contains(const tables::ITableFunction& routine) const = 0;
};

/// Handed to return-type queries so that a routine met again during its own
/// analysis answers mixed instead of recursing. A copy refers to the same
/// pending set, which the analysis owns and keeps alive while it runs.
struct AnalysisContext {
    const IPendingRoutines* Pending = nullptr;

    /// True when `routine` is among the routines being analysed.
    bool IsPending(const tables::ITableFunction& routine) const { return Pending && Pending->Contains(routine); }
};

} // namespace quorvale::php::nodes::typeref
