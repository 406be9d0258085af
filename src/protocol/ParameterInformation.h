// One parameter of a signature, its label always a text.
#pragma once

#include "protocol/MarkupContent.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct ParameterInformation {
    std::optional<std::u16string> Label;
    std::optional<MarkupContent> Documentation;

    /// The same label and documentation text; the documentation kinds do
    /// not count, and a missing documentation counts as a missing text.
    bool Equals(const ParameterInformation& other) const noexcept;
    friend bool operator==(const ParameterInformation& a, const ParameterInformation& b) noexcept {
        return a.Equals(b);
    }
    /// Combines the label and the documentation text.
    std::size_t Hash() const noexcept;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("label", &ParameterInformation::Label),
                          jsonrpc::Member("documentation", &ParameterInformation::Documentation)};
    }
};

} // namespace quorvale::languageserver::protocol
