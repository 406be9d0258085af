// The base addresses of the two online manuals that help links point into.
#pragma once

#include <string_view>

namespace quorvale::php::library::resources {

struct ManualAddresses {
    /// The online PHP manual; pages live under "/manual/".
    static constexpr std::u16string_view PhpManualBase = u"https://www.php.net";
    /// The PHPDoc manual of the tag pages.
    static constexpr std::u16string_view PhpDocManualBase = u"https://manual.phpdoc.org";
};

} // namespace quorvale::php::library::resources
