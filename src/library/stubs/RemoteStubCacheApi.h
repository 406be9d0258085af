// The remote package-stub cache check over HTTP(S). The service's address is a deployment
// setting with no built-in value: without one nothing is sent and every check answers an empty
// list, so the names and versions of a workspace's dependencies never leave the machine unasked.
// With one, a check is a POST of the ids to <address>/cache/<kind>/check: http or https only,
// certificates verified, redirects not followed, the answer capped at 1 MiB and the whole
// exchange at 3 seconds.
#pragma once

#include "library/stubs/ICacheWebApi.h"

#include <cstddef>
#include <mutex>
#include <string>

namespace quorvale::php::library {

class RemoteStubCacheApi : public ICacheWebApi {
public:
    static constexpr std::size_t kMaxAnswerSize = std::size_t(1) << 20;
    static constexpr long kTimeoutMilliseconds = 3000;

    /// The process-wide client over the configured address.
    static RemoteStubCacheApi& Instance();

    /// Sets the address of the process-wide client; empty turns the check off.
    static void SetBaseAddress(std::string address);
    static std::string BaseAddress();

    /// A client with a fixed address (tests); an empty address sends nothing.
    explicit RemoteStubCacheApi(std::string baseAddress);

    std::future<std::optional<std::vector<StubId>>> CheckAsync(std::u16string kind, std::vector<StubId> ids,
                                                               std::stop_token cancel) const override;

    /// The same check on the calling thread.
    std::optional<std::vector<StubId>> Check(std::u16string_view kind, const std::vector<StubId>& ids,
                                             std::stop_token cancel) const;

private:
    RemoteStubCacheApi() = default;
    std::string Address() const;
    static std::optional<std::vector<StubId>> CheckAt(const std::string& address, std::u16string_view kind,
                                                      const std::vector<StubId>& ids, std::stop_token cancel);

    bool shared_ = false;
    std::string baseAddress_;
};

} // namespace quorvale::php::library
