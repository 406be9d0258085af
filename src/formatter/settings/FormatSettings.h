// A plain settings source: values by setting name (ignoring case), code
// actions it recommends, an optional parent asked for what it does not hold,
// and a language level that hides settings the document's PHP cannot use.
//
// Threads: request and formatting threads read while configuration changes
// write, so the values and the recommended actions sit under one
// reader-writer lock. The parent is fixed at construction.
#pragma once

#include "formatter/settings/IFormatCodeActions.h"
#include "formatter/settings/IFormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "project/InvariantText.h"
#include "syntax/LanguageFeatures.h"

#include <array>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::formatter::settings {

class FormatSettings final : public IFormatSettings, public IFormatCodeActions {
public:
    /// Every level up to PHP 8.4: no setting is hidden.
    static constexpr syntax::LanguageFeatures AllFeatures = syntax::LanguageFeatures::PhpLevel84;

    explicit FormatSettings(std::shared_ptr<IFormatSettings> parent = nullptr, bool readOnly = false,
                            std::optional<syntax::LanguageFeatures> features = std::nullopt);

    /// A missing entry or a stored null asks the parent. A value found for a
    /// setting whose language level the features lack reads as not set.
    bool TryGetSettingValue(std::u16string_view name, SettingValue& value) override;
    bool TryGetSettingValue(const IFormatSettingDefinition& setting, SettingValue& value) override;
    /// A null value is stored too; reads then fall through to the parent. A
    /// read-only object refuses other values (`InvalidOperationException`).
    void SetSettingValue(std::u16string_view name, SettingValue value) override;
    void SetSettingValue(const IFormatSettingDefinition& setting, SettingValue value) override;
    /// A read-only object refuses to remove a non-null value.
    bool RemoveSettingValue(std::u16string_view name) override;

    /// The own entry, else the parent's answer, else false.
    bool IsRecommendedCodeAction(std::u16string_view name) override;
    IFormatCodeActions* CodeActions() noexcept override { return this; }
    void SetRecommendedCodeAction(std::u16string_view name, bool recommended);

    /// The severity text stored for a code action's rule key ("php_sort_uses")
    /// by this object (not its parent).
    void SetCodeActionSeverity(std::u16string_view ruleKey, std::u16string severity);
    std::optional<std::u16string> TryGetCodeActionSeverity(std::u16string_view ruleKey) const;

    /// A copy of the own (name, value) pairs.
    std::vector<std::pair<std::u16string, SettingValue>> GetSettingValues() const;

    const std::shared_ptr<IFormatSettings>& Parent() const noexcept { return parent_; }
    bool IsReadOnly() const noexcept { return readOnly_; }
    syntax::LanguageFeatures Features() const noexcept { return features_; }

private:
    template <class Map>
    using Keyed = std::unordered_map<std::u16string, Map, utils::IgnoreCaseHash, utils::IgnoreCaseEqual>;

    // A known setting's value lives in the slot of its ordinal, so building a
    // layer (a code style writes dozens of values) allocates no entries and a
    // read by definition hashes nothing; other names go to the map.
    struct Slot {
        bool Present = false;
        SettingValue Value;
    };

    bool TryGetOwn(const IFormatSettingDefinition* setting, std::u16string_view name, SettingValue& value) const;
    bool Hidden(const IFormatSettingDefinition* setting) const noexcept;

    mutable std::shared_mutex mutex_;
    std::array<Slot, KnownSettings::Count> known_;
    Keyed<SettingValue> values_;
    Keyed<bool> codeActions_;
    Keyed<std::u16string> severities_;
    const std::shared_ptr<IFormatSettings> parent_;
    const bool readOnly_;
    const syntax::LanguageFeatures features_;
};

} // namespace quorvale::php::formatter::settings
