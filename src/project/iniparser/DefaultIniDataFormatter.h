// Writes INI data back as text with a configuration's characters and line end.
#pragma once

#include "project/iniparser/IniData.h"

#include <string>
#include <vector>

namespace quorvale::iniparser {

// Turns INI data into text through IniDataToString, which hands one growing string to the other
// Write methods; they append to it and never clear it, so they can also be called singly.
class DefaultIniDataFormatter {
public:
    explicit DefaultIniDataFormatter(const IniParserConfiguration& configuration) : configuration_(configuration) {}

    std::u16string IniDataToString(const IniData& iniData) const;
    void WriteSection(const SectionData& section, std::u16string& sb) const;
    void WriteKeyValueData(const KeyDataCollection& keyDataCollection, std::u16string& sb) const;
    void WriteComments(const std::vector<std::u16string>& comments, std::u16string& sb) const;

    const IniParserConfiguration& Configuration() const noexcept { return configuration_; }

private:
    // Held by value, so later changes to the caller's configuration do not reach this formatter.
    IniParserConfiguration configuration_;
};

} // namespace quorvale::iniparser
