// The params of "client/registerCapability".
#pragma once

#include "jsonrpc/Registration.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

// Wraps a list of registrations under one JSON name. All entries share the options type T, so
// registrations whose options differ in type need a T that covers them.
template <class T>
struct RegistrationParams {
    std::optional<std::vector<Registration<T>>> Registrations;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("registrations", &RegistrationParams::Registrations)};
    }
};

} // namespace quorvale::languageserver::jsonrpc
