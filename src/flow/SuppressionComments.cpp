#include "flow/SuppressionComments.h"

namespace quorvale::php::controlflow::analysis {

void SuppressionComments::AddSuppressedWarnings(const nodes::SemanticSourceUnit&, std::u16string_view,
                                                std::vector<Suppression>&) {}

std::optional<int32_t> SuppressionComments::TryParseErrorCode(std::u16string_view) { return std::nullopt; }

int32_t SuppressionComments::RemoveSuppressed(std::span<errors::CommonError>, std::span<const Suppression>) {
    return 0;
}

} // namespace quorvale::php::controlflow::analysis
