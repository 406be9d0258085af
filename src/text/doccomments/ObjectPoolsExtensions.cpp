/*
 * Copies the text out of a pooled builder, then hands the builder back to its pool.
 */
#include "text/doccomments/ObjectPoolsExtensions.h"

namespace quorvale::php::doccomments {

std::u16string ObjectPoolsExtensions::GetStringAndFree(std::unique_ptr<std::u16string> builder) {
    if (!builder)
        return {};
    // The copy must precede the move below, which gives the builder away.
    std::u16string text(*builder);
    ObjectPools::StringBuilderPool().Free(std::move(builder));
    return text;
}

} // namespace quorvale::php::doccomments
