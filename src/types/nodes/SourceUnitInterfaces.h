// What the type model asks of the source unit a syntax tree belongs to. The
// syntax layer's `SourceUnit` cannot name these, so the type model finds
// them on the unit it reaches from an element.
#pragma once

#include <memory>
#include <vector>

namespace quorvale::php::doccomments {
class TypeAliasTag;
}
namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::nodes {

/// A unit with file-level PHPDoc type aliases: the file's own global aliases,
/// then those its project's configuration gives the file's folder.
class ISourceUnitWithTypeDefs {
public:
    virtual ~ISourceUnitWithTypeDefs() = default;
    /// The tags stay valid while the unit is held.
    virtual std::vector<const doccomments::TypeAliasTag*> TypeDefs() const = 0;
};

/// A unit that knows the project it belongs to.
class ISourceUnitWithProject {
public:
    virtual ~ISourceUnitWithProject() = default;
    /// Null when the unit belongs to no project, or to one that is gone: the
    /// project owns its units, so a unit never keeps its project alive.
    virtual std::shared_ptr<const project::IProject> Project() const = 0;
};

} // namespace quorvale::php::nodes
