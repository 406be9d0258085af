/*
 * Defines the project's property keys, each with a name and, where needed, a default and a
 * validator, together with the rules behind those validators. A validator returns normally for a
 * good value and throws for a bad one. The path mapping check has two layers: the list overload
 * splits each entry, and the pair overload fills in an error text that the list overload throws.
 * `All` gathers pointers to the keys for code that goes through all of them.
 */
#include "project/nodes/ProjectProperties.h"

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <arpa/inet.h>
#include <unicode/uchar.h>

namespace quorvale::php::nodes::project {

using P = ProjectProperties;
using V = ProjectPropertiesValidation;
using Text = std::u16string;

const char* ProjectProperties::DisplayText(PublishEventEnum value) noexcept {
    switch (value) {
    case PublishEventEnum::None:
        return "Never";
    case PublishEventEnum::BeforeRun:
        return "Before run";
    case PublishEventEnum::AfterSave:
        return "On save";
    case PublishEventEnum::AfterChange:
        return "On file change (including external changes)";
    }
    // Reached only by a value outside the enumeration, for instance one cast from a number.
    return "";
}

// Wraps a constant in a function, the form in which a key takes its default. The value is captured
// by copy, so nothing has to outlive the call.
template <class T>
static typename PropertyKey<T>::DefaultFunction Default(T value) {
    return [value] { return value; };
}

// The arguments of a key are its name, its default function and its validator. A `nullptr` in
// second place stands for no default function, so that a validator can still follow.
const PropertyKey<bool> P::SaveServerSettingsInUserFile(u"SaveServerSettingsInUserFile");
const PropertyKey<Text> P::ProjectTypeGuids(u"ProjectTypeGuids");
const PropertyKey<Text> P::RootNamespace(u"RootNamespace", nullptr, [](const Text& v) { V::ValidateNamespace(v); });
const PropertyKey<Text> P::Runtime(u"Runtime", Default<Text>(u"PHP"));
const PropertyKey<Text> P::RuntimeVersion(u"RuntimeVersion");
const PropertyKey<Text> P::EnvName(u"EnvName");
const PropertyKey<Text> P::RuntimePath(u"RuntimePath");
const PropertyKey<Text> P::WebRoot(u"WebRoot");
const PropertyKey<Text> P::IncludePath(u"IncludePath");
const PropertyKey<Text> P::EnvVars(u"EnvVars");
const PropertyKey<bool> P::ShortOpenTag(u"ShortOpenTag");
// The lambda supplies the name that the exception reports as the failing parameter.
const PropertyKey<Text> P::StartupFile(u"StartupFile", nullptr,
                                       [](const Text& v) { V::ValidateNotEmpty(v, "StartupFile"); });
const PropertyKey<P::StartActionEnum> P::StartAction(u"StartAction", Default(StartActionEnum::SpecificPage));
const PropertyKey<Text> P::SpecificPageValue(u"SpecificPageValue");
const PropertyKey<Text> P::StartUrlValue(u"StartUrlValue", nullptr, V::ValidateUrl);
const PropertyKey<int32_t> P::PHPDevPort(u"PHPDevPort", Default<int32_t>(-1), V::ValidatePort);
const PropertyKey<Text> P::PHPDevHostName(u"PHPDevHostName", Default<Text>(u"localhost"), V::ValidateHostName);
const PropertyKey<bool> P::PHPDevRouting(u"PHPDevRouting");
const PropertyKey<bool> P::PHPDevAutoPort(u"PHPDevAutoPort", Default(true));
const PropertyKey<Text> P::IISProjectUrl(u"IISProjectUrl", nullptr, V::ValidateUrl);
const PropertyKey<int32_t> P::IISExpressSecurePort(u"IISExpressSecurePort");
const PropertyKey<int32_t> P::IISExpressPort(u"IISExpressPort", Default<int32_t>(-1), V::ValidatePort);
const PropertyKey<bool> P::IISExpressSslEnabled(u"IISExpressSslEnabled");
const PropertyKey<Text> P::CommandLineArguments(u"CommandLineArguments");
const PropertyKey<Text> P::InterpreterArguments(u"InterpreterArguments");
const PropertyKey<Text> P::WorkingDirectory(u"WorkingDirectory");
const PropertyKey<int32_t> P::CustomXdebugPort(u"CustomXdebugPort", Default<int32_t>(9000), V::ValidatePort);
const PropertyKey<Text> P::CustomServerUrl(u"CustomServerUrl", nullptr, V::ValidateUrl);
const PropertyKey<P::PublishEventEnum> P::PublishEvent(u"PublishEvent", Default(PublishEventEnum::None));
const PropertyKey<Text> P::PublishBeforeDebugProfile(u"PublishBeforeDebugProfile");
const PropertyKey<bool> P::SilverlightDebugging(u"SilverlightDebugging");
const PropertyKey<bool> P::NativeDebugger(u"NativeDebugger", Default(false));
const PropertyKey<P::DebugMappingMethodEnum> P::DebugMappingMethod(u"DebugMappingMethod",
                                                                   Default(DebugMappingMethodEnum::Automatic));
// The lambda picks the list overload of `ValidateDebugPathMapping`, which throws, rather than the
// one that returns a bool.
const PropertyKey<std::vector<Text>> P::DebugPathMapping(u"DebugPathMapping", nullptr, [](const std::vector<Text>& v) {
    ProjectPropertiesMappingValidation::ValidateDebugPathMapping(v);
});
const PropertyKey<Text> P::IdeKey(u"IdeKey");
// The default holds exactly one space, as the validator demands.
const PropertyKey<Text> P::SmartyDelimiter(u"SmartyDelimiter", Default<Text>(u"{ }"), V::ValidateSmartyDelimiter);
const PropertyKey<P::LaravelComponentDisplay> P::Laravel_ComponentDisplay(u"Laravel_ComponentDisplay",
                                                                          Default(LaravelComponentDisplay::KebabCase));

// The list is kept by hand in the order of the definitions above. A new key must be added here
// too, or callers of `All` won't see it. It is built on the first call, and the pointers stay
// valid because the keys are static objects.
const std::vector<const IPropertyKey*>& ProjectProperties::All() {
    static const std::vector<const IPropertyKey*> all = {&SaveServerSettingsInUserFile,
                                                         &ProjectTypeGuids,
                                                         &RootNamespace,
                                                         &Runtime,
                                                         &RuntimeVersion,
                                                         &EnvName,
                                                         &RuntimePath,
                                                         &WebRoot,
                                                         &IncludePath,
                                                         &EnvVars,
                                                         &ShortOpenTag,
                                                         &StartupFile,
                                                         &StartAction,
                                                         &SpecificPageValue,
                                                         &StartUrlValue,
                                                         &PHPDevPort,
                                                         &PHPDevHostName,
                                                         &PHPDevRouting,
                                                         &PHPDevAutoPort,
                                                         &IISProjectUrl,
                                                         &IISExpressSecurePort,
                                                         &IISExpressPort,
                                                         &IISExpressSslEnabled,
                                                         &CommandLineArguments,
                                                         &InterpreterArguments,
                                                         &WorkingDirectory,
                                                         &CustomXdebugPort,
                                                         &CustomServerUrl,
                                                         &PublishEvent,
                                                         &PublishBeforeDebugProfile,
                                                         &SilverlightDebugging,
                                                         &NativeDebugger,
                                                         &DebugMappingMethod,
                                                         &DebugPathMapping,
                                                         &IdeKey,
                                                         &SmartyDelimiter,
                                                         &Laravel_ComponentDisplay};
    return all;
}

namespace {

// Empty text counts as white space, which the callers rely on to refuse empty values.
bool IsWhiteSpaceText(const Text& v) {
    for (char16_t c : v)
        if (!utils::IsWhiteSpace(c))
            return false;
    return true;
}

// An absolute URI: a scheme (a letter, then letters, digits, "+", "-", "."),
// ":", and a non-empty rest without controls, spaces or characters URIs never hold.
bool IsAbsoluteUri(std::u16string_view text) {
    std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    auto alpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (!alpha(text[0]))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        char16_t c = text[i];
        if (!alpha(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        char16_t c = text[i];
        // The bound 0x21 takes in the space as well as the control characters. Characters above
        // 0x7F pass, and percent escapes are not checked.
        if (c < 0x21 || c == 0x7F || c == u'<' || c == u'>' || c == u'"' || c == u'{' || c == u'}' || c == u'|' ||
            c == u'^' || c == u'`')
            return false;
    }
    return true;
}

// Accepts dot-separated labels of ASCII letters, digits, "-" and "_", within the DNS limits of 253
// characters for the name and 63 for a label. A label may not begin or end with "-".
bool IsDnsName(std::u16string_view text) {
    if (text.empty() || text.size() > 253)
        return false;
    std::size_t start = 0;
    // The bound includes the end of the text so that a trailing dot is caught: for "a." the second
    // round starts at 2, finds an empty label and refuses the name. For "a.b" the second label has
    // no dot after it, and the loop breaks.
    while (start <= text.size()) {
        std::size_t dot = text.find(u'.', start);
        std::u16string_view label = text.substr(start, dot == std::u16string_view::npos ? text.npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
            return false;
        for (char16_t c : label)
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                  c == u'_'))
                return false;
        if (dot == std::u16string_view::npos)
            break;
        start = dot + 1;
    }
    return true;
}

} // namespace

// Fails on a missing, empty or blank value, and names `paramName` in the exception.
void ProjectPropertiesValidation::ValidateNotEmpty(const std::optional<std::u16string>& value, const char* paramName) {
    if (!value || IsWhiteSpaceText(*value))
        throw ArgumentException(paramName, "Value cannot be empty.");
}

// Checks characters, not structure: a missing or empty namespace passes, and so does a backslash
// in any place. "App\Models2" is accepted, while "App-Models" fails at the "-".
void ProjectPropertiesValidation::ValidateNamespace(const std::optional<std::u16string>& value) {
    if (!value)
        return;
    for (char16_t c : *value) {
        // Works on single UTF-16 units, so a character written as a surrogate pair is refused,
        // whatever its category.
        int8_t type = u_charType(c);
        bool ok = type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
                  type == U_MODIFIER_LETTER || type == U_OTHER_LETTER || type == U_DECIMAL_DIGIT_NUMBER || c == u'_' ||
                  c == u'\\';
        if (!ok)
            throw ArgumentException("value");
    }
}

void ProjectPropertiesValidation::ValidateUrl(const std::u16string& value) {
    if (!IsAbsoluteUri(value))
        throw FormatException("Invalid URI: The format of the URI could not be determined.");
}

// Tries an IP address first, then an IPv6 address in brackets, then a DNS name. The addresses need
// their own tests because the DNS rule has no place for the colons of "::1".
void ProjectPropertiesValidation::ValidateHostName(const std::u16string& value) {
    std::string ascii = text::Utf16ToUtf8(value);
    // Sixteen bytes hold an IPv6 address, the larger of the two; the parsed bytes are not used.
    unsigned char buffer[16];
    if (inet_pton(AF_INET, ascii.c_str(), buffer) == 1 || inet_pton(AF_INET6, ascii.c_str(), buffer) == 1)
        return;
    // "[::1]" becomes "::1". Text without both brackets, or with nothing between them, gives an
    // empty string and goes on to the DNS test.
    std::string bracketless = ascii.size() > 2 && ascii.front() == '[' && ascii.back() == ']'
                                  ? ascii.substr(1, ascii.size() - 2)
                                  : std::string();
    if (!bracketless.empty() && inet_pton(AF_INET6, bracketless.c_str(), buffer) == 1)
        return;
    if (!IsDnsName(value))
        throw ArgumentException("value");
}

void ProjectPropertiesValidation::ValidatePort(int32_t value) {
    // The cast folds both bounds into one test: -1 turns into 4294967295 and fails like 65536,
    // while 0 and 65535 pass.
    if (static_cast<uint32_t>(value) > 65535)
        throw ArgumentOutOfRangeException("value");
}

// Requires exactly one space, which separates the opening from the closing delimiter. "{ }" counts
// two parts and passes; "{}" counts one and "{  }" three, so both fail.
void ProjectPropertiesValidation::ValidateSmartyDelimiter(const std::u16string& value) {
    std::size_t parts = 1;
    for (char16_t c : value)
        if (c == u' ')
            ++parts;
    if (parts != 2)
        throw ArgumentException("value");
}

bool ProjectPropertiesMappingValidation::FilePathHasInvalidChars(const std::optional<std::u16string>& path) {
    // The only character a Linux path cannot hold.
    return path && path->find(u'\0') != std::u16string::npos;
}

bool ProjectPropertiesMappingValidation::FilePathHasWildcardChars(const std::optional<std::u16string>& path) {
    // A missing path has no wildcards and answers false.
    return path && path->find_first_of(u"*?") != std::u16string::npos;
}

// Checks either side only when it is given, and answers true when no message was set. When both
// sides are bad, the message about the remote path replaces the one about the local path.
bool ProjectPropertiesMappingValidation::ValidateDebugPathMapping(std::string& error,
                                                                  const std::optional<std::u16string>& localPath,
                                                                  const std::optional<std::u16string>& remotePath) {
    // An empty `error` is the sign of success, so text left over from the caller must go first.
    error.clear();
    if (localPath) {
        std::string local = text::Utf16ToUtf8(*localPath);
        if (FilePathHasInvalidChars(localPath))
            error = "Local path '" + local + "' contains invalid characters.";
        else if (FilePathHasWildcardChars(localPath))
            error = "Local path '" + local + "' can't contain following characters: *, ?.";
    }
    if (remotePath) {
        std::string remote = text::Utf16ToUtf8(*remotePath);
        // This also catches the empty remote part that an entry ending in ";" produces.
        if (IsWhiteSpaceText(*remotePath)) {
            error = "Remote path is empty.";
        } else if (FilePathHasWildcardChars(remotePath)) {
            error = "Remote path '" + remote + "' can't contain following characters: *, ?.";
        } else {
            std::u16string uri = remotePath->rfind(u"file://", 0) == 0 ? *remotePath : u"file://" + *remotePath;
            if (!IsAbsoluteUri(uri))
                error = "Remote path '" + remote + "' is not valid.";
        }
    }
    return error.empty();
}

// Stops at the first bad entry and throws its message.
void ProjectPropertiesMappingValidation::ValidateDebugPathMapping(const std::vector<std::u16string>& mappings) {
    for (const std::u16string& item : mappings) {
        // Only the first ";" splits: "C:\src;/var/www" gives "C:\src" and "/var/www", and any
        // later ";" stays in the remote part. An entry without one is passed over unchecked.
        std::size_t sep = item.find(u';');
        if (sep == std::u16string::npos)
            continue;
        std::string error;
        if (!ValidateDebugPathMapping(error, item.substr(0, sep), item.substr(sep + 1)))
            throw ArgumentException("", error);
    }
}

} // namespace quorvale::php::nodes::project
