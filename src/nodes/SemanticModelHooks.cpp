/*
 * Keeps one process-wide factory pointer in an atomic slot; the release store in Install pairs
 * with the acquire load in Factory, so a reader that sees the pointer also sees the factory's
 * construction.
 */
#include "nodes/SemanticModelHooks.h"

#include <atomic>

namespace quorvale::php::nodes {

namespace {

std::atomic<const ISemanticModelFactory*>& Slot() noexcept {
    static std::atomic<const ISemanticModelFactory*> slot{nullptr};
    return slot;
}

} // namespace

const ISemanticModelFactory* SemanticModelHooks::Factory() noexcept {
    return Slot().load(std::memory_order_acquire);
}

void SemanticModelHooks::Install(const ISemanticModelFactory* factory) noexcept {
    Slot().store(factory, std::memory_order_release);
}

} // namespace quorvale::php::nodes
