// One dynamic registration asked of the client, over the type of its options.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::jsonrpc {

template <class T>
struct Registration {
    std::optional<std::u16string> Id;
    std::optional<std::u16string> Method;
    /// Left out when missing.
    std::optional<T> RegisterOptions;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("id", &Registration::Id), Member("method", &Registration::Method),
                          Member("registerOptions", &Registration::RegisterOptions, Omit::WhenNull)};
    }
};

} // namespace quorvale::languageserver::jsonrpc
