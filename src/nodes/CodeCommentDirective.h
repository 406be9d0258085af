// A directive written in a line comment: a region, a code-sniffer or
// formatter instruction, a PHPStan suppression.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <string>

namespace quorvale::php::nodes {

struct CodeCommentDirective {
    /// Kinds: 1 opens a region, 2 closes one, 4 code sniffer, 8 formatter,
    /// 16 PHPStan suppression.
    enum Kinds : int32_t { RegionStart = 1, RegionEnd = 2, CodeSniffer = 4, Formatter = 8, PhpStanIgnore = 16 };

    /// The matched prefix as the table writes it.
    std::u16string Prefix;
    /// The text after the prefix (trimmed when it starts or ends with white space).
    std::u16string Argument;
    int32_t Kind = 0;
    syntax::Span Span = syntax::Span::Invalid();
};

} // namespace quorvale::php::nodes
