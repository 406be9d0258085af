// Any bytes are either read as an archive or refused with an exception: no
// crash, no huge allocation (libFuzzer's memory limit catches those), and
// nothing touches the disk because the reader works on the bytes given.
#include "project/phar/PharFile.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto file = quorvale::phar::PharFile::OpenPharFile({data, size}, u"fuzz.phar");
        const auto& manifest = file.Manifest();
        if (manifest.Entries().size() > static_cast<std::size_t>(manifest.EntryCount))
            std::abort();
        for (const auto& entry : manifest.Entries())
            if (manifest.Find(entry.Name) == nullptr)
                std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
