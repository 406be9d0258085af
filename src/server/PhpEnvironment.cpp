#include "server/PhpEnvironment.h"

namespace quorvale::php::languageserver {

using syntax::LanguageFeatures;

namespace {

bool IsPhpLanguage(const std::u16string& language) {
    if (language.size() != 3)
        return false;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return lower(language[0]) == u'p' && lower(language[1]) == u'h' && lower(language[2]) == u'p';
}

} // namespace

std::shared_ptr<const PhpEnvironment> PhpEnvironment::Initial() {
    return std::make_shared<const PhpEnvironment>(u"Built-in", u"PHP", DefaultVersion(), 0);
}

std::shared_ptr<const PhpEnvironment> PhpEnvironment::WithPhpVersion(const std::shared_ptr<const PhpEnvironment>& env,
                                                                     std::optional<languageserver::Version> version) {
    if (env->version_ == version)
        return env;
    return std::make_shared<const PhpEnvironment>(env->name_, env->language_, version, env->shortOpenTags_);
}

std::shared_ptr<const PhpEnvironment>
PhpEnvironment::WithShortOpenTags(const std::shared_ptr<const PhpEnvironment>& env, int32_t mode) {
    if (env->shortOpenTags_ == mode)
        return env;
    return std::make_shared<const PhpEnvironment>(env->name_, env->language_, env->version_, mode);
}

LanguageFeatures PhpEnvironment::GetLanguageFeatures(std::optional<bool> shortOpenTags) const {
    bool shortTags = shortOpenTags
                         ? *shortOpenTags
                         : (version_ && version_->Major < 7) || (!language_.empty() && !IsPhpLanguage(language_));
    LanguageFeatures level = LanguageFeatures::PhpLevel84;
    if ((language_.empty() || IsPhpLanguage(language_)) && version_)
        TryGetLanguageFeaturesForPhpVersion(version_->Major, version_->Minor, level);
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
