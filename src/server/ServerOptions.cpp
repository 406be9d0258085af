/*
 * Turns the words of the command line and the texts of editor settings into the values of
 * ServerOptions. ParseFromArguments starts from the defaults, builds a table of named actions and
 * lets Parser::Run feed each recognised option, with its argument if one follows, to the action
 * that writes the field. The Parse helpers for arguments throw on bad input and nothing here
 * catches it, so the caller then gets no options object. The setting helpers at the end work the
 * other way: unknown text falls back to a default.
 */
#include "server/ServerOptions.h"

#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "text/resources/DocumentationCulture.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace quorvale::php::languageserver {
namespace {

constexpr const char* kProductName = "quorvale-php";
constexpr const char* kProductVersion = "0.1.0";

// Folds only A to Z, so the result does not depend on the locale; other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A boolean as the command line writes it: "true" or "false" in any case,
// blanks around allowed.
bool ParseBoolean(const std::optional<std::string>& argument) {
    if (!argument)
        throw ArgumentNullException("value");
    std::string_view text = Trim(*argument);
    if (EqualsIgnoreCase(text, "true"))
        return true;
    if (EqualsIgnoreCase(text, "false"))
        return false;
    throw FormatException("String '" + *argument + "' was not recognized as a valid Boolean.");
}

int32_t ParseInt32(const std::optional<std::string>& argument) {
    if (!argument)
        throw ArgumentNullException("s");
    std::string_view text = Trim(*argument);
    // from_chars takes a minus but no plus sign, so the plus is dropped here: " +8 " is read as 8.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the general check below, which would report an overflow as a format error:
    // 2147483648 ends here, while 12x stops at the x and fails below.
    if (error == std::errc::result_out_of_range)
        throw std::overflow_error("Value was either too large or too small for an Int32.");
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw FormatException("The input string '" + *argument + "' was not in a correct format.");
    return value;
}

// A member of ClientIDE by its exact name or by its number.
ClientIDE ParseIde(const std::optional<std::string>& argument) {
    if (!argument)
        throw ArgumentNullException("value");
    std::string_view text = Trim(*argument);
    if (text == "Unknown")
        return ClientIDE::Unknown;
    if (text == "VSCode")
        return ClientIDE::VSCode;
    if (text == "Zed")
        return ClientIDE::Zed;
    int32_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be digits with an optional minus; the number is cast as it stands, so
    // Ide can hold a value that no member names.
    if (!text.empty() && error == std::errc() && end == text.data() + text.size())
        return static_cast<ClientIDE>(number);
    throw ArgumentException("", "Requested value '" + *argument + "' was not found.");
}

} // namespace

ServerOptions::Parameter::Parameter(std::string name, std::optional<std::string> alias, Action action)
    : name_(std::move(name)), alias_(std::move(alias)), action_(std::move(action)) {
    if (!action_)
        throw ArgumentNullException("action");
}

ServerOptions::Parameter::Parameter(std::string name, std::optional<std::string> alias, ActionWithoutArgument action)
    : name_(std::move(name)), alias_(std::move(alias)) {
    if (!action)
        throw ArgumentNullException("action");
    // Wraps the action in the two-argument form so that Invoke has one path. The name is copied
    // into the closure, not reached through `this`, because parameters are moved into and within
    // vectors.
    action_ = [name = name_, action = std::move(action)](ServerOptions& options,
                                                         const std::optional<std::string>& argument) {
        if (argument)
            throw ArgumentException("", "Option " + name + " does not expect argument.");
        action(options);
    };
}

ServerOptions::Parser::Parser(std::vector<Parameter> parameters) : parameters_(std::move(parameters)) {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        index_.insert_or_assign(parameters_[i].Name(), i);
        if (parameters_[i].Alias())
            index_.insert_or_assign(*parameters_[i].Alias(), i);
    }
}

void ServerOptions::Parser::Run(ServerOptions& options, std::span<const char* const> arguments) const {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view word = arguments[i] ? arguments[i] : "";
        if (word.empty())
            continue;
        std::string_view name;
        // Both dash forms look in the same index, so --d and -debug work too. A bare -- falls to
        // the second branch, gives the name - and is skipped as unknown.
        if (word.size() > 2 && word.starts_with("--"))
            name = word.substr(2);
        else if (word.starts_with("-"))
            name = word.substr(1);
        else
            continue;
        auto entry = index_.find(std::string(name));
        // An unknown option is skipped without taking its argument; that word has no dash, so the
        // next turn skips it as well.
        if (entry == index_.end())
            continue;
        std::optional<std::string> argument;
        // The next word is the argument unless it is empty or starts with a dash. In --parallelism
        // 4 --debug the 4 is taken and i moves past it, while --debug gets none; a value starting
        // with a minus is never taken.
        if (i + 1 < arguments.size() && arguments[i + 1] && *arguments[i + 1] != '\0' && *arguments[i + 1] != '-')
            argument = arguments[++i];
        parameters_[entry->second].Invoke(options, argument);
    }
}

ServerOptions::Parser ServerOptions::CreateCommandLineParser() {
    std::vector<Parameter> parameters;
    parameters.emplace_back("vscode", std::nullopt, Parameter::Action([](ServerOptions& options, const auto&) {
                                options.Ide = ClientIDE::VSCode;
                            }));
    parameters.emplace_back("ide", std::nullopt, Parameter::Action([](ServerOptions& options, const auto& argument) {
                                options.Ide = ParseIde(argument);
                            }));
    parameters.emplace_back("debug", "d", Parameter::Action([](ServerOptions& options, const auto& argument) {
                                // Given alone it turns debugging on; with an argument, only "true"
                                // in any case does, and other text turns it off instead of failing
                                // as ParseBoolean would.
                                options.Debug = !argument || EqualsIgnoreCase(Trim(*argument), "true");
                            }));
    parameters.emplace_back("version", "v", Parameter::ActionWithoutArgument([](ServerOptions&) {
                                std::printf("%s\n", ProgramNameAndVersion().c_str());
                                std::fflush(stdout);
                                std::exit(0);
                            }));
    parameters.emplace_back("composerNodes", std::nullopt,
                            Parameter::Action([](ServerOptions& options, const auto& argument) {
                                options.ComposerNodes = ParseBoolean(argument);
                            }));
    parameters.emplace_back("parallelism", std::nullopt,
                            Parameter::Action([](ServerOptions& options, const auto& argument) {
                                options.Parallelism = ParseInt32(argument);
                            }));
    return Parser(std::move(parameters));
}

ServerOptions ServerOptions::ParseFromArguments(std::span<const char* const> arguments) {
    ServerOptions options;
    CreateCommandLineParser().Run(options, arguments);
    return options;
}

std::string ServerOptions::ProgramNameAndVersion() {
    return std::string(kProductName) + " " + kProductVersion;
}

int32_t ServerOptions::ResolveAutoImport(int32_t context) const noexcept {
    // With the defaults 1 and 2, the doc-block context gives 2 and others give 1; with
    // AutoImportDocBlock at 0 both give 1.
    if (context == DocBlockContext && AutoImportDocBlock != 0)
        return AutoImportDocBlock;
    return AutoImport;
}

int32_t ServerOptions::SortUsesFlags() const noexcept {
    // Mode 5 is the grouped one. Neither 17 nor 49 has the 4 bit set, so the sum acts as setting a
    // flag: grouped and case-sensitive gives 53.
    return (AutoImport == 5 ? 49 : 17) + (SortUsesCaseSensitive ? 4 : 0);
}

// Letter case is ignored for A to Z, but blanks are not trimmed. The text "0" means mode 3, while
// the value 0 is returned for "default" and "undefined"; no text and unknown words give 1.
int32_t ServerOptions::ParseAutoImport(const std::optional<std::u16string>& text) {
    if (!text || text->empty())
        return 1;
    std::u16string word;
    for (char16_t c : *text)
        word += c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    if (word == u"0" || word == u"no" || word == u"none" || word == u"false" || word == u"disable")
        return 3;
    if (word == u"fqn")
        return 2;
    if (word == u"hide")
        return 4;
    if (word == u"default" || word == u"undefined")
        return 0;
    if (word == u"import-grouped" || word == u"auto-import-grouped")
        return 5;
    return 1;
}

std::u16string ServerOptions::CultureAtStart() {
    return library::resources::DocumentationCulture::CultureAtStart();
}

std::u16string ServerOptions::ResolveCulture(const std::optional<std::u16string>& language) const {
    if (!language || language->empty() || *language == u"en")
        return DefaultCulture;
    // A culture name: a language of two or three letters, then optional
    // sub-tags of letters and digits.
    std::u16string_view name = *language;
    std::size_t letters = 0;
    while (letters < name.size() &&
           ((name[letters] >= u'a' && name[letters] <= u'z') || (name[letters] >= u'A' && name[letters] <= u'Z')))
        ++letters;
    bool valid = letters >= 2 && letters <= 3;
    for (std::size_t i = letters; valid && i < name.size(); ++i) {
        char16_t c = name[i];
        bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        // A separator needs a character after it and no separator before it, so fr-FR passes while
        // fr- and fr--FR fall back to the default. i is at least 2 here, which keeps name[i - 1]
        // in range.
        valid =
            alnum || ((c == u'-' || c == u'_') && i + 1 < name.size() && name[i - 1] != u'-' && name[i - 1] != u'_');
    }
    return valid ? std::u16string(name) : DefaultCulture;
}

void ServerOptions::SetLanguageId(const std::optional<std::u16string>& language) {
    library::resources::DocumentationCulture::Set(ResolveCulture(language));
}

std::u16string ServerOptions::CurrentCulture() {
    return *library::resources::DocumentationCulture::Current();
}

} // namespace quorvale::php::languageserver
