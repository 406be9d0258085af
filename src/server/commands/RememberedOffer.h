// What the commands that remember their latest offer share: the warning for
// a run that does not match the offer, and where an edit at an offset of the
// offered text lands in the document.
#pragma once

#include "protocol/Position.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::languageserver {

class PhpLanguageServer;
class PhpSourceUnit;

struct RememberedOffer {
    RememberedOffer() = delete;
    /// "Command '<command>' failed. It has been called in an unexpected
    /// order." as a warning in the log.
    static void LogUnexpectedOrder(PhpLanguageServer& server, std::u16string_view command);
    /// The offset of the unit's text as a position of the document's text,
    /// through the unit's projection when it has one.
    static ::quorvale::languageserver::protocol::Position SourcePosition(const PhpSourceUnit& unit, int32_t offset);
};

} // namespace quorvale::php::languageserver
