// One description per PHPDoc tag name (without "@"), looked up in the
// documentation culture.
#pragma once

#include "text/resources/ResourceTable.h"

namespace quorvale::php::library::resources {

class PhpDocKeywords {
public:
    /// The table; culture tables may be added to it at any time.
    static ResourceTable& ResourceManager();
    /// The description of a tag name in the current culture; missing when absent.
    static text::SharedString GetString(std::u16string_view tagName);
};

} // namespace quorvale::php::library::resources
