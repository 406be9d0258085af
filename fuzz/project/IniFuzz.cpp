// Any UTF-8 text given to the INI reader, under each of the option sets its
// callers use, either reads or fails with ParsingException: never a crash,
// never another exception. A text that reads gives data whose every section
// and key is found again by name, and that can be written.
#include "project/iniparser/IniDataParser.h"
#include "text/Utf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quorvale;
using namespace quorvale::iniparser;

namespace {

// The first byte picks the options: bit 0 collects errors instead of
// throwing, bit 1 skips invalid lines, bit 2 ignores letter case, bit 3
// allows repeated sections, bits 4-5 the treatment of repeated keys.
IniParserConfiguration MakeConfiguration(uint8_t bits) {
    IniParserConfiguration configuration;
    configuration.ThrowExceptionsOnError = (bits & 1) == 0;
    configuration.SkipInvalidLines = (bits & 2) != 0;
    configuration.CaseInsensitive = (bits & 4) != 0;
    configuration.AllowDuplicateSections = (bits & 8) != 0;
    configuration.AllowDuplicateKeys = (bits & 16) != 0;
    configuration.OverrideDuplicateKeys = (bits & 32) != 0;
    return configuration;
}

void CheckFound(const KeyDataCollection& keys) {
    for (const KeyData& key : keys)
        if (!keys.ContainsKey(key.KeyName()))
            std::abort();
}

void CheckFound(const IniData& data) {
    CheckFound(data.Global());
    for (const SectionData& section : data.Sections()) {
        if (!data.Sections().ContainsSection(section.SectionName()))
            std::abort();
        CheckFound(section.Keys());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!text::IsValidUtf8(bytes))
        return 0;
    std::u16string source = text::Utf8ToUtf16(bytes);
    IniDataParser parser(MakeConfiguration(data[0]));
    try {
        std::optional<IniData> parsed = parser.Parse(source);
        if (!parsed)
            return 0;
        CheckFound(*parsed);
        parsed->ToString();
    } catch (const ParsingException&) {
    }
    return 0;
}
