// The books the program carries: a table the build generates from data/manual/*.json.gz.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace quorvale::php::manual {

struct ManualResource {
    const char* Name;
    std::size_t NameLength;
    const unsigned char* Data;
    std::size_t Size;

    std::string_view GetName() const { return {Name, NameLength}; }
    std::span<const unsigned char> GetData() const { return {Data, Size}; }
};

/// Every embedded book resource, in the stored (file name) order.
std::span<const ManualResource> ManualResources();

} // namespace quorvale::php::manual
