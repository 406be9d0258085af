// Parses INI text into `IniData` under a configuration. Errors of a line are
// `ParsingException`s: with `ThrowExceptionsOnError` the first one is thrown,
// otherwise all are collected in `Errors` and `Parse` answers nothing.
// One thread at a time; a parser keeps the state of its last parse.
#pragma once

#include "project/iniparser/IniData.h"
#include "project/iniparser/ParsingException.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::iniparser {

class IniDataParser {
public:
    IniDataParser() : IniDataParser(IniParserConfiguration()) {}
    explicit IniDataParser(IniParserConfiguration parserConfiguration)
        : configuration_(std::move(parserConfiguration)) {}

    const IniParserConfiguration& Configuration() const noexcept { return configuration_; }
    IniParserConfiguration& Configuration() noexcept { return configuration_; }
    const std::vector<ParsingException>& Errors() const noexcept { return errors_; }

    std::optional<IniData> Parse(std::u16string_view iniDataString);

private:
    void ProcessLine(std::u16string_view currentLine, IniData& currentIniData);
    void ProcessSection(std::u16string_view line, IniData& currentIniData);
    void ProcessKeyValuePair(std::u16string_view line, IniData& currentIniData);
    void AddKeyToKeyValueCollection(const std::u16string& key, const std::u16string& value,
                                    KeyDataCollection& keyDataCollection, const std::u16string& sectionName);
    void HandleDuplicatedKeyInCollection(const std::u16string& key, const std::u16string& value,
                                         KeyDataCollection& keyDataCollection, const std::u16string& sectionName);

    IniParserConfiguration configuration_;
    std::vector<ParsingException> errors_;
    std::vector<std::u16string> currentCommentListTemp_;
    std::optional<std::u16string> currentSectionNameTemp_;
};

/// Reads a whole stream of UTF-8 text (a leading byte-order mark is dropped) and parses it.
class StreamIniDataParser {
public:
    StreamIniDataParser() = default;
    explicit StreamIniDataParser(IniDataParser parser) : parser_(std::move(parser)) {}

    IniDataParser& Parser() noexcept { return parser_; }
    /// An absent reader fails with an argument error naming "reader".
    std::optional<IniData> ReadData(std::istream* reader);

private:
    IniDataParser parser_;
};

/// The same as `StreamIniDataParser`, for readers over files.
class FileIniDataParser : public StreamIniDataParser {
public:
    using StreamIniDataParser::StreamIniDataParser;
};

} // namespace quorvale::iniparser
