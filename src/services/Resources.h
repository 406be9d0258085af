// The editor services' and the server's own texts, neutral English; a key without a text gives the key.
#pragma once

#include <string_view>

namespace quorvale::languageserver::utils {

struct Resources {
    static std::u16string_view GetString(std::u16string_view key) noexcept;

    static std::u16string_view Hint() noexcept { return GetString(u"Hint"); }
};

} // namespace quorvale::languageserver::utils
