// The diagnostic that shows an applicable refactoring as a hint: one
// definition per action, so the action's own convention can switch it off.
#pragma once

#include "protocol/CodeActionInfo.h"
#include "types/errors/ErrorInfo.h"

#include <string>
#include <string_view>

namespace quorvale::languageserver::codeactions {

class HintError final : public php::controlflow::analysis::errors::ErrorInfo {
public:
    static constexpr int32_t Code = 7103;

    /// Severity -1 (hint); the message is "Hint: " and the action's title.
    HintError(std::u16string_view title, protocol::CodeActionInfo info);

    const protocol::CodeActionInfo& Info() const noexcept { return info_; }
    std::u16string_view FormatString() const override { return message_; }
    const ResourceTable* FormatStringResourceManager() const override { return nullptr; }

private:
    std::u16string message_;
    protocol::CodeActionInfo info_;
};

} // namespace quorvale::languageserver::codeactions
