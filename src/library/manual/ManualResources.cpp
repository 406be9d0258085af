#include "library/manual/ManualResources.h"

// Defined by the generated assembler source that embeds the books.
extern "C" {
extern const quorvale::php::manual::ManualResource qv_manual_resources[];
extern const std::size_t qv_manual_resource_count;
}

namespace quorvale::php::manual {

std::span<const ManualResource> ManualResources() {
    return {qv_manual_resources, qv_manual_resource_count};
}

} // namespace quorvale::php::manual
