// The arguments of an offered command as the JSON array the editor sends back.
#pragma once

#include "protocol/Command.h"
#include "text/Utf.h"

#include <string>

namespace quorvale::php::languageserver::testing {

inline std::string CommandArguments(const ::quorvale::languageserver::protocol::Command& command) {
    std::string json = "[";
    if (command.arguments)
        for (const auto& argument : *command.arguments)
            json += (json.size() > 1 ? ",\"" : "\"") + text::Utf16ToUtf8(argument.value_or(u"")) + "\"";
    return json + "]";
}

} // namespace quorvale::php::languageserver::testing
