// The names and severity words of per-diagnostic severity overrides.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow {

class ConventionUtils {
public:
    ConventionUtils() = delete;

    /// The key for all diagnostics at once.
    static constexpr std::u16string_view GeneralConventionName = u"php_diagnostic";

    /// "php_diagnostic_php" and the code in at least four digits.
    static std::u16string CreateConventionName(int32_t code);
    /// The same text; the frequent codes come from a table built once.
    static std::u16string ConventionName(int32_t code);

    /// A severity word (exact case): "silent", "none", "off", "hide", "false"
    /// give 4 (off); "true", "on" the default; "fatalerror" 3; "error",
    /// "force" 2; "warning" 1; "suggestion", "autofix", "message" 0; anything
    /// else, and the empty value, the default. "a:b" gives 4 when a is
    /// "false", else the severity of b.
    static int32_t ParseSeverity(std::u16string_view value, int32_t defaultSeverity);
};

} // namespace quorvale::php::controlflow
