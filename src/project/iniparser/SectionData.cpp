#include "project/iniparser/SectionData.h"

#include "text/Exceptions.h"

namespace quorvale::iniparser {

SectionData::SectionData(std::u16string sectionName, NameComparison comparison)
    : sectionName_(std::move(sectionName)), keys_(comparison) {
    if (sectionName_.empty())
        throw ArgumentException("", "section name can not be empty");
}

} // namespace quorvale::iniparser
