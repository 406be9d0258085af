/*
 * Holds one culture name for the whole process in a shared slot, seeded from the locale variables
 * on first use and replaced whole by `Set`.
 */
#include "text/resources/DocumentationCulture.h"

#include "text/SharedSlot.h"
#include "text/Utf.h"

#include <cstdlib>

namespace quorvale::php::library::resources {

namespace {

text::SharedSlot<std::u16string>& Slot() {
    static text::SharedSlot<std::u16string> slot{
        std::make_shared<const std::u16string>(DocumentationCulture::CultureAtStart())};
    return slot;
}

} // namespace

std::shared_ptr<const std::u16string> DocumentationCulture::Current() {
    return Slot().Load();
}

void DocumentationCulture::Set(std::u16string_view culture) {
    Slot().Store(std::make_shared<const std::u16string>(culture));
}

std::u16string DocumentationCulture::CultureAtStart() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to the empty string counts as unset, so the next one is asked.
        if (!value || !*value)
            continue;
        std::string text(value);
        // "de_DE.UTF-8" becomes "de_DE" here and "de-DE" below; "C.UTF-8" becomes "C".
        text = text.substr(0, text.find_first_of(".@"));
        // Ends the search: LC_ALL=C gives "en-US" even when LANG names German.
        if (text == "C" || text == "POSIX")
            break;
        for (char& c : text)
            if (c == '_')
                c = '-';
        return text::AsciiToUtf16(text);
    }
    return u"en-US";
}

} // namespace quorvale::php::library::resources
