// The one documentation culture of the process: the language in which the
// manual texts, the PHPDoc keyword texts and the library's messages are
// looked up. The server sets it from the editor's language; every thread
// reads it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::library::resources {

class DocumentationCulture {
public:
    /// The current culture name ("de-DE"); the culture at start until set.
    static std::shared_ptr<const std::u16string> Current();
    static void Set(std::u16string_view culture);

    /// The user-interface culture of a POSIX process: the first of LC_ALL,
    /// LC_MESSAGES and LANG that is set, as "ll-CC" without encoding or
    /// modifier; "en-US" when none is set or the locale is C or POSIX.
    static std::u16string CultureAtStart();
};

} // namespace quorvale::php::library::resources
