#include "server/PhpEnvironment.h"

namespace quorvale::php::languageserver {

using syntax::LanguageFeatures;

std::shared_ptr<const PhpEnvironment> PhpEnvironment::Initial() {
    return std::make_shared<const PhpEnvironment>(u"Built-in", u"PHP", DefaultVersion(), 0);
}

std::shared_ptr<const PhpEnvironment> PhpEnvironment::WithPhpVersion(const std::shared_ptr<const PhpEnvironment>& env,
                                                                     std::optional<languageserver::Version> version) {
    if (env->id_.PhpVersion == version)
        return env;
    return std::make_shared<const PhpEnvironment>(env->id_.Name, env->id_.LanguageName, version, env->shortOpenTags_);
}

std::shared_ptr<const PhpEnvironment>
PhpEnvironment::WithShortOpenTags(const std::shared_ptr<const PhpEnvironment>& env, int32_t mode) {
    if (env->shortOpenTags_ == mode)
        return env;
    return std::make_shared<const PhpEnvironment>(env->id_.Name, env->id_.LanguageName, env->id_.PhpVersion, mode);
}

LanguageFeatures PhpEnvironment::GetLanguageFeatures(std::optional<bool> shortOpenTags) const {
    const std::optional<Version>& version = id_.PhpVersion;
    bool shortTags = shortOpenTags ? *shortOpenTags : (version && version->Major < 7) || !id_.IsPhp();
    LanguageFeatures level = LanguageFeatures::PhpLevel84;
    if (id_.IsPhp() && version)
        TryGetLanguageFeaturesForPhpVersion(version->Major, version->Minor, level);
    return shortTags ? level | LanguageFeatures::AllowShortOpenTag : level;
}

bool PhpEnvironment::TryGetLanguageFeaturesForPhpVersion(int32_t major, int32_t minor, LanguageFeatures& features) {
    using F = LanguageFeatures;
    if (major == 5) {
        features = minor < 5 ? F::PhpLevel54 : minor == 5 ? F::PhpLevel55 : F::PhpLevel56;
        return true;
    }
    if (major == 7) {
        static constexpr F levels[] = {F::PhpLevel70, F::PhpLevel71, F::PhpLevel72, F::PhpLevel73};
        features = minor <= 0 ? F::PhpLevel70 : minor < 4 ? levels[minor] : F::PhpLevel74;
        return true;
    }
    if (major == 8) {
        static constexpr F levels[] = {F::PhpLevel80, F::PhpLevel81, F::PhpLevel82, F::PhpLevel83, F::PhpLevel84};
        features = minor <= 0 ? F::PhpLevel80 : minor < 5 ? levels[minor] : F::PhpLevel85;
        return true;
    }
    features = F::PhpLevel84;
    return false;
}

} // namespace quorvale::php::languageserver
