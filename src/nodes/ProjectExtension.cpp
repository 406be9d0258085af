/*
 * Answers questions about a project and a PHP environment. Messages go through
 * TryGetProjectLogger, so a project without a logger drops them quietly. The language level starts
 * from a default, is replaced when the environment names a PHP version, and gets the short tag
 * flag added last. The root folder enumerator starts before the first folder, so MoveNext must
 * return true before Current means anything.
 */
#include "nodes/ProjectExtension.h"

#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"

namespace quorvale::php::nodes {

using syntax::LanguageFeatures;

std::shared_ptr<controlflow::ClassRefGraph> ProjectExtension::GetClassRefGraph(const project::IProject* project) {
    if (!project)
        throw ArgumentNullException("project");
    return controlflow::ClassRefGraph::Get(project->Tables());
}

std::shared_ptr<const project::IProjectLogger> ProjectExtension::TryGetProjectLogger(const project::IProject* project) {
    // A dynamic_cast of null gives null, so a null project simply has no logger and the two log
    // methods do nothing.
    const auto* withLogger = dynamic_cast<const project::IProjectWithLogger*>(project);
    return withLogger ? withLogger->Logger() : nullptr;
}

void ProjectExtension::LogError(const project::IProject* project, std::u16string_view message) {
    if (auto logger = TryGetProjectLogger(project))
        logger->Log(true, message);
}

void ProjectExtension::LogMessage(const project::IProject* project, std::u16string_view message) {
    if (auto logger = TryGetProjectLogger(project))
        logger->Log(false, message);
}

bool ProjectExtension::TryGetShortOpenTagsSetting(const environments::IPhpEnvironment*, bool& value) {
    value = false;
    return false;
}

LanguageFeatures ProjectExtension::GetLanguageFeaturesForEnvironment(const environments::IPhpEnvironment* environment,
                                                                     std::optional<bool> shortOpenTags) {
    const environments::PhpEnvironmentId* id = environment ? &environment->EnvironmentId() : nullptr;
    bool shortTags = false;
    // An explicit value wins over the environment's setting, and the version rule comes last.
    if (shortOpenTags) {
        shortTags = *shortOpenTags;
    } else if (bool setting = false; TryGetShortOpenTagsSetting(environment, setting)) {
        shortTags = setting;
    } else if (id) {
        // PHP 5.6 gives true and 7.0 false; PHP without a known version gives false, and a non-PHP
        // language true.
        shortTags = (id->PhpVersion && id->PhpVersion->Major < 7) || !id->IsPhp();
    }
    LanguageFeatures level = LanguageFeatures::PhpLevel84;
    // The result can be ignored, since an unknown major number writes the 8.4 level itself.
    if (id && id->IsPhp() && id->PhpVersion)
        TryGetLanguageFeaturesForPhpVersion(id->PhpVersion->Major, id->PhpVersion->Minor, level);
    return shortTags ? level | LanguageFeatures::AllowShortOpenTag : level;
}

bool ProjectExtension::TryGetLanguageFeaturesForPhpVersion(int32_t major, int32_t minor, LanguageFeatures& features) {
    using F = LanguageFeatures;
    if (major == 5) {
        features = minor < 5 ? F::PhpLevel54 : minor == 5 ? F::PhpLevel55 : F::PhpLevel56;
        return true;
    }
    if (major == 7) {
        static constexpr F levels[] = {F::PhpLevel70, F::PhpLevel71, F::PhpLevel72, F::PhpLevel73};
        // The bounds keep the index within 0 to 3: minor 2 reads levels[2], while 4 and above give
        // PhpLevel74 and negatives PhpLevel70.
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

ProjectExtension::ProjectRootDirsEnumerator::ProjectRootDirsEnumerator(const project::IProjectFolder* project,
                                                                       bool skipEmpty)
    : project_(project), isWorkspace_(false), skipEmpty_(skipEmpty) {
    if (const auto* workspace = dynamic_cast<const project::IWorkspaceFolders*>(project)) {
        folders_ = workspace->WorkspaceFolders();
        isWorkspace_ = true;
    }
}

bool ProjectExtension::ProjectRootDirsEnumerator::MoveNext() {
    if (!isWorkspace_) {
        // Runs at most once per enumerator: index_ goes from -1 to 0 here, so a second call falls
        // through to the end.
        while (index_ < 0) {
            index_ = 0;
            current_ = project_ ? project_->ProjectDir() : text::SharedString();
            if (skipEmpty_ && current_.IsEmpty())
                break;
            return true;
        }
        current_ = {};
        return false;
    }
    // Adding one first turns the starting -1 into 0 before the unsigned cast, and an empty list
    // ends at once.
    while (static_cast<std::size_t>(index_ + 1) < folders_.size()) {
        ++index_;
        const auto& folder = folders_[static_cast<std::size_t>(index_)];
        current_ = folder ? folder->ProjectDir() : text::SharedString();
        if (skipEmpty_ && current_.IsEmpty())
            continue;
        return true;
    }
    current_ = {};
    return false;
}

} // namespace quorvale::php::nodes
