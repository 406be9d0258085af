// The PHP the workspace is written for: an immutable value of the
// environment's name, language and PHP version and the short-open-tag mode
// (0 automatic, 1 on, 2 off). Settings replace it as a whole.
#pragma once

#include "syntax/LanguageFeatures.h"
#include "text/Version.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::languageserver {

using text::Version;

class PhpEnvironment final : public nodes::environments::IPhpEnvironment {
public:
    PhpEnvironment(std::u16string name, std::u16string language, std::optional<languageserver::Version> version,
                   int32_t shortOpenTags)
        : id_{std::move(name), std::move(language), version}, shortOpenTags_(shortOpenTags) {}

    /// "Built-in", "PHP", 8.4.0, automatic short open tags.
    static std::shared_ptr<const PhpEnvironment> Initial();
    static languageserver::Version DefaultVersion() { return {8, 4, 0}; }

    const nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }
    const std::u16string& Name() const noexcept { return id_.Name; }
    const std::u16string& Language() const noexcept { return id_.LanguageName; }
    const std::optional<languageserver::Version>& PhpVersion() const noexcept { return id_.PhpVersion; }
    int32_t ShortOpenTags() const noexcept { return shortOpenTags_; }

    /// The same object when the value is unchanged, else a changed copy.
    static std::shared_ptr<const PhpEnvironment> WithPhpVersion(const std::shared_ptr<const PhpEnvironment>& env,
                                                                std::optional<languageserver::Version> version);
    static std::shared_ptr<const PhpEnvironment> WithShortOpenTags(const std::shared_ptr<const PhpEnvironment>& env,
                                                                   int32_t mode);

    /// The language level of this environment (the semantic model's rules
    /// over `IPhpEnvironment`), with short open tags when `shortOpenTags`
    /// says so (when it has no value: on for PHP below 7 or a language other
    /// than PHP).
    syntax::LanguageFeatures GetLanguageFeatures(std::optional<bool> shortOpenTags) const;
    /// The level of a PHP version; false (and 8.4's level) for an unknown major.
    static bool TryGetLanguageFeaturesForPhpVersion(int32_t major, int32_t minor, syntax::LanguageFeatures& features);

private:
    nodes::environments::PhpEnvironmentId id_;
    int32_t shortOpenTags_;
};

} // namespace quorvale::php::languageserver
