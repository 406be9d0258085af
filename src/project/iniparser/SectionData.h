// One INI section: its name, the comments before its header, the comments
// after its last key, and its keys.
#pragma once

#include "project/iniparser/KeyDataCollection.h"

#include <string>
#include <vector>

namespace quorvale::iniparser {

class SectionData {
public:
    /// An empty name fails with an argument error "section name can not be empty".
    explicit SectionData(std::u16string sectionName, NameComparison comparison = NameComparison::Ordinal);

    const std::u16string& SectionName() const noexcept { return sectionName_; }
    const std::vector<std::u16string>& LeadingComments() const noexcept { return leadingComments_; }
    std::vector<std::u16string>& LeadingComments() noexcept { return leadingComments_; }
    const std::vector<std::u16string>& TrailingComments() const noexcept { return trailingComments_; }
    std::vector<std::u16string>& TrailingComments() noexcept { return trailingComments_; }
    const KeyDataCollection& Keys() const noexcept { return keys_; }
    KeyDataCollection& Keys() noexcept { return keys_; }

    SectionData Clone() const { return *this; }

private:
    std::u16string sectionName_;
    std::vector<std::u16string> leadingComments_;
    std::vector<std::u16string> trailingComments_;
    KeyDataCollection keys_;
};

} // namespace quorvale::iniparser
