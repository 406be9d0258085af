#include "protocol/TextEdit.h"

#include <functional>

namespace quorvale::languageserver::protocol {

std::size_t TextEdit::Hash() const noexcept {
    return std::hash<std::u16string_view>()(NewText ? std::u16string_view(*NewText) : std::u16string_view()) ^
           Range.Hash();
}

bool TextEdit::Equals(const TextEdit* a, const TextEdit* b) noexcept {
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return *a == *b;
}

} // namespace quorvale::languageserver::protocol
