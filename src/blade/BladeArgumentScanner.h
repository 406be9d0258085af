// Finds where a directive argument or a bound attribute value ends by reading
// it with the PHP lexer, so that delimiters inside PHP strings, comments and
// heredocs do not count. The only place the Blade lexer touches the PHP lexer.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {
class Lexer;
}

namespace quorvale::php::blade {

/// Scratch state of one token enumeration: a reusable PHP lexer and what the
/// last failed scan learnt. A failed scan records the depth at each token
/// boundary where the PHP lexer stood in plain code; a later scan that reaches
/// one of those boundaries in plain code reads the same tokens from there on,
/// so when none of them can bring its depth to 0 it fails at once. This keeps
/// a run of unbalanced "@x(" linear instead of re-reading the rest of the text
/// for every one of them.
/// Threading: belongs to one enumeration.
class BladeArgumentScanner {
public:
    BladeArgumentScanner();
    ~BladeArgumentScanner();
    BladeArgumentScanner(const BladeArgumentScanner&) = delete;
    BladeArgumentScanner& operator=(const BladeArgumentScanner&) = delete;

    /// With `open` at `position` (at least two characters left): the span from
    /// `open` through the matching `close` at depth 0, or nothing.
    bool Scan(std::u16string_view text, int32_t position, char16_t open, char16_t close, syntax::Span& argument);

    /// Scans without memory of earlier scans (the static entry points).
    static bool ScanOnce(std::u16string_view text, int32_t position, char16_t open, char16_t close,
                         syntax::Span& argument);

private:
    struct Boundary {
        int32_t Position;  // end of a token after which the lexer stood in plain code
        int32_t Depth;     // depth after that token
        int32_t SuffixMin; // least depth at a later close-followed token
    };

    bool Run(std::u16string_view text, int32_t position, char16_t open, char16_t close, syntax::Span& argument,
             bool useMemo);

    std::unique_ptr<syntax::Lexer> lexer_;
    std::vector<Boundary> memo_;
    char16_t memoClose_ = 0;
};

} // namespace quorvale::php::blade
