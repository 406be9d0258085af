#include "protocol/Command.h"

#include <functional>

namespace quorvale::languageserver::protocol {
namespace {

std::size_t HashText(const std::optional<std::u16string>& text) noexcept {
    return std::hash<std::u16string_view>()(text ? std::u16string_view(*text) : std::u16string_view());
}

} // namespace

// The title is left out: equal commands may differ in title and must hash
// alike.
std::size_t Command::Hash() const noexcept {
    return HashText(command);
}

} // namespace quorvale::languageserver::protocol
