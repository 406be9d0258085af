// The settings the editor sends: the option table and the handlers that
// apply each setting to the options, the environment and the projects.
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
#include "server/WorkspaceConventions.h"
#include "server/manual/ManualHandlers.h"
#include "support/ClientUri.h"
#include "support/JsonIntegerText.h"
#include "support/JsonValues.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/errors/ConventionUtils.h"

#include <limits>

namespace quorvale::php::languageserver {
namespace {

namespace lsp = quorvale::languageserver;
using lsp::OptionDescriptor;
using lsp::jsonrpc::JsonValueKind;
using lsp::jsonrpc::JsonValues;
using lsp::jsonrpc::RawJson;

std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return lower;
}

std::u16string_view Trim(std::u16string_view text) {
    auto blank = [](char16_t c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<int32_t> ParseNumber(std::u16string_view text) {
    text = Trim(text);
    bool negative = !text.empty() && text.front() == u'-';
    if (negative || (!text.empty() && text.front() == u'+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > INT32_MAX)
            return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// A member of an enumeration written as its name or its number.
template <class E>
E ParseMember(const std::optional<std::u16string>& text,
              std::initializer_list<std::pair<std::u16string_view, E>> members, bool ignoreCase) {
    if (!text)
        return E{};
    std::u16string_view word = Trim(*text);
    for (const auto& [name, value] : members)
        if (ignoreCase ? Lower(name) == Lower(word) : name == word)
            return value;
    if (std::optional<int32_t> number = ParseNumber(word))
        return static_cast<E>(*number);
    return E{};
}

// The names of an object's properties whose value is true, in order: the
// form of the editor's glob settings ("files.exclude": {"**/gen": true}).
std::vector<std::u16string> TrueProperties(const RawJson& value) {
    std::vector<std::u16string> names;
    for (auto& [name, flag] : JsonValues::Properties(value))
        if (flag.Kind() == JsonValueKind::True)
            names.push_back(std::move(name));
    return names;
}

// The convention names of a problem list: texts as the user writes codes,
// numbers as codes; anything else, and what gives an empty name, is dropped.
std::vector<std::u16string> ConventionNames(const RawJson& value) {
    std::vector<std::u16string> names;
    auto add = [&](std::u16string name) {
        if (!name.empty())
            names.push_back(std::move(name));
    };
    if (value.Kind() == JsonValueKind::String) {
        std::u16string all = JsonValues::AsString(value).value_or(u"");
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t comma = std::min(all.find(u',', start), all.size());
            add(PhpLanguageServer::StringToConventionName(std::u16string_view(all).substr(start, comma - start)));
            start = comma + 1;
        }
        return names;
    }
    for (const RawJson& element : JsonValues::Elements(value)) {
        if (element.Kind() == JsonValueKind::String) {
            add(PhpLanguageServer::StringToConventionName(JsonValues::AsString(element).value_or(u"")));
        } else if (element.Kind() == JsonValueKind::Number) {
            // A number that is no code (a fraction, out of range) names nothing.
            int64_t code = 0;
            if (lsp::jsonrpc::TryParseInt64Text(element.Text(), code) && code >= std::numeric_limits<int32_t>::min() &&
                code <= std::numeric_limits<int32_t>::max())
                add(controlflow::ConventionUtils::ConventionName(static_cast<int32_t>(code)));
        }
    }
    return names;
}

// The short-open-tag mode a setting names: 1 on, 2 off, 0 automatic.
int32_t ShortOpenTagMode(const RawJson& value) {
    switch (value.Kind()) {
    case JsonValueKind::True:
        return 1;
    case JsonValueKind::False:
        return 2;
    case JsonValueKind::String: {
        std::u16string word = Lower(JsonValues::AsString(value).value_or(u""));
        return word == u"true" ? 1 : word == u"false" ? 2 : 0;
    }
    default:
        return 0;
    }
}

} // namespace

std::vector<OptionDescriptor> PhpLanguageServer::GetOptions() {
    std::vector<OptionDescriptor> table;
    auto boolean = [&](std::u16string name, bool defaultValue, std::function<void(bool)> setter) {
        table.push_back(OptionDescriptor::CreateBoolean(std::move(name), defaultValue, std::move(setter)));
    };
    auto text = [&](std::u16string name, std::function<void(std::optional<std::u16string>)> setter) {
        table.push_back(OptionDescriptor::CreateText(std::move(name), std::move(setter)));
    };
    auto raw = [&](std::u16string name, std::function<void(const RawJson&)> setter) {
        table.push_back(OptionDescriptor::CreateRaw(std::move(name), std::move(setter)));
    };
    auto completionFlag = [this](int32_t mask, bool on) {
        options_.CompletionFlags = on ? options_.CompletionFlags | mask : options_.CompletionFlags & ~mask;
    };

    raw(u"files.associations", [this](const RawJson& value) { ProcessFilesAssociationOption(value); });
    raw(u"search.exclude", [this](const RawJson& value) { ProcessSearchExcludeOption(value); });
    raw(u"files.exclude", [this](const RawJson& value) { ProcessFilesExcludeOption(value); });
    raw(u"php.problems.exclude", [this](const RawJson& value) { ProcessProblemsExcludeOption(value); });
    for (std::u16string name : {u"php.format.autoimport", u"php.completion.autoimport"})
        text(name, [this](const auto& value) { options_.AutoImport = ServerOptions::ParseAutoImport(value); });
    for (std::u16string name : {u"php.format.autoimport-docblock", u"php.completion.autoimport-docblock"})
        text(name, [this](const auto& value) { options_.AutoImportDocBlock = ServerOptions::ParseAutoImport(value); });
    text(u"php.completion.parameters", [this](const auto& value) { ProcessCompletionParentheses(value); });
    boolean(u"php.completion.showParameters", false,
            [=](bool on) { completionFlag(ServerOptions::CompletionShowParameters, on); });
    raw(u"php.completion.showDeprecated", [this](const RawJson& value) { ProcessCompletionShowDeprecated(value); });
    boolean(u"php.completion.showNamespaceLabel", true,
            [=](bool on) { completionFlag(ServerOptions::CompletionShowNamespaceLabel, on); });
    boolean(u"php.completion.docblock", true, [=](bool on) { completionFlag(ServerOptions::CompletionDocBlocks, on); });
    text(u"php.completion.getterSnippet", [this](const auto& value) {
        if (value)
            options_.GetterSnippet = *value;
    });
    text(u"php.completion.setterSnippet", [this](const auto& value) {
        if (value)
            options_.SetterSnippet = *value;
    });
    text(u"php.completion.namingConvention", [this](const auto& value) {
        using N = NamingConvention;
        options_.Naming = ParseMember<N>(value,
                                         {{u"camelCase", N::camelCase},
                                          {u"CamelCase", N::CamelCase},
                                          {u"PascalCase", N::PascalCase},
                                          {u"snake_case", N::snake_case},
                                          {u"SpaceSeparatedLowerCase", N::SpaceSeparatedLowerCase},
                                          {u"KebabCaseLowerCase", N::KebabCaseLowerCase},
                                          {u"default", N::Default}},
                                         false);
    });
    boolean(u"php.completion.quillmind.preSelect", true, [this](bool on) { options_.QuillmindPreSelect = on; });
    raw(u"php.inlayHints.types.return", [this](const RawJson& value) {
        bool named =
            value.Kind() == JsonValueKind::True ||
            (value.Kind() == JsonValueKind::String && Lower(JsonValues::AsString(value).value_or(u"")) == u"named");
        std::lock_guard lock(inlayLock_);
        int32_t before = options_.InlayHintFlags;
        int32_t flags = (before & ~0x3) | (named ? 0x1 : 0) | (value.Kind() == JsonValueKind::True ? 0x2 : 0);
        options_.InlayHintFlags = flags;
        if (flags != before)
            MessageWriter().SendInlayHintRefresh();
    });
    boolean(u"php.inlayHints.types.suppressVariableFromLiteral", false, [this](bool on) { SetInlayFlags(0x400, on); });
    boolean(u"php.inlayHints.types.lambdaParameter", false, [this](bool on) { SetInlayFlags(0x80, on); });
    boolean(u"php.inlayHints.types.variable", false, [this](bool on) { SetInlayFlags(0x20, on); });
    boolean(u"php.inlayHints.parameters.suppressNameMatchingValue", false,
            [this](bool on) { SetInlayFlags(0x1000, on); });
    boolean(u"php.inlayHints.parameters.byReference", false, [this](bool on) { SetInlayFlags(0x8, on); });
    boolean(u"php.inlayHints.parameters.enabled", false, [this](bool on) { SetInlayFlags(0x4, on); });
    boolean(u"php.inlayHints.insertOnDoubleClick", true,
            [this](bool on) { options_.InlayHintInsertOnDoubleClick = on; });
    text(u"php.docblock.colorMode", [this](const auto& value) { ProcessPhpDocColorMode(value); });
    using DocBlockKind = std::optional<lsp::utils::PHPDocSnippetSetting> lsp::utils::PHPDocSnippetSettings::*;
    for (const auto& [name, kind] : std::initializer_list<std::pair<const char16_t*, DocBlockKind>>{
             {u"php.docblock.classSnippet", &lsp::utils::PHPDocSnippetSettings::Class},
             {u"php.docblock.propertySnippet", &lsp::utils::PHPDocSnippetSettings::Property},
             {u"php.docblock.functionSnippet", &lsp::utils::PHPDocSnippetSettings::Function},
             {u"php.docblock.variableSnippet", &lsp::utils::PHPDocSnippetSettings::Variable},
             {u"php.docblock.getterSetterSnippet", &lsp::utils::PHPDocSnippetSettings::GetterSetter}})
        raw(name, [this, kind = kind](const RawJson& value) {
            // Readers hold the table they took; a change publishes a new one.
            auto next = std::make_shared<lsp::utils::PHPDocSnippetSettings>(*options_.DocBlockSnippets);
            if (value.IsDefined() && value.Kind() != JsonValueKind::Null)
                (*next).*kind = lsp::utils::PHPDocSnippetSetting::FromJson(value, false);
            else
                (*next).*kind = std::nullopt;
            options_.DocBlockSnippets = std::move(next);
        });
    boolean(u"php.hover.documentation", true, [this](bool on) { options_.HoverDocumentation = on; });
    boolean(u"php.hover.containingClass", true, [this](bool on) { options_.HoverContainingClass = on; });
    boolean(u"php.hover.fullname", false, [this](bool on) { options_.HoverFullName = on; });
    boolean(u"php.hover.parametersFullName", false, [this](bool on) { options_.HoverParametersFullName = on; });
    boolean(u"php.hover.parameters", true, [this](bool on) { options_.HoverParameters = on; });
    boolean(u"php.sortUses.caseSensitive", false, [this](bool on) { options_.SortUsesCaseSensitive = on; });
    boolean(u"php.codeLens.enabled", true, [this](bool on) { ProcessCodeLensEnable(on); });
    boolean(u"php.codeActions.enabled", true, [this](bool on) { options_.CodeActionsEnabled = on; });
    text(u"php.navigation.referencesScope", [this](const auto& value) {
        options_.References = ParseMember<ReferencesScope>(value,
                                                           {{u"Any", ReferencesScope::Any},
                                                            {u"Strict", ReferencesScope::Strict},
                                                            {u"Default", ReferencesScope::Default}},
                                                           true);
    });
    raw(u"php.workspace.shortOpenTag", [this](const RawJson& value) {
        UpdatePhpEnvironment(PhpEnvironment::WithShortOpenTags(Environment(), ShortOpenTagMode(value)));
    });
    raw(u"php.workspace.includePath", [this](const RawJson& value) { ProcessIncludePath(value); });
    boolean(u"php.linkedEditing.variables", false,
            [this](bool on) { linkedEditingVariables_.store(on, std::memory_order_release); });
    text(u"php.version", [this](const auto& value) { ProcessPhpVersion(value); });
    text(u"php.problems.scope", [this](const auto& value) { ProcessProblemsScope(value); });
    table.push_back(OptionDescriptor::CreateInt32(u"vantorix.heartBeatInterval", [this](std::optional<int32_t> value) {
        periodic_->SetInterval(std::chrono::milliseconds(value.value_or(1000)));
    }));
    ManualHandlers::AddOptions(table, *this);
    FormattingHandlers::AddOptions(table, options_.Formatting);
    return table;
}

int32_t PhpLanguageServer::InlayHintFlags() const {
    std::lock_guard lock(inlayLock_);
    return options_.InlayHintFlags;
}

void PhpLanguageServer::SetInlayFlags(int32_t mask, bool on) {
    std::lock_guard lock(inlayLock_);
    int32_t before = options_.InlayHintFlags;
    options_.InlayHintFlags = on ? before | mask : before & ~mask;
    if (options_.InlayHintFlags != before)
        MessageWriter().SendInlayHintRefresh();
}

void PhpLanguageServer::ProcessCompletionParentheses(const std::optional<std::u16string>& text) {
    std::u16string word = Lower(text.value_or(u""));
    int32_t mode = word == u"parentheses"  ? 1
                   : word == u"parameters" ? 3
                   : word == u"body"       ? 7
                   : word == u"none"       ? 0
                                           : 497;
    options_.CompletionFlags = mode | (options_.CompletionFlags & ~0x3);
}

void PhpLanguageServer::ProcessCompletionShowDeprecated(const RawJson& value) {
    int32_t bits = 0xC0;
    if (value.Kind() == JsonValueKind::String) {
        std::u16string word = Lower(Trim(JsonValues::AsString(value).value_or(u"")));
        bits = word == u"hide" ? 0 : word == u"shownormal" ? 0x40 : 0xC0;
    } else if (value.Kind() == JsonValueKind::False) {
        bits = 0;
    }
    options_.CompletionFlags = (options_.CompletionFlags & ~0xC0) | bits;
}

void PhpLanguageServer::ProcessPhpDocColorMode(const std::optional<std::u16string>& text) {
    std::u16string word = Lower(text.value_or(u""));
    options_.PhpDocColorMode = word == u"simple" ? 1 : word == u"fallback" || word == u"disable" ? 2 : 0;
}

void PhpLanguageServer::ProcessCodeLensEnable(bool enabled) {
    codeLensConfigured_.store(true, std::memory_order_release);
    codeLensEnabled_.store(enabled && HasClientFeature(u"quorvale/peekLocations"), std::memory_order_release);
    if (initialized_.load(std::memory_order_acquire))
        MessageWriter().SendCodeLensRefresh();
}

void PhpLanguageServer::ProcessProblemsScope(const std::optional<std::u16string>& text) {
    std::u16string word = Lower(text.value_or(u""));
    workspace_->SetProblemsAnalysisScope(word == u"none" ? 0 : word == u"opened" ? 1 : 2);
}

void PhpLanguageServer::ProcessPhpVersion(const std::optional<std::u16string>& text) {
    std::u16string cut = text.value_or(u"");
    cut = cut.substr(0, cut.find(u'-'));
    Version version = PhpEnvironment::DefaultVersion();
    if (!Trim(cut).empty()) {
        if (std::optional<Version> parsed = Version::TryParse(cut)) {
            version = *parsed;
        } else {
            workspace_->Log(1, u"Version string '" + cut + u"' cannot be parsed. Fallbacks to " + version.ToString() +
                                   u".");
        }
    }
    UpdatePhpEnvironment(PhpEnvironment::WithPhpVersion(Environment(), version));
}

void PhpLanguageServer::ProcessIncludePath(const RawJson& value) {
    std::vector<std::u16string> paths;
    switch (value.Kind()) {
    case JsonValueKind::Undefined:
    case JsonValueKind::Null:
    case JsonValueKind::False:
        break;
    case JsonValueKind::String: {
        std::u16string all = JsonValues::AsString(value).value_or(u"");
        std::size_t start = 0;
        while (start <= all.size()) {
            std::size_t semicolon = std::min(all.find(u';', start), all.size());
            std::u16string_view piece = Trim(std::u16string_view(all).substr(start, semicolon - start));
            if (!piece.empty())
                paths.emplace_back(piece);
            start = semicolon + 1;
        }
        break;
    }
    case JsonValueKind::Array:
        for (const RawJson& element : JsonValues::Elements(value))
            if (std::optional<std::u16string> path = JsonValues::AsString(element); path && !path->empty())
                paths.push_back(*path);
        break;
    default:
        MessageWriter().SendShowMessage(u"Setting 'php.workspace.includePath' has an unexpected value type: '" +
                                            JsonValues::KindName(value.Kind(), true) + u"'. Ignored.",
                                        lsp::jsonrpc::MessageType::Warning);
        return;
    }
    std::erase_if(paths, [](const std::u16string& path) { return path == u"." || path == u"/"; });
    if (paths.empty()) {
        includePath_->Clear();
        return;
    }
    std::vector<lsp::textdocument::ClientUri> uris;
    for (const std::u16string& path : paths) {
        // A path is taken as a local path unless it is a URI already.
        uris.push_back(path.find(u"://") == std::u16string::npos ? lsp::textdocument::ClientUri::FromLocalPath(path)
                                                                 : lsp::textdocument::ClientUri(path));
        includePath_->Log(0, u"Processing include path " + path + u" ...");
    }
    includePath_->UpdateFolders(uris);
}

void PhpLanguageServer::ProcessFilesAssociationOption(const RawJson& value) {
    if (value.Kind() == JsonValueKind::Undefined || value.Kind() == JsonValueKind::Null)
        return;
    if (value.Kind() != JsonValueKind::Object) {
        workspace_->Log(1, u"The setting 'files.associations' has an unexpected type '" +
                               JsonValues::KindName(value.Kind()) + u"'. Expecting JSON object.");
        return;
    }
    for (const auto& [pattern, language] : JsonValues::Properties(value))
        if (JsonValues::AsString(language) == u"php")
            workspace_->AddFileFilter(pattern);
}

void PhpLanguageServer::ProcessSearchExcludeOption(const RawJson& value) {
    searchExclude_.Rebuild(TrueProperties(value));
    // The reference counts of code lenses leave search-excluded files out.
    MessageWriter().SendCodeLensRefresh();
}

void PhpLanguageServer::ProcessFilesExcludeOption(const RawJson& value) {
    // The project walks its folders again on the pool; the settings go on
    // meanwhile, and a failed walk has no one to be reported to.
    try {
        workspace_->SetExclude(TrueProperties(value));
    } catch (const std::exception&) {
    }
}

void PhpLanguageServer::ProcessProblemsExcludeOption(const RawJson& value) {
    WorkspaceConventions& conventions = workspace_->Conventions();
    conventions.ClearProblemsSelector();
    if (value.Kind() == JsonValueKind::Undefined || value.Kind() == JsonValueKind::Null)
        return;
    if (value.Kind() != JsonValueKind::Object) {
        // Rejected with a line in the log: a failure here would fail the
        // whole "initialize" (or the other settings of the message) over one
        // mistyped value.
        workspace_->Log(1, u"The setting 'php.problems.exclude' has an unexpected type '" +
                               JsonValues::KindName(value.Kind()) + u"'. Expecting JSON object.");
        return;
    }
    for (const auto& [pattern, problems] : JsonValues::Properties(value)) {
        switch (problems.Kind()) {
        case JsonValueKind::True:
            conventions.SetProblemsSelector(pattern, std::nullopt);
            break;
        case JsonValueKind::Array:
        case JsonValueKind::String:
            // A list that names nothing selects nothing, rather than everything.
            if (std::vector<std::u16string> names = ConventionNames(problems); !names.empty())
                conventions.SetProblemsSelector(pattern, std::move(names));
            break;
        default:
            break;
        }
    }
}

std::u16string PhpLanguageServer::StringToConventionName(std::u16string_view text) {
    text = Trim(text);
    if (text.size() > 2 && Lower(text.substr(0, 3)) == u"php")
        if (std::optional<int32_t> code = ParseNumber(text.substr(3)))
            return controlflow::ConventionUtils::ConventionName(*code);
    if (std::optional<int32_t> code = ParseNumber(text))
        return controlflow::ConventionUtils::ConventionName(*code);
    return std::u16string(text);
}

} // namespace quorvale::php::languageserver
