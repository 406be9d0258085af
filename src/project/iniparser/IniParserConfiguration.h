// The options of the INI reader and writer. A copy duplicates every option;
// the compiled comment and section patterns are immutable and shared.
#pragma once

#include "project/Regex.h"

#include <memory>
#include <string>

namespace quorvale::iniparser {

class IniParserConfiguration {
public:
    IniParserConfiguration();

    /// A comment line: the comment string at the start, then the rest of the line.
    const utils::Regex& CommentRegex() const noexcept { return *commentRegex_; }
    /// A section line: the two section characters around a name.
    const utils::Regex& SectionRegex() const noexcept { return *sectionRegex_; }

    char16_t SectionStartChar() const noexcept { return sectionStartChar_; }
    /// Refuses control characters, white space, comment characters and the
    /// assignment character; rebuilds `SectionRegex`.
    void SetSectionStartChar(char16_t value);
    char16_t SectionEndChar() const noexcept { return sectionEndChar_; }
    void SetSectionEndChar(char16_t value);

    /// The first character of the stored comment string (an empty one is an index error).
    char16_t CommentChar() const;
    void SetCommentChar(char16_t value);
    /// The stored comment string: what was set, with pattern characters escaped.
    const std::u16string& CommentString() const noexcept { return commentString_; }
    void SetCommentString(const std::u16string& value);

    /// Section and key names compared ignoring case.
    bool CaseInsensitive = false;
    /// Line end used when writing.
    std::u16string NewLineStr;
    /// Separates key and value.
    char16_t KeyValueAssigmentChar = 0;
    /// Written around the assignment character.
    std::u16string AssigmentSpacer;
    /// Keys before the first section go to the global keys.
    bool AllowKeysWithoutSection = true;
    /// A key repeated in one section is not an error.
    bool AllowDuplicateKeys = false;
    /// With duplicates allowed, the last value wins (otherwise the first).
    bool OverrideDuplicateKeys = false;
    /// Kept for callers; the parser does not consult it.
    bool ConcatenateDuplicateKeys = false;
    /// The first error ends parsing with that error instead of being collected.
    bool ThrowExceptionsOnError = true;
    /// A repeated section header joins the first section of that name.
    bool AllowDuplicateSections = false;
    /// Kept for callers; the parser does not consult it.
    bool AllowCreateSectionsOnFly = true;
    /// Lines that are neither comment, section nor key are ignored, as are keys with an empty name.
    bool SkipInvalidLines = false;

private:
    void CheckSectionChar(char16_t value) const;
    void RebuildSectionRegex();

    std::shared_ptr<const utils::Regex> commentRegex_;
    std::shared_ptr<const utils::Regex> sectionRegex_;
    char16_t sectionStartChar_ = 0;
    char16_t sectionEndChar_ = 0;
    std::u16string commentString_;
};

} // namespace quorvale::iniparser
