// How the editor wants a document formatted.
#pragma once

#include "support/JsonMember.h"

#include <cstdint>
#include <optional>

namespace quorvale::languageserver::protocol {

// Carries the editor's indentation and whitespace settings, which formatting requests include as
// their options.
struct FormattingOptions {
    // Zero until a value is read, so code that divides by it has to check first.
    int32_t TabSize = 0;
    bool InsertSpaces = false;
    // This and the next two are optional, so a client that says nothing can be told apart from one
    // that sends false.
    std::optional<bool> TrimTrailingWhitespace;
    std::optional<bool> InsertFinalNewline;
    std::optional<bool> TrimFinalNewlines;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("tabSize", &FormattingOptions::TabSize),
                          jsonrpc::Member("insertSpaces", &FormattingOptions::InsertSpaces),
                          jsonrpc::Member("trimTrailingWhitespace", &FormattingOptions::TrimTrailingWhitespace),
                          jsonrpc::Member("insertFinalNewline", &FormattingOptions::InsertFinalNewline),
                          jsonrpc::Member("trimFinalNewlines", &FormattingOptions::TrimFinalNewlines)};
    }
};

} // namespace quorvale::languageserver::protocol
