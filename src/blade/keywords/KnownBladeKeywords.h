// The catalogue of Blade directives that completion and hover offer: name,
// documentation link, whether it opens a conditional block, and snippets.
#pragma once

#include "blade/keywords/BladeKeywordMeta.h"

#include <span>

namespace quorvale::php::blade::keywords {

/// Threading: built once on first use, read-only afterwards.
class KnownBladeKeywords {
public:
    /// The 67 known directives in catalogue order.
    static std::span<const BladeKeywordMeta> All();
};

} // namespace quorvale::php::blade::keywords
