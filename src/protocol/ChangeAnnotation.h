// How the editor presents a group of edits.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

// Pairs two optional texts and a confirmation flag with their wire names, so the annotation
// travels as one JSON object. A new annotation has both texts missing and asks for no
// confirmation.
struct ChangeAnnotation {
    std::optional<std::u16string> Label;
    bool NeedsConfirmation = false;
    std::optional<std::u16string> Description;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("label", &ChangeAnnotation::Label),
                          jsonrpc::Member("needsConfirmation", &ChangeAnnotation::NeedsConfirmation),
                          jsonrpc::Member("description", &ChangeAnnotation::Description)};
    }
};

} // namespace quorvale::languageserver::protocol
