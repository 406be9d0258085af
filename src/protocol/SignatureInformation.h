// One signature of a signature help, its documentation always plain text.
#pragma once

#include "protocol/ParameterInformation.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct SignatureInformation {
    std::optional<std::u16string> Label;
    std::optional<std::u16string> Documentation;
    std::optional<std::vector<ParameterInformation>> Parameters;

    /// The same label and documentation (exact texts) and pairwise equal
    /// parameters; a missing parameter list equals only a missing one.
    bool Equals(const SignatureInformation& other) const noexcept;
    friend bool operator==(const SignatureInformation& a, const SignatureInformation& b) noexcept {
        return a.Equals(b);
    }
    /// Combines the label and the documentation.
    std::size_t Hash() const noexcept;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("label", &SignatureInformation::Label),
                          jsonrpc::Member("documentation", &SignatureInformation::Documentation),
                          jsonrpc::Member("parameters", &SignatureInformation::Parameters)};
    }
};

} // namespace quorvale::languageserver::protocol
