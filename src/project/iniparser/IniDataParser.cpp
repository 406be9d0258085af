/*
 * Parses INI text line by line into one IniData. Each line is tried as a comment, a section header
 * and a key, in that order. Two pieces of state link the lines: comments waiting for the next key
 * or header, and the name of the current section. Errors thrown by the line methods are caught in
 * Parse, which adds the line number. The stream parser only decodes its input and passes the text
 * on.
 */
#include "project/iniparser/IniDataParser.h"

#include "project/InvariantText.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <istream>
#include <iterator>

namespace quorvale::iniparser {

using utils::Trim;

std::optional<IniData> IniDataParser::Parse(std::u16string_view iniDataString) {
    // The case-insensitive type differs only in the comparison it gives its collections, so
    // turning it into a plain IniData loses nothing.
    IniData iniData = configuration_.CaseInsensitive ? IniDataCaseInsensitive() : IniData();
    iniData.SetConfiguration(configuration_);
    if (iniDataString.empty())
        return iniData;
    errors_.clear();
    currentCommentListTemp_.clear();
    currentSectionNameTemp_.reset();

    int32_t lineNumber = 0;
    std::size_t pos = 0;
    // The test is "<=" because a text ending in a line end leaves pos equal to the size. "a=1"
    // with a line end thus has an empty second line, and the loop leaves through the break below.
    while (pos <= iniDataString.size()) {
        std::size_t nl = iniDataString.find(u'\n', pos);
        std::size_t end = nl == std::u16string_view::npos ? iniDataString.size() : nl;
        std::u16string_view line = iniDataString.substr(pos, end - pos);
        if (nl != std::u16string_view::npos && !line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        // Counted before the blank test, so that error line numbers match the text, blank lines
        // included.
        ++lineNumber;
        if (!Trim(line).empty()) {
            try {
                ProcessLine(line, iniData);
            } catch (const std::exception& ex) {
                // The new error carries the line's number and text and keeps the first exception
                // inside it. When errors are collected, parsing goes on with the next line, so one
                // run can report several.
                ParsingException error(ex.what(), lineNumber, std::u16string(line), std::current_exception());
                errors_.push_back(error);
                if (configuration_.ThrowExceptionsOnError)
                    throw error;
            }
        }
        if (nl == std::u16string_view::npos)
            break;
        pos = nl + 1;
    }

    // Comments after the last key or header have nothing to follow them. Without sections they
    // join the last global key's comments, or are dropped if there is no such key; otherwise they
    // become trailing comments of the current section.
    if (!currentCommentListTemp_.empty()) {
        if (iniData.Sections().Count() == 0) {
            if (KeyData* last = iniData.Global().GetLast()) {
                auto& comments = last->Comments();
                comments.insert(comments.end(), currentCommentListTemp_.begin(), currentCommentListTemp_.end());
            }
        } else if (currentSectionNameTemp_) {
            if (SectionData* section = iniData.Sections().GetSectionData(*currentSectionNameTemp_)) {
                auto& comments = section->TrailingComments();
                comments.insert(comments.end(), currentCommentListTemp_.begin(), currentCommentListTemp_.end());
            }
        }
        currentCommentListTemp_.clear();
    }

    // One bad line is enough to withhold the whole result, even though the other lines were
    // parsed.
    if (!errors_.empty())
        return std::nullopt;
    return iniData.Clone();
}

void IniDataParser::ProcessLine(std::u16string_view currentLine, IniData& currentIniData) {
    std::u16string line(Trim(currentLine));
    // The pattern is tied to the line start, so in "a=1 ; x" the value is "1 ; x" and no comment
    // is found.
    if (auto match = configuration_.CommentRegex().Find(line)) {
        std::u16string comment(Trim(std::u16string_view(line).substr(match->Index, match->Length)));
        // Only the first character is cut: "; note" is stored as " note", with its space. The min
        // keeps substr in range for an empty comment.
        currentCommentListTemp_.push_back(comment.substr(std::min<std::size_t>(1, comment.size())));
        // An empty string is found at every position, so without this test the loop below would
        // never move on.
        if (!comment.empty()) {
            std::u16string rest;
            std::size_t from = 0;
            for (std::size_t at; (at = line.find(comment, from)) != std::u16string::npos; from = at + comment.size())
                rest.append(line, from, at - from);
            rest.append(line, from);
            line = std::u16string(Trim(rest));
        }
    }
    if (line.empty())
        return;
    // Must come before the key test, since a section name may contain the assignment character:
    // "[a=b]" is a header.
    if (configuration_.SectionRegex().IsMatch(line)) {
        ProcessSection(line, currentIniData);
        return;
    }
    if (line.find(configuration_.KeyValueAssigmentChar) != std::u16string::npos) {
        ProcessKeyValuePair(line, currentIniData);
        return;
    }
    if (configuration_.SkipInvalidLines)
        return;
    throw ParsingException("Unknown file format. Couldn't parse the line: '" + text::Utf16ToUtf8(line) + "'.");
}

// Expects a line that has already matched the section pattern, as the match is used unchecked. For
// "[ a ]" the delimiters are cut off and the rest is trimmed to "a".
void IniDataParser::ProcessSection(std::u16string_view line, IniData& currentIniData) {
    auto match = configuration_.SectionRegex().Find(line);
    std::u16string_view matched = Trim(line.substr(match->Index, match->Length));
    std::u16string name(Trim(matched.substr(1, matched.size() >= 2 ? matched.size() - 2 : 0)));
    if (name.empty())
        throw ParsingException("Section name is empty");
    // Set before the duplicate test, so keys after a repeated header go into the section that
    // already exists.
    currentSectionNameTemp_ = name;
    if (currentIniData.Sections().ContainsSection(name)) {
        // Waiting comments are not cleared here; they pass to whatever takes comments next.
        if (configuration_.AllowDuplicateSections)
            return;
        throw ParsingException("Duplicate section with name '" + text::Utf16ToUtf8(name) + "' on line '" +
                               text::Utf16ToUtf8(line) + "'");
    }
    currentIniData.Sections().AddSection(name);
    currentIniData.Sections().GetSectionData(name)->LeadingComments() = currentCommentListTemp_;
    currentCommentListTemp_.clear();
}

void IniDataParser::ProcessKeyValuePair(std::u16string_view line, IniData& currentIniData) {
    // The first assignment character splits the line, so "a=b=c" gives key "a" and value "b=c".
    std::size_t at = line.find(configuration_.KeyValueAssigmentChar);
    std::u16string key(Trim(line.substr(0, at)));
    if (key.empty() && configuration_.SkipInvalidLines)
        return;
    std::u16string value(Trim(line.substr(at + 1)));
    if (!currentSectionNameTemp_) {
        if (!configuration_.AllowKeysWithoutSection)
            throw ParsingException("key value pairs must be enclosed in a section");
        AddKeyToKeyValueCollection(key, value, currentIniData.Global(), u"global");
    } else {
        // The current section always exists: its name is set only by a
        // header that was added or that names an existing section.
        SectionData* section = currentIniData.Sections().GetSectionData(*currentSectionNameTemp_);
        AddKeyToKeyValueCollection(key, value, section->Keys(), *currentSectionNameTemp_);
    }
}

void IniDataParser::AddKeyToKeyValueCollection(const std::u16string& key, const std::u16string& value,
                                               KeyDataCollection& keyDataCollection,
                                               const std::u16string& sectionName) {
    if (keyDataCollection.ContainsKey(key))
        HandleDuplicatedKeyInCollection(key, value, keyDataCollection, sectionName);
    else
        keyDataCollection.AddKey(key, value);
    // Also reached for a repeated key, whose earlier comments are replaced even if its old value
    // stays. If the duplicate is refused with an exception, the comments keep waiting.
    keyDataCollection.GetKeyData(key)->Comments() = currentCommentListTemp_;
    currentCommentListTemp_.clear();
}

void IniDataParser::HandleDuplicatedKeyInCollection(const std::u16string& key, const std::u16string& value,
                                                    KeyDataCollection& keyDataCollection,
                                                    const std::u16string& sectionName) {
    if (!configuration_.AllowDuplicateKeys)
        throw ParsingException("Duplicated key '" + text::Utf16ToUtf8(key) + "' found in section '" +
                               text::Utf16ToUtf8(sectionName));
    // Without this option the first value wins: "a=1" followed by "a=2" leaves 1, and with it 2.
    if (configuration_.OverrideDuplicateKeys)
        keyDataCollection.GetKeyData(key)->SetValue(value);
}

std::optional<IniData> StreamIniDataParser::ReadData(std::istream* reader) {
    if (!reader)
        throw ArgumentNullException("reader");
    std::string bytes((std::istreambuf_iterator<char>(*reader)), std::istreambuf_iterator<char>());
    std::string_view view(bytes);
    // Removed before decoding, so that the mark does not become part of the first line.
    if (view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF")
        view.remove_prefix(3);
    return parser_.Parse(text::Utf8ToUtf16(view));
}

} // namespace quorvale::iniparser
