/*
 * Constructs, copies and prints INI data, keeping the name comparison of sections and global keys
 * in step.
 */
#include "project/iniparser/IniData.h"

#include "project/iniparser/DefaultIniDataFormatter.h"

namespace quorvale::iniparser {

IniData::IniData() : IniData(NameComparison::Ordinal) {}

IniData::IniData(NameComparison comparison) : sections_(comparison), global_(comparison) {}

// Global keys start empty but compare names as the given sections do.
IniData::IniData(const SectionDataCollection& sections) : sections_(sections), global_(sections.Comparison()) {}

IniData::IniData(const IniData& other)
    : sections_(other.sections_), global_(other.global_),
      configuration_(other.configuration_ ? *other.configuration_ : IniParserConfiguration()),
      sectionKeySeparator_(other.sectionKeySeparator_) {}

// The copy is finished before anything is replaced, so a failure while copying leaves this object
// as it was.
IniData& IniData::operator=(const IniData& other) {
    if (this != &other) {
        IniData copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::u16string IniData::ToString() const {
    DefaultIniDataFormatter formatter(configuration_ ? *configuration_ : IniParserConfiguration());
    return formatter.IniDataToString(*this);
}

} // namespace quorvale::iniparser
