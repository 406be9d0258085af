// Any bytes given as an .editorconfig (the root's and a sub-folder's) are
// read, matched against a few file names and turned into the formatter's
// settings: never a crash, never an exception out of the conventions, and a
// file the reader cannot take counts as absent. Every setting and code
// action is asked for, so every value converter sees the text.
#include "formatter/settings/CodeActionName.h"
#include "formatter/settings/EditorConfigFormatSettings.h"
#include "formatter/settings/FormatSettingsProvider.h"
#include "project/editorconfig/FileContext.h"
#include "project/editorconfig/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

using namespace quorvale;
using namespace quorvale::php::formatter::settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto workspace = std::make_shared<editorconfig::Workspace>(u"/fuzz", [&text](const std::u16string& path) {
        std::unique_ptr<std::istream> stream;
        if (path == u"/fuzz/.editorconfig" || path == u"/fuzz/src/.editorconfig")
            stream = std::make_unique<std::istringstream>(text);
        return stream;
    });
    static const std::u16string names[] = {u"/fuzz/src/a.php", u"/fuzz/src/Sub Dir/B.PHP", u"/fuzz/view.blade.php",
                                           u"/fuzz/src/{x}[1].inc", u"/fuzz/src/.hidden/ü.php"};
    for (const std::u16string& name : names) {
        auto conventions = std::make_shared<editorconfig::FileContext>(workspace, name);
        conventions->IsEmpty();
        EditorConfigFormatSettings settings(conventions, nullptr);
        for (const FormatSettingMetadata& metadata : FormatSettingsProvider::All()) {
            SettingValue value;
            settings.TryGetSettingValue(metadata.Definition(), value);
        }
        for (const CodeActionName& action : EditorConfigFormatSettings::GetKnownCodeActions())
            settings.IsRecommendedCodeAction(action.Name);
    }
    return 0;
}
