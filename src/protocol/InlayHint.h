// A hint shown inside the text, with a plain label and tooltip.
#pragma once

#include "protocol/InlayHintKind.h"
#include "protocol/Position.h"
#include "protocol/TextEdit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct InlayHint {
    Position position;
    std::optional<std::u16string> label;
    /// None for a hint of no protocol kind: the member is left out then,
    /// since editors accept only the two kinds.
    std::optional<InlayHintKind> kind;
    std::optional<std::vector<TextEdit>> textEdits;
    std::optional<std::u16string> tooltip;
    bool paddingLeft = false;
    bool paddingRight = false;
    /// Lets "inlayHint/resolve" find the hint again.
    int32_t data = 0;

    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        using jsonrpc::Omit;
        return std::tuple{Member("position", &InlayHint::position),
                          Member("label", &InlayHint::label),
                          Member("kind", &InlayHint::kind, Omit::WhenNull),
                          Member("textEdits", &InlayHint::textEdits),
                          Member("tooltip", &InlayHint::tooltip),
                          Member("paddingLeft", &InlayHint::paddingLeft, Omit::WhenDefault),
                          Member("paddingRight", &InlayHint::paddingRight, Omit::WhenDefault),
                          Member("data", &InlayHint::data)};
    }
};

} // namespace quorvale::languageserver::protocol
