// The code lenses above a document's declarations: reference counts,
// implementations or overrides, trait uses and the overridden method. A
// lens's count is computed when the editor resolves it, through the peek
// command it opens; only the base-implementation lens is complete at once.
#pragma once

#include "protocol/CodeLens.h"
#include "server/commands/PeekCodeLensNodesCommand.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class ICodeLensProvider {
public:
    using CodeLens = ::quorvale::languageserver::protocol::CodeLens;
    virtual ~ICodeLensProvider() = default;
    /// The lenses of an open document's parsed file, in declaration order.
    virtual std::vector<CodeLens> CollectCodeLens(PhpLanguageServer& server, const nodes::GlobalCodeNode* file,
                                                  std::stop_token cancel) const = 0;
    /// The lens with its command; none when the provider resolves nothing.
    virtual std::optional<CodeLens> ResolveCodeLensAsync(CodeLens lens, PhpLanguageServer& server,
                                                         std::stop_token cancel) const = 0;
};

/// Stands in while lenses are off.
class EmptyCodeLensProvider final : public ICodeLensProvider {
public:
    std::vector<CodeLens> CollectCodeLens(PhpLanguageServer&, const nodes::GlobalCodeNode*,
                                          std::stop_token) const override {
        return {};
    }
    std::optional<CodeLens> ResolveCodeLensAsync(CodeLens, PhpLanguageServer&, std::stop_token) const override {
        return std::nullopt;
    }
};

class CodeLensProvider final : public ICodeLensProvider {
public:
    using Data = CodeLens::Data;
    using Kind = CodeLens::CodeLensCommand;
    using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
    using Command = ::quorvale::languageserver::protocol::Command;
    using Position = ::quorvale::languageserver::protocol::Position;
    using TitleFunction = std::u16string (*)(int32_t count, NodeKind kind);

    /// The peek commands whose counts the lenses show.
    struct Handlers {
        std::shared_ptr<PeekCodeLensNodesCommand> References;
        std::shared_ptr<PeekCodeLensNodesCommand> BaseImplementation;
        std::shared_ptr<PeekCodeLensNodesCommand> Implementations;
        std::shared_ptr<PeekCodeLensNodesCommand> TraitUses;
    };

    /// Every handler is needed: a missing one fails naming "handlers".
    explicit CodeLensProvider(Handlers handlers);

    /// A null file fails naming "finfo". A file outside a project container,
    /// or without an open unit and tree, has no lenses. A stop requested
    /// before a type fails with an operation-cancelled error.
    std::vector<CodeLens> CollectCodeLens(PhpLanguageServer& server, const nodes::GlobalCodeNode* file,
                                          std::stop_token cancel) const override;
    /// A lens with a command or without data comes back unchanged; any other
    /// gets the command of its kind, none when its element no longer exists.
    std::optional<CodeLens> ResolveCodeLensAsync(CodeLens lens, PhpLanguageServer& server,
                                                 std::stop_token cancel) const override;

    /// The command of the data's kind at `position`; none for `None` or an
    /// unknown kind.
    std::optional<Command> ResolveCommandAsync(PhpLanguageServer& server, const Data& data, Position position,
                                               std::stop_token cancel) const;
    /// The handler's command titled by the count of the data's element.
    std::optional<Command> CreateCommandAsync(PhpLanguageServer& server, const Data& data,
                                              PeekCodeLensNodesCommand& handler, TitleFunction title, Position position,
                                              std::stop_token cancel) const;

    /// The title of a lens kind for a count ("1 reference", "2 overrides", "prototype").
    static std::u16string Title(Kind kind, int32_t count, NodeKind nodeKind);

private:
    Handlers handlers_;
};

} // namespace quorvale::php::languageserver
