/*
 * Builds the text by appending to one shared string in file order: keys without a section, then
 * each section with its comments, header and keys.
 */
#include "project/iniparser/DefaultIniDataFormatter.h"

namespace quorvale::iniparser {

std::u16string DefaultIniDataFormatter::IniDataToString(const IniData& iniData) const {
    std::u16string sb;
    // When such keys are not allowed, those present in the data are left out of the text without
    // an error.
    if (configuration_.AllowKeysWithoutSection)
        WriteKeyValueData(iniData.Global(), sb);
    for (const SectionData& section : iniData.Sections())
        WriteSection(section, sb);
    return sb;
}

void DefaultIniDataFormatter::WriteSection(const SectionData& section, std::u16string& sb) const {
    // The previous part ended its own line, so one more line end makes an empty line; the first
    // section of the text gets none.
    if (!sb.empty())
        sb += configuration_.NewLineStr;
    WriteComments(section.LeadingComments(), sb);
    sb += configuration_.SectionStartChar();
    sb += section.SectionName();
    sb += configuration_.SectionEndChar();
    sb += configuration_.NewLineStr;
    WriteKeyValueData(section.Keys(), sb);
    WriteComments(section.TrailingComments(), sb);
}

void DefaultIniDataFormatter::WriteKeyValueData(const KeyDataCollection& keyDataCollection, std::u16string& sb) const {
    for (const KeyData& key : keyDataCollection) {
        // A key with comments is set off by an empty line. By default, key "a" with value "1" is
        // written as "a = 1".
        if (!key.Comments().empty())
            sb += configuration_.NewLineStr;
        WriteComments(key.Comments(), sb);
        sb += key.KeyName();
        sb += configuration_.AssigmentSpacer;
        sb += configuration_.KeyValueAssigmentChar;
        sb += configuration_.AssigmentSpacer;
        sb += key.Value();
        sb += configuration_.NewLineStr;
    }
}

void DefaultIniDataFormatter::WriteComments(const std::vector<std::u16string>& comments, std::u16string& sb) const {
    for (const std::u16string& comment : comments) {
        sb += configuration_.CommentString();
        sb += comment;
        sb += configuration_.NewLineStr;
    }
}

} // namespace quorvale::iniparser
