// Any bytes given to the package stub reader (stub files on disk and the
// remote stub service's answer) either read or fail with JsonException:
// never a crash, never another exception. A stub that reads is written,
// read again and written again to the same bytes.
#include "library/manual/model/JsonException.h"
#include "library/stubs/LibraryNodeContentContext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace quorvale::php;
using library::LibraryNodeContentContext;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::string json(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::optional<library::LibraryNodeContent> stub;
    try {
        if (data[0] & 1) {
            LibraryNodeContentContext::ReadStubIds(std::move(json));
            return 0;
        }
        stub = LibraryNodeContentContext::ReadStub(std::move(json));
    } catch (const manual::model::JsonException&) {
        return 0;
    }
    if (!stub)
        return 0;
    // Outside the handler: what the writer made must read, whatever it holds.
    std::string written = LibraryNodeContentContext::Write(*stub);
    std::optional<library::LibraryNodeContent> again = LibraryNodeContentContext::ReadStub(written);
    if (!again || LibraryNodeContentContext::Write(*again) != written)
        std::abort();
    return 0;
}
