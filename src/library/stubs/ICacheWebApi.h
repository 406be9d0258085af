// Asks a remote package-stub cache service which of the given packages it holds.
#pragma once

#include "library/stubs/StubId.h"

#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::library {

class ICacheWebApi {
public:
    virtual ~ICacheWebApi() = default;

    /// Completes with the service's list; an empty list for any failure, nothing for an answer
    /// of JSON null.
    virtual std::future<std::optional<std::vector<StubId>>> CheckAsync(std::u16string kind, std::vector<StubId> ids,
                                                                       std::stop_token cancel) const = 0;
};

} // namespace quorvale::php::library
