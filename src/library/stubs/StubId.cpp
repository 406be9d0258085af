/*
 * Builds a stub's file name, for example vendor/pkg.1.2.json.gz; an absent name counts as empty
 * text.
 */
#include "library/stubs/StubId.h"

namespace quorvale::php::library {

std::u16string StubId::ToJsonGzFileName() const {
    std::u16string file = name.value_or(std::u16string());
    if (version && !version->empty()) {
        file += u'.';
        file += *version;
    }
    file += u".json.gz";
    return file;
}

} // namespace quorvale::php::library
