// How a routine ends, as analysis found it, kept on the routine's declaration.
#pragma once

#include "syntax/PropertyObject.h"
#include "syntax/ast/LangElement.h"
#include "types/nodes/NoReturnFlags.h"

#include <atomic>
#include <cstdint>

namespace quorvale::php::controlflow::analysis::helpers {

/// At most one per declaration; bits are only ever added. Readers on other
/// threads see a bit either not yet or for good.
class NoReturnsFlagsProperty final : public syntax::PropertyObject {
public:
    nodes::NoReturnFlags Flags() const noexcept {
        return static_cast<nodes::NoReturnFlags>(flags_.load(std::memory_order_acquire));
    }
    void AddFlags(nodes::NoReturnFlags flags) noexcept {
        flags_.fetch_or(static_cast<uint8_t>(flags), std::memory_order_acq_rel);
    }

    /// The element's flags object, made and stored when missing; a null
    /// element fails with an argument-null error naming "element".
    static NoReturnsFlagsProperty& GetOrAdd(syntax::ast::LangElement* element);
    /// False for a null element or one without flags.
    static bool TryGet(const syntax::ast::LangElement* element, const NoReturnsFlagsProperty*& flags);

private:
    std::atomic<uint8_t> flags_{0};
};

} // namespace quorvale::php::controlflow::analysis::helpers
