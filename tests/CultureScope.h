// Test helper: the documentation culture of one test.
#pragma once

#include "text/resources/DocumentationCulture.h"

#include <string>
#include <string_view>

namespace quorvale::php::library::resources::testing {

/// Sets the documentation culture for one test and restores it.
class CultureScope {
public:
    explicit CultureScope(std::u16string_view culture) : saved_(*DocumentationCulture::Current()) {
        DocumentationCulture::Set(culture);
    }
    ~CultureScope() { DocumentationCulture::Set(saved_); }
    CultureScope(const CultureScope&) = delete;
    CultureScope& operator=(const CultureScope&) = delete;

private:
    std::u16string saved_;
};

} // namespace quorvale::php::library::resources::testing
