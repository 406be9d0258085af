// A service of a framework's service container.
#pragma once

#include <optional>
#include <string>

namespace quorvale::php::manual::model::specialized {

struct ServiceDefinition {
    /// "n"
    std::optional<std::u16string> ServiceName;
    /// "c": the class that implements it.
    std::optional<std::u16string> ServiceClass;
    /// "a": the service this one is an alias of.
    std::optional<std::u16string> ServiceAliasTarget;

    std::u16string ToString() const { return ServiceName ? *ServiceName : std::u16string(u"(unknown)"); }

    friend bool operator==(const ServiceDefinition&, const ServiceDefinition&) = default;
};

} // namespace quorvale::php::manual::model::specialized
