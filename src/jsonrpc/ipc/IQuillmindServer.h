// The operations of the AI completion engine that the server calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::languageserver::ipc {

class IQuillmindServer {
public:
    virtual ~IQuillmindServer() = default;

    /// The text that decides which completion item is pre-selected, for the
    /// name that starts at `position` (UTF-16 offset) in the document `uri`.
    virtual std::optional<std::u16string> Predict(const std::u16string& uri, int32_t position) = 0;
    /// A summary of `code` for doc comments.
    virtual std::optional<std::u16string> ComposeSummary(const std::u16string& uri, const std::u16string& code) = 0;
};

} // namespace quorvale::languageserver::ipc
