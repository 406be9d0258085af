// One route a Laravel package declares, as a package stub stores it. The file position and the
// URI parameters are not stored: the framework support derives them again.
#pragma once

#include <optional>
#include <string>

namespace quorvale::php::library {

struct LaravelRoute {
    /// "name"
    std::optional<std::u16string> RouteName;
    /// "description": the summary of the doc comment above the route's definition.
    std::optional<std::u16string> Description;
    /// "uri": the route's URI pattern.
    std::optional<std::u16string> Uri;

    friend bool operator==(const LaravelRoute&, const LaravelRoute&) = default;
};

} // namespace quorvale::php::library
