/*
 * Derives changed environments from existing ones and passes language-level questions on to
 * ProjectExtension. A derived environment is a new shared object, so a reader that still holds the
 * old pointer keeps a consistent value.
 */
#include "server/PhpEnvironment.h"

#include "nodes/ProjectExtension.h"

namespace quorvale::php::languageserver {

using syntax::LanguageFeatures;

std::shared_ptr<const PhpEnvironment> PhpEnvironment::Initial() {
    return std::make_shared<const PhpEnvironment>(u"Built-in", u"PHP", DefaultVersion(), 0);
}

std::shared_ptr<const PhpEnvironment> PhpEnvironment::WithPhpVersion(const std::shared_ptr<const PhpEnvironment>& env,
                                                                     std::optional<languageserver::Version> version) {
    // The optionals are compared as a whole: no version equals no version, while asking for 8.3.0
    // on an environment that has none yields a copy. The environment passed in must not be null.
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
    return nodes::ProjectExtension::GetLanguageFeaturesForEnvironment(this, shortOpenTags);
}

bool PhpEnvironment::TryGetLanguageFeaturesForPhpVersion(int32_t major, int32_t minor, LanguageFeatures& features) {
    return nodes::ProjectExtension::TryGetLanguageFeaturesForPhpVersion(major, minor, features);
}

} // namespace quorvale::php::languageserver
