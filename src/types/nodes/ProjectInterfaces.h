// What the semantic model asks of the project a file belongs to.
#pragma once

#include "text/EventSource.h"
#include "text/SharedString.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/FrameworkInterfaces.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::project {

class IPharProject;
class IReference;

/// Marks the root declaration node of one project file.
class IFileInfo {
public:
    virtual ~IFileInfo() = default;
    /// The file's path: the node's key in its project's node store.
    virtual text::SharedString FilePath() const = 0;
};

/// The key of one project setting; the settings table defines the keys.
class IPropertyKey {
public:
    virtual ~IPropertyKey() = default;
};

class IProjectSettingsStorage {
public:
    virtual ~IProjectSettingsStorage() = default;
    /// The setting's value, of the key's value type; empty when unset.
    virtual std::any GetProperty(const IPropertyKey& key) const = 0;
};

using ReferenceList = std::vector<std::shared_ptr<const IReference>>;

class IProjectFolder {
public:
    virtual ~IProjectFolder() = default;
    virtual text::SharedString ProjectDir() const = 0;
    /// Null when the folder tracks no frameworks; valid while the folder is held.
    virtual const frameworks::IProjectFrameworks* Frameworks() const = 0;
    /// Null without settings; valid while the folder is held.
    virtual const IProjectSettingsStorage* Settings() const = 0;
};

/// Declarations a project refers to: the library, packages, archives.
class IReference : public virtual INodesCollection {
public:
    /// The referenced tables.
    virtual ReferenceList References() const = 0;
};

class IProject : public virtual IProjectFolder, public virtual IReference {
public:
    /// The project's tables together with its references.
    virtual std::shared_ptr<const tables::ITables> Tables() const = 0;
    virtual std::vector<std::shared_ptr<const IFileInfo>> Files() const = 0;
    virtual std::shared_ptr<const IFileInfo> File(std::u16string_view path) const = 0;
    virtual utils::EventSource<const environments::EnvironmentChangedEventArgs&>& EnvironmentChanged() const = 0;

    const IProject* AsProject() const override { return this; }
    virtual const IPharProject* AsPharProject() const { return nullptr; }
};

/// A project read from a phar archive.
class IPharProject : public virtual IProject {
public:
    virtual text::SharedString PharFilePath() const = 0;
    /// The text of one entry of the archive, or none.
    virtual std::optional<std::u16string> GetPharEntryContent(std::u16string_view entryPath) const = 0;

    const IPharProject* AsPharProject() const override { return this; }
};

/// A project or library whose files may include phar archives.
class IProjectWithPharFiles {
public:
    virtual ~IProjectWithPharFiles() = default;
    /// The project over the archive at `path`, or null.
    virtual std::shared_ptr<const IPharProject> GetPharFile(std::u16string_view path) const = 0;
};

/// Raised when a set of references changed; names the project it belongs
/// to, or none.
struct ReferencesChangedEventArgs {
    const IProject* Project = nullptr;
};

class IProjectReferences {
public:
    virtual ~IProjectReferences() = default;
    virtual ReferenceList References() const = 0;
    virtual utils::EventSource<const ReferencesChangedEventArgs&>& ReferencesChanged() const = 0;
};

} // namespace quorvale::php::nodes::project

namespace quorvale::php::nodes::providers {

/// The data a Blade component gives the file that renders it; the framework
/// support gives it members.
class IBladeComponentData {
public:
    virtual ~IBladeComponentData() = default;
};

class IBladeFileScopeProvider {
public:
    virtual ~IBladeFileScopeProvider() = default;
    /// The component data that belongs to a Blade file, or null.
    virtual std::shared_ptr<const IBladeComponentData>
    GetCorrespondingComponentData(std::u16string_view bladeFile) const = 0;
};

} // namespace quorvale::php::nodes::providers
