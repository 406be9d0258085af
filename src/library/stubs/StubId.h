// The identity of one stored composer package: its name ("vendor/package") and installed version.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace quorvale::php::library {

struct StubId {
    /// "name": vendor and package joined by "/".
    std::optional<std::u16string> name;
    /// "version": the installed version string.
    std::optional<std::u16string> version;

    /// name + "." + version + ".json.gz", or name + ".json.gz" without a version.
    std::u16string ToJsonGzFileName() const;

    friend bool operator==(const StubId&, const StubId&) = default;
};

} // namespace quorvale::php::library

template <>
struct std::hash<quorvale::php::library::StubId> {
    std::size_t operator()(const quorvale::php::library::StubId& id) const noexcept {
        std::hash<std::u16string_view> text;
        return text(id.name ? std::u16string_view(*id.name) : std::u16string_view()) ^
               text(id.version ? std::u16string_view(*id.version) : std::u16string_view());
    }
};
