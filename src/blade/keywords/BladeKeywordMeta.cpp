/*
 * Looks up a directive's summary by its name in the shared keyword texts.
 */
#include "blade/keywords/BladeKeywordMeta.h"

#include "blade/keywords/BladeKeywords.h"

namespace quorvale::php::blade::keywords {

std::optional<std::u16string_view> BladeKeywordMeta::Summary() const {
    return BladeKeywords::GetString(Name);
}

} // namespace quorvale::php::blade::keywords
