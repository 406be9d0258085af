// The model of an INI text: its sections, the keys before every section, and
// the configuration it was read with (absent for data built by hand).
#pragma once

#include "project/iniparser/IniParserConfiguration.h"
#include "project/iniparser/SectionDataCollection.h"

#include <optional>
#include <string>

namespace quorvale::iniparser {

class IniData {
public:
    IniData();
    /// Copies the given sections.
    explicit IniData(const SectionDataCollection& sections);
    /// A full copy; a source without configuration gives the copy a default one.
    IniData(const IniData& other);
    IniData& operator=(const IniData& other);
    IniData(IniData&&) noexcept = default;
    IniData& operator=(IniData&&) noexcept = default;
    virtual ~IniData() = default;

    const SectionDataCollection& Sections() const noexcept { return sections_; }
    SectionDataCollection& Sections() noexcept { return sections_; }
    const KeyDataCollection& Global() const noexcept { return global_; }
    KeyDataCollection& Global() noexcept { return global_; }
    const std::optional<IniParserConfiguration>& Configuration() const noexcept { return configuration_; }
    void SetConfiguration(IniParserConfiguration configuration) { configuration_ = std::move(configuration); }
    char16_t SectionKeySeparator() const noexcept { return sectionKeySeparator_; }

    IniData Clone() const { return *this; }
    /// The text form, written with the data's configuration (or a default one).
    std::u16string ToString() const;

protected:
    explicit IniData(NameComparison comparison);

private:
    SectionDataCollection sections_;
    KeyDataCollection global_;
    std::optional<IniParserConfiguration> configuration_;
    char16_t sectionKeySeparator_ = u'.';
};

/// INI data whose section and key names compare ignoring case.
class IniDataCaseInsensitive : public IniData {
public:
    IniDataCaseInsensitive() : IniData(NameComparison::OrdinalIgnoreCase) {}
};

} // namespace quorvale::iniparser
