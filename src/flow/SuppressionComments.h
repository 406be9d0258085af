// The comments that switch diagnostics off: "phpcs:" directives,
// "@phpstan-ignore" lines and the suppress tags of doc blocks.
#pragma once

#include "text/Span.h"
#include "types/errors/CommonError.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes {
class SemanticSourceUnit;
}

namespace quorvale::php::controlflow::analysis {

/// One switched-off code over a span of the file.
struct Suppression {
    /// -1: every code.
    int32_t Code = -1;
    /// A length of -1: the whole file.
    syntax::Span Span;

    bool IsWholeFile() const noexcept { return Span.Length() == -1; }
};

class SuppressionComments {
public:
    SuppressionComments() = delete;

    /// Appends what the unit's comments and doc blocks switch off; `text` is
    /// the text the unit was parsed from, which may be gone (empty): the
    /// unit's line table places the lines.
    static void AddSuppressedWarnings(const nodes::SemanticSourceUnit& unit, std::u16string_view text,
                                      std::vector<Suppression>& into);
    /// A code as written in a directive or tag ("PHP0416", "416",
    /// "PHPMD.UnusedLocalVariable"); none when the text names no code.
    static std::optional<int32_t> TryParseErrorCode(std::u16string_view text);
    /// Lowers every suppressed diagnostic to severity 4 (kept in the list)
    /// and answers how many there were.
    static int32_t RemoveSuppressed(std::span<errors::CommonError> errors, std::span<const Suppression> suppressions);
};

} // namespace quorvale::php::controlflow::analysis
