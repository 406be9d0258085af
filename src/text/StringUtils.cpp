/*
 * Counts characters, edits strings in place and copies the text out of pooled builders before
 * giving them back.
 */
#include "text/StringUtils.h"

#include "text/Exceptions.h"
#include "text/ObjectPools.h"

#include <algorithm>

namespace quorvale::php::syntax {

int32_t StringUtils::CharsCount(std::u16string_view text, char16_t c) noexcept {
    return static_cast<int32_t>(std::count(text.begin(), text.end(), c));
}

std::u16string& StringUtils::Replace(std::u16string& builder, int32_t index, int32_t length,
                                     std::u16string_view replacement) {
    if (index < 0 || static_cast<std::size_t>(index) > builder.size())
        throw ArgumentOutOfRangeException("index");
    // The index is checked first so that this subtraction cannot wrap; index 5 in a text of 5
    // leaves only length 0, an insertion at the end.
    if (length < 0 || static_cast<std::size_t>(length) > builder.size() - static_cast<std::size_t>(index))
        throw ArgumentOutOfRangeException("length");
    auto at = static_cast<std::size_t>(index);
    auto count = static_cast<std::size_t>(length);
    if (replacement.empty()) {
        builder.erase(at, count);
    } else if (replacement.size() == 1 && count == 1) {
        // One character for one is overwritten where it stands, with no tail to move.
        builder[at] = replacement[0];
    } else {
        builder.replace(at, count, replacement);
    }
    return builder;
}

ObjectPool<std::u16string>& StringUtils::StringBuilderPool() {
    static ObjectPool<std::u16string> pool(&text::ObjectPools::NewStringBuilder, PoolSizeForProcessors(),
                                           &text::ObjectPools::ResetStringBuilder);
    return pool;
}

std::u16string StringUtils::ReturnStringBuilder(std::unique_ptr<std::u16string> sb) {
    if (!sb)
        throw ArgumentNullException("sb");
    // Copied before Free takes over the builder, after which another user may change it; copying
    // also leaves the builder its storage.
    std::u16string result = *sb;
    StringBuilderPool().Free(std::move(sb));
    return result;
}

} // namespace quorvale::php::syntax
