// The diagnostics of one document, pushed to the editor.
#pragma once

#include "protocol/Diagnostic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct PublishDiagnosticsParams final : jsonrpc::IJsonSerializable {
    std::optional<std::u16string> Uri;
    std::optional<std::vector<Diagnostic>> Diagnostics;
    /// Negative: the diagnostics belong to no particular version.
    int32_t Version = 0;

    PublishDiagnosticsParams() = default;
    PublishDiagnosticsParams(const PublishDiagnosticsParams&) = default;
    PublishDiagnosticsParams(PublishDiagnosticsParams&&) noexcept = default;
    PublishDiagnosticsParams& operator=(const PublishDiagnosticsParams&) = default;
    PublishDiagnosticsParams& operator=(PublishDiagnosticsParams&&) noexcept = default;
    ~PublishDiagnosticsParams() = default;

    /// {"uri"[,"version"],"diagnostics"}: "version" only when not negative.
    void Serialize(jsonrpc::JsonWriter& writer) const override;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("uri", &PublishDiagnosticsParams::Uri),
                          jsonrpc::Member("diagnostics", &PublishDiagnosticsParams::Diagnostics),
                          jsonrpc::Member("version", &PublishDiagnosticsParams::Version)};
    }
};

} // namespace quorvale::languageserver::protocol
