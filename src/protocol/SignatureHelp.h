// The answer of "textDocument/signatureHelp".
#pragma once

#include "protocol/SignatureInformation.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvale::languageserver::protocol {

struct SignatureHelp {
    std::optional<std::vector<SignatureInformation>> Signatures;
    // Zero-based index into Signatures. Nothing here ties it to the list's size, so whoever fills
    // the answer keeps it in range.
    std::optional<int32_t> ActiveSignature;
    // Zero-based too, counted within the parameters of the active signature.
    std::optional<int32_t> ActiveParameter;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("signatures", &SignatureHelp::Signatures),
                          jsonrpc::Member("activeSignature", &SignatureHelp::ActiveSignature),
                          jsonrpc::Member("activeParameter", &SignatureHelp::ActiveParameter)};
    }
};

} // namespace quorvale::languageserver::protocol
