// The four peek commands behind the code lenses: each finds the places of a
// declaration that the editor names by file, name, type and kind, and sends
// them to the editor's peek view ("quorvale/peekLocations"). The lenses ask
// the same handlers for the counts in their titles.
#pragma once

#include "protocol/Command.h"
#include "protocol/Position.h"
#include "refactoring/NodeReference.h"
#include "server/commands/CommandHandler.h"
#include "syntax/NodeKind.h"

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::codesense::parser {
class INodeInfo;
}
namespace quorvale::php::nodes::project {
class IProject;
}
namespace quorvale::php::syntax {
class Name;
class QualifiedName;
} // namespace quorvale::php::syntax

namespace quorvale::php::languageserver {

class WorkspaceProject;

/// The searches the peek commands run, over the whole project of the
/// element. The server's own reaches the reference finders; tests put
/// doubles answering fixed references in its place.
class IPeekSearches {
public:
    using NodeReference = refactoring::NodeReference;
    using INodeInfo = codesense::parser::INodeInfo;
    virtual ~IPeekSearches() = default;
    virtual std::vector<NodeReference> References(PhpLanguageServer& server, WorkspaceProject& workspace,
                                                  const INodeInfo& element) = 0;
    virtual std::vector<NodeReference> Implementations(PhpLanguageServer& server, WorkspaceProject& workspace,
                                                       const INodeInfo& element) = 0;
    /// The declarations the method overrides, looked up in `project`.
    virtual std::vector<NodeReference> Prototypes(const nodes::project::IProject* project,
                                                  const syntax::QualifiedName& typeName,
                                                  const syntax::Name& methodName) = 0;

    /// The server's searches.
    static std::shared_ptr<IPeekSearches> Default();
};

class PeekCodeLensNodesCommand : public CommandHandler {
public:
    using NodeReference = refactoring::NodeReference;
    using INodeInfo = codesense::parser::INodeInfo;
    using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

    explicit PeekCodeLensNodesCommand(std::shared_ptr<IPeekSearches> searches);

    /// Arguments [uri, "line:character", element name, type name, kind]:
    /// fewer than five, or a kind or position that does not parse, fail. An
    /// element the uri's project does not know sends nothing. The result is null.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

    /// The places this peek lists.
    virtual std::vector<NodeReference> Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                               const INodeInfo& element) = 0;
    /// The number of places a lens shows; the base counts `Resolve`. A stop
    /// requested fails with an operation-cancelled error.
    virtual int32_t ResolveCountAsync(PhpLanguageServer& server, WorkspaceProject& workspace, const INodeInfo& element,
                                      std::stop_token cancel);

    /// A command of this handler with the five arguments `Invoke` reads.
    ::quorvale::languageserver::protocol::Command CreateCommand(std::u16string title, std::u16string_view uri,
                                                                ::quorvale::languageserver::protocol::Position position,
                                                                std::u16string_view elementName,
                                                                std::u16string_view typeName, NodeKind kind) const;

protected:
    IPeekSearches& Searches() const noexcept { return *searches_; }

private:
    std::shared_ptr<IPeekSearches> searches_;
};

/// Definite references that are not declarations.
class PeekReferencesCommand final : public PeekCodeLensNodesCommand {
public:
    using PeekCodeLensNodesCommand::PeekCodeLensNodesCommand;
    static constexpr std::u16string_view Name = u"quorvale:peekReferences";
    std::u16string_view Command() const noexcept override { return Name; }
    std::vector<NodeReference> Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                       const INodeInfo& element) override;
    /// A member of a type declared in an open document is counted by that
    /// document's background counters; anything else by `Resolve`.
    int32_t ResolveCountAsync(PhpLanguageServer& server, WorkspaceProject& workspace, const INodeInfo& element,
                              std::stop_token cancel) override;
};

/// The declarations among the implementations (subtypes, overrides).
class PeekImplementationsCommand final : public PeekCodeLensNodesCommand {
public:
    using PeekCodeLensNodesCommand::PeekCodeLensNodesCommand;
    static constexpr std::u16string_view Name = u"quorvale:peekImplementations";
    std::u16string_view Command() const noexcept override { return Name; }
    std::vector<NodeReference> Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                       const INodeInfo& element) override;
};

/// The references that are trait use clauses or lie in one.
class PeekTraitUsesCommand final : public PeekCodeLensNodesCommand {
public:
    using PeekCodeLensNodesCommand::PeekCodeLensNodesCommand;
    static constexpr std::u16string_view Name = u"quorvale:peekTraitUses";
    std::u16string_view Command() const noexcept override { return Name; }
    std::vector<NodeReference> Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                       const INodeInfo& element) override;
};

/// The prototypes of a method with exactly one type name; nothing for any
/// other element.
class PeekBaseImplementationCommand final : public PeekCodeLensNodesCommand {
public:
    using PeekCodeLensNodesCommand::PeekCodeLensNodesCommand;
    static constexpr std::u16string_view Name = u"quorvale:peekBaseImplementation";
    std::u16string_view Command() const noexcept override { return Name; }
    std::vector<NodeReference> Resolve(PhpLanguageServer& server, WorkspaceProject& workspace,
                                       const INodeInfo& element) override;
};

} // namespace quorvale::php::languageserver
