/*
 * Holds the process-wide documentation culture as an immutable string behind an atomic pointer, so
 * a reader keeps a valid string while Set puts another in its place. The slot takes its first
 * value from the environment when it is first used.
 */
#include "library/resources/DocumentationCulture.h"

#include "text/Utf.h"

#include <atomic>
#include <cstdlib>

namespace quorvale::php::library::resources {

namespace {

std::atomic<std::shared_ptr<const std::u16string>>& Slot() {
    static std::atomic<std::shared_ptr<const std::u16string>> slot{
        std::make_shared<const std::u16string>(DocumentationCulture::CultureAtStart())};
    return slot;
}

} // namespace

std::shared_ptr<const std::u16string> DocumentationCulture::Current() {
    return Slot().load(std::memory_order_acquire);
}

void DocumentationCulture::Set(std::u16string_view culture) {
    Slot().store(std::make_shared<const std::u16string>(culture), std::memory_order_release);
}

std::u16string DocumentationCulture::CultureAtStart() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string text(value);
        text = text.substr(0, text.find_first_of(".@"));
        // Also met by C.UTF-8, whose suffix is already cut. It ends the search, so LC_ALL=C gives
        // en-US even when LANG is de_DE.UTF-8, which alone would give de-DE.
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
