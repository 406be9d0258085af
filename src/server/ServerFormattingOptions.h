// The formatting settings the editor changes: the editor-level settings
// ("files.eol", "files.insertFinalNewline", the editor's indentation), the
// "php.format.rules." values and the code style. The settings message writes
// them while request threads read them; each request builds its own stack of
// settings over the two objects (which lock themselves) and reads the code
// style once.
#pragma once

#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettings.h"
#include "services/FormatSettingsExtension.h"

#include <atomic>
#include <memory>

namespace quorvale::php::languageserver {

class ServerFormattingOptions {
public:
    using CodeStyle = formatter::settings::CodeStyle;

    const std::shared_ptr<formatter::settings::FormatSettings>& EditorSettings() const noexcept {
        return editorSettings_;
    }
    const std::shared_ptr<formatter::settings::FormatSettings>& Rules() const noexcept { return rules_; }
    CodeStyle Style() const noexcept { return style_.load(std::memory_order_acquire); }
    void SetStyle(CodeStyle style) noexcept { style_.store(style, std::memory_order_release); }

    quorvale::languageserver::utils::FormatOptionsSnapshot Snapshot() const {
        return {editorSettings_, rules_, Style()};
    }

private:
    const std::shared_ptr<formatter::settings::FormatSettings> editorSettings_ =
        std::make_shared<formatter::settings::FormatSettings>();
    const std::shared_ptr<formatter::settings::FormatSettings> rules_ =
        std::make_shared<formatter::settings::FormatSettings>();
    std::atomic<CodeStyle> style_{CodeStyle::PSR12};
};

} // namespace quorvale::php::languageserver
