/*
 * Resolves an entry's key to its text through `Strings` on each call, so entries themselves hold
 * no text.
 */
#include "syntax/ErrorInfo.h"

#include "syntax/Strings.h"

namespace quorvale::php::syntax {

std::u16string_view ErrorInfo::Text() const {
    auto key = MessageId();
    return Strings::GetString(key).value_or(key);
}

std::u16string ErrorInfo::Format(std::span<const std::u16string_view> args) const {
    return Strings::Format(Text(), args);
}

} // namespace quorvale::php::syntax
