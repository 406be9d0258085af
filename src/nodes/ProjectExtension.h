// What the semantic model asks of a project as a whole: its class graph, its
// logger, a framework of a kind, its root folders, and the language level of
// a PHP environment.
#pragma once

#include "syntax/LanguageFeatures.h"
#include "text/SharedString.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}

namespace quorvale::php::syntax::ast {
class Expression;
}

namespace quorvale::php::nodes::project {

/// Where a project writes its messages.
class IProjectLogger {
public:
    virtual ~IProjectLogger() = default;
    virtual void Log(bool isError, std::u16string_view message) const = 0;
};

/// A project that keeps a logger offers it through this interface.
class IProjectWithLogger {
public:
    virtual ~IProjectWithLogger() = default;
    virtual std::shared_ptr<const IProjectLogger> Logger() const = 0;
};

/// A project made of several workspace folders.
class IWorkspaceFolders {
public:
    virtual ~IWorkspaceFolders() = default;
    virtual std::vector<std::shared_ptr<const IProjectFolder>> WorkspaceFolders() const = 0;
};

} // namespace quorvale::php::nodes::project

namespace quorvale::php::nodes {

class ProjectExtension {
public:
    ProjectExtension() = delete;

    /// The class graph of the project's tables; a null project fails with an
    /// argument-null error naming "project".
    static std::shared_ptr<controlflow::ClassRefGraph> GetClassRefGraph(const project::IProject* project);

    /// The method or function a PHP callable value names: "Class::method",
    /// a function name (called, or after `__NAMESPACE__ .`), or a two-item
    /// array of a class name (string, `X::class` or an object) and a method
    /// name, or a variable holding a closure or an invokable object. A null
    /// project fails with an argument-null error naming "project". Objects and
    /// variables are read from the analysis of their routine.
    static bool TryResolveCallable(const project::IProject* project, const syntax::ast::Expression* expression,
                                   std::shared_ptr<const tables::ITableFunction>& callable);
    /// The method of that class (or of a sub-type), or null.
    static std::shared_ptr<const tables::ITableFunction> TryResolveCallable(const project::IProject* project,
                                                                            const syntax::QualifiedName& className,
                                                                            std::u16string_view methodName);

    /// The project's logger, or null.
    static std::shared_ptr<const project::IProjectLogger> TryGetProjectLogger(const project::IProject* project);
    static void LogError(const project::IProject* project, std::u16string_view message);
    static void LogMessage(const project::IProject* project, std::u16string_view message);

    /// The first framework of the project that is a T, or null.
    template <class T>
    static std::shared_ptr<const T> TryGetFramework(const project::IProjectFolder* project) {
        const frameworks::IProjectFrameworks* collection = project ? project->Frameworks() : nullptr;
        std::shared_ptr<const frameworks::FrameworkList> list = collection ? collection->Frameworks() : nullptr;
        if (!list)
            return nullptr;
        for (const auto& framework : *list)
            if (auto typed = std::dynamic_pointer_cast<const T>(framework))
                return typed;
        return nullptr;
    }

    /// The language level of an environment, with short open tags when
    /// `shortOpenTags` says so (without a value: on for PHP below 7 and for a
    /// language other than PHP). A null environment gives 8.4's level.
    static syntax::LanguageFeatures GetLanguageFeaturesForEnvironment(const environments::IPhpEnvironment* environment,
                                                                      std::optional<bool> shortOpenTags = {});
    /// The level of a PHP version; false, with 8.4's level, for an unknown major number.
    static bool TryGetLanguageFeaturesForPhpVersion(int32_t major, int32_t minor, syntax::LanguageFeatures& features);
    /// No separate setting is read: always false.
    static bool TryGetShortOpenTagsSetting(const environments::IPhpEnvironment* environment, bool& value);

    /// The root folders of a project: each workspace folder of a workspace
    /// project, else the project's own folder once.
    class ProjectRootDirsEnumerator {
    public:
        ProjectRootDirsEnumerator(const project::IProjectFolder* project, bool skipEmpty);
        bool MoveNext();
        /// Missing for a folder without a path (when empty ones are not skipped).
        const text::SharedString& Current() const noexcept { return current_; }

    private:
        const project::IProjectFolder* project_;
        std::vector<std::shared_ptr<const project::IProjectFolder>> folders_;
        bool isWorkspace_;
        bool skipEmpty_;
        int32_t index_ = -1;
        text::SharedString current_;
    };
};

} // namespace quorvale::php::nodes
