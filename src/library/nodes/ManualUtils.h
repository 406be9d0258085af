// Page names of the online PHP manual made from declaration names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::library {

class ManualUtils {
public:
    /// The name as a page-name part: a leading "__" dropped, "_" and "\"
    /// replaced by "-", in lower case; none for none.
    static std::optional<std::u16string> F1HelpNormalizeName(std::optional<std::u16string_view> name);
};

/// The package stubs whose declarations have no page in the online PHP
/// manual.
inline bool IsSpecialStub(std::u16string_view name) noexcept {
    return name == u"wordpress" || name == u"composer" || name == u"php-amqp";
}

} // namespace quorvale::php::library
