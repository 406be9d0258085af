// The node store of a project as its followers see it: one node per file,
// events for each change, and the flags that travel with every update.
#pragma once

#include "text/EnumFlags.h"
#include "text/EventSource.h"
#include "text/SharedString.h"
#include "types/nodes/ProjectInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace quorvale::php::nodes::project {

enum class ContainerUpdateFlags : int32_t {
    None = 0,
    /// The file had no node before.
    Added = 1,
    /// An existing node was replaced.
    Updated = 2,
    /// Set by the caller: the file's declarations did not change.
    NoChange = 4,
    /// The file is open in the editor.
    ChangedInEditor = 8,
    /// Set by the caller: the file has syntax errors.
    ContainsErrors = 16,
};
QV_ENUM_FLAGS(ContainerUpdateFlags)

/// A node stored (added or replaced). Raised on the updating thread after the
/// store changed; `Text` is valid only during the call.
struct NodeUpdatedEventArgs {
    std::shared_ptr<const IFileInfo> Node;
    /// The node's key: `Node->FilePath()`.
    text::SharedString FilePath;
    std::u16string_view Text;
    ContainerUpdateFlags Flags = ContainerUpdateFlags::None;
};

/// A node removed from the store (not raised when a disposed project drops
/// its nodes).
struct NodeRemovedEventArgs {
    /// The key the node was stored under.
    text::SharedString FilePath;
    std::shared_ptr<const IFileInfo> Node;
};

class IProjectContainer : public virtual IProject {
public:
    using NodeUpdatedEvent = utils::EventSource<const NodeUpdatedEventArgs&>;
    using NodeRemovedEvent = utils::EventSource<const NodeRemovedEventArgs&>;

    /// The node of the file, or null (also for an empty path).
    virtual std::shared_ptr<const IFileInfo> GetNode(std::u16string_view path) const = 0;
    /// Adds or replaces the node of `node->FilePath()`. A missing node fails
    /// with an argument-null error naming "IFileInfo", a missing text naming
    /// "String".
    virtual void UpdateNode(std::shared_ptr<const IFileInfo> node, std::optional<std::u16string_view> text,
                            ContainerUpdateFlags flags) = 0;
    /// True when a node was removed; false for an empty or unknown path.
    virtual bool RemoveNode(std::u16string_view path) = 0;
    /// Removes the nodes of the directory and everything below it.
    virtual void RemoveNodesWithinDirectory(std::u16string_view directory) = 0;

    virtual NodeUpdatedEvent& NodeUpdated() const = 0;
    virtual NodeRemovedEvent& NodeRemoved() const = 0;
};

} // namespace quorvale::php::nodes::project
