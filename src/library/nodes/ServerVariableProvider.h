// The known keys of $_SERVER with the PHP type of their values (as
// `gettype` spells it), for typing reads of $_SERVER elements and for
// completing its keys.
#pragma once

#include "text/SharedString.h"

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quorvale::php::library {

class ServerVariableProvider {
public:
    struct Entry {
        std::u16string_view Key;
        std::u16string_view Type;
    };

    static const ServerVariableProvider& Instance();

    /// The type text of a key, compared exactly; none for an unknown key.
    std::optional<std::u16string_view> TryGetType(std::u16string_view key) const;
    /// Every key in table order.
    std::span<const Entry> Entries() const noexcept;
    /// The manual's description of a key ("SERVER_" + key), or missing.
    static text::SharedString GetDescription(std::u16string_view key);

private:
    ServerVariableProvider();
    std::unordered_map<std::u16string_view, std::u16string_view> map_;
};

} // namespace quorvale::php::library
