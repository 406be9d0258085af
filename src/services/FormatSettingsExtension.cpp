/*
 * Builds the stack of formatter settings for one document and reads option texts into enumeration
 * values, code styles and use-sort flags. The stack grows outward: the request's editor options
 * lie over the stored editor settings, then come the preset, the rules, the conventions and last
 * the language features. The text readers share one path, which strips spaces and dashes and then
 * looks for a member by name before trying it as a number. Text that fits nothing gives none or
 * PSR12, not an error.
 */
#include "services/FormatSettingsExtension.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/IntelliJFormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "project/editorconfig/FileContext.h"
#include "refactoring/codeactions/UseStatements.h"
#include "text/Unicode.h"

#include <string>

namespace quorvale::languageserver::utils {

namespace settings = php::formatter::settings;
using settings::CodeStyle;
using settings::FormatSettingExtensions2;
using settings::KnownSettings;

namespace {

// Brings spellings such as "PSR-12" and "psr 12" down to a word that can match the name PSR12.
// Tabs and underscores stay.
std::u16string WithoutSpacesAndDashes(std::u16string_view text) {
    std::u16string word;
    for (char16_t c : text)
        if (c != u' ' && c != u'-')
            word += c;
    return word;
}

std::optional<int32_t> ParseInteger(std::u16string_view text) {
    bool negative = !text.empty() && text.front() == u'-';
    if (negative || (!text.empty() && text.front() == u'+'))
        text.remove_prefix(1);
    // The sign is already gone here, so a lone sign fails. Nine digits give at most 999999999,
    // which fits int32_t, so the loop below cannot overflow.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    int32_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// A member by name (ignoring case) or by a number that some member has.
std::optional<int32_t> ParseMember(const ::php::kestrune::language::nodes::EnumTypeInfo& info,
                                   std::u16string_view word) {
    for (const auto& member : info.Members)
        if (::quorvale::text::EqualsIgnoreAsciiCase(member.Name, word))
            return member.Value;
    // A number counts only when some member has it, so casting the result to the enumeration gives
    // a declared value.
    if (std::optional<int32_t> number = ParseInteger(word))
        for (const auto& member : info.Members)
            if (member.Value == *number)
                return member.Value;
    return std::nullopt;
}

} // namespace

std::optional<settings::SettingValue>
FormatSettingsExtension::ParseEnumOption(settings::FormatValueType type, std::optional<std::u16string_view> text) {
    const auto* info = settings::EnumInfoOf(type);
    if (!info || !text || text->empty())
        return std::nullopt;
    std::optional<int32_t> value = ParseMember(*info, WithoutSpacesAndDashes(*text));
    if (!value)
        return std::nullopt;
    return settings::SettingValue(settings::EnumValue{type, *value});
}

// Writes straight into `target` and adds no layer, unlike GetFormatSettings. Null options leave it
// as it was.
settings::IFormatSettings& FormatSettingsExtension::Apply(settings::IFormatSettings& target,
                                                          const protocol::FormattingOptions* options) {
    if (options) {
        FormatSettingExtensions2::SetSettingValue(target, KnownSettings::InsertSpaces, options->InsertSpaces);
        FormatSettingExtensions2::SetSettingValue(target, KnownSettings::TabSize, options->TabSize);
    }
    return target;
}

CodeStyle FormatSettingsExtension::ResolveCodeStyle(std::optional<std::u16string_view> text) {
    if (!text || text->empty())
        return CodeStyle::PSR12;
    std::u16string word = WithoutSpacesAndDashes(*text);
    // Turns "K&R" into "KaR", the member's spelling; the lookup ignores case, so "k&r" works too.
    for (char16_t& c : word)
        if (c == u'&')
            c = u'a';
    if (std::optional<int32_t> value = ParseMember(*settings::EnumInfoOf(settings::FormatValueType::CodeStyle), word))
        return static_cast<CodeStyle>(*value);
    if (::quorvale::text::EqualsIgnoreAsciiCase(word, u"wp"))
        return CodeStyle::WordPress;
    if (::quorvale::text::EqualsIgnoreAsciiCase(word, u"PSR"))
        return CodeStyle::PSR2;
    if (::quorvale::text::EqualsIgnoreAsciiCase(word, u"none"))
        return CodeStyle::Off;
    return CodeStyle::PSR12;
}

int32_t FormatSettingsExtension::ResolveSortUsesFlags(bool caseSensitiveOption, settings::IFormatSettings* settings,
                                                      bool sort, bool removeUnused) {
    using Flags = php::refactoring::codeactions::UseSortFlags;
    if (!sort && !removeUnused)
        return 0;
    int32_t flags = Flags::SeparateKinds | Flags::Alphabetic | (removeUnused ? Flags::RemoveUnused : 0);
    settings::SettingValue value;
    std::optional<bool> caseSensitive;
    // A stored value wins over the caller's option even when it is false; the option counts only
    // when nothing is found or the value does not convert.
    if (settings && settings->TryGetSettingValue(KnownSettings::ImportSortingCaseSensitive, value))
        caseSensitive = settings::FromSettingValue<bool>(value);
    if (caseSensitive.value_or(caseSensitiveOption))
        flags |= Flags::CaseSensitive;
    // A clean-up alone must not reorder the block, so both order bits go, while the other flags
    // stay.
    if (!sort)
        return flags & ~(Flags::Alphabetic | Flags::ByLength);
    // Starts from an empty value so that the case setting read above cannot be taken for an
    // ordering.
    value = settings::SettingValue();
    if (settings && settings->TryGetSettingValue(KnownSettings::ImportSorting, value)) {
        if (std::optional<settings::UseSorting> sorting = settings::FromSettingValue<settings::UseSorting>(value)) {
            // Clearing both bits first keeps the orders exclusive: a ByLength setting gives
            // ByLength without the default Alphabetic. Any other ordering leaves both off, and a
            // value that does not convert keeps Alphabetic.
            flags &= ~(Flags::Alphabetic | Flags::ByLength);
            if (*sorting == settings::UseSorting::Alphabetic)
                flags |= Flags::Alphabetic;
            else if (*sorting == settings::UseSorting::ByLength)
                flags |= Flags::ByLength;
        }
    }
    return flags;
}

std::shared_ptr<settings::IFormatSettings>
FormatSettingsExtension::GetFormatSettings(const protocol::FormattingOptions* options,
                                           std::shared_ptr<settings::IFormatSettings> parent) {
    if (!options)
        return parent;
    // The values go into a new layer, so the shared parent is not written to.
    auto layer = std::make_shared<settings::FormatSettings>(std::move(parent));
    FormatSettingExtensions2::SetSettingValue(*layer, KnownSettings::TabSize, options->TabSize);
    FormatSettingExtensions2::SetSettingValue(*layer, KnownSettings::InsertSpaces, options->InsertSpaces);
    FormatSettingExtensions2::SetSettingValue(*layer, KnownSettings::MultilineExprsIndent,
                                              settings::MultilineExpression::Indent);
    // An absent option leaves the matter to the parent; a present false is stored just like true.
    if (options->InsertFinalNewline)
        FormatSettingExtensions2::SetSettingValue(*layer, KnownSettings::EndWithNewLine, *options->InsertFinalNewline);
    return layer;
}

std::shared_ptr<settings::IFormatSettings>
FormatSettingsExtension::GetFormatSettings(const FormatOptionsSnapshot& options,
                                           const protocol::FormattingOptions* editorOptions,
                                           std::shared_ptr<editorconfig::IConventionContext> conventions,
                                           std::optional<php::syntax::LanguageFeatures> features) {
    // The order of the steps matters, since each one that applies wraps the result of those before
    // it.
    std::shared_ptr<settings::IFormatSettings> stack = GetFormatSettings(editorOptions, options.EditorSettings);
    // Off asks for no preset, and a value from Count upward names none.
    if (options.Style != CodeStyle::Off && options.Style < CodeStyle::Count)
        stack = FormatSettingExtensions2::With(stack, options.Style);
    stack = FormatSettingExtensions2::With(stack, options.Rules);
    // The IntelliJ layer gets both the conventions and the stack below it, and the conventions are
    // then laid over that layer.
    if (conventions && !conventions->IsEmpty())
        stack = FormatSettingExtensions2::With(std::make_shared<settings::IntelliJFormatSettings>(conventions, stack),
                                               conventions);
    return std::make_shared<settings::FormatSettings>(std::move(stack), false, features);
}

} // namespace quorvale::languageserver::utils
