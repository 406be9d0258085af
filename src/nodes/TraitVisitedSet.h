// The traits already walked during one member query: each trait is walked
// once, which also ends traits that use each other.
#pragma once

#include "syntax/QualifiedName.h"

#include <unordered_set>

namespace quorvale::php::nodes {

class TraitVisitedSet final : public std::unordered_set<syntax::QualifiedName> {};

/// The caller's set, or one lent from a shared pool for the lease's life.
class TraitVisitedLease {
public:
    explicit TraitVisitedLease(TraitVisitedSet* given);
    ~TraitVisitedLease();
    TraitVisitedLease(const TraitVisitedLease&) = delete;
    TraitVisitedLease& operator=(const TraitVisitedLease&) = delete;

    TraitVisitedSet& Set() noexcept { return *set_; }

private:
    TraitVisitedSet* set_;
    std::unique_ptr<TraitVisitedSet> lent_;
};

} // namespace quorvale::php::nodes
