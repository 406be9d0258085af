// The capabilities announced in the "initialize" result. Object members and
// optional booleans start missing (left out), plain booleans false; the
// workspace member starts with its nested defaults.
#pragma once

#include "protocol/CompletionOptions.h"
#include "protocol/DocumentLinkOptions.h"
#include "protocol/DocumentOnTypeFormattingOptions.h"
#include "protocol/InlayHintOptions.h"
#include "protocol/SemanticTokensOptions.h"
#include "protocol/SignatureHelpOptions.h"
#include "protocol/TextDocumentSyncOptions.h"
#include "support/AnyValue.h"
#include "support/JsonMember.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

// An optional boolean has three states here: missing, false and true. Setting one to false is
// therefore not the same as leaving it alone. For the option objects, being present is itself the
// announcement, even if their own fields keep their defaults.
struct ServerCapabilities {
    // Assigning a default-constructed object announces code actions with no kinds listed and an
    // explicit false for resolving.
    struct CodeActionOptions {
        std::optional<std::vector<std::u16string>> codeActionKinds;
        bool resolveProvider = false;

        static constexpr auto JsonMembers() {
            return std::tuple{jsonrpc::Member("codeActionKinds", &CodeActionOptions::codeActionKinds),
                              jsonrpc::Member("resolveProvider", &CodeActionOptions::resolveProvider)};
        }
    };

    // Unlike the flag in CodeActionOptions, this one can be missing, so code lenses can be
    // announced without saying anything about resolving them.
    struct CodeLensOptions {
        std::optional<bool> resolveProvider;

        static constexpr auto JsonMembers() {
            return std::tuple{jsonrpc::Member("resolveProvider", &CodeLensOptions::resolveProvider)};
        }
    };

    struct RenameOptions {
        // Concerns the prepare step that a client may ask for before a rename. Renaming itself is
        // announced by the presence of the enclosing object, so false here does not withdraw it.
        bool PrepareProvider = false;

        static constexpr auto JsonMembers() {
            return std::tuple{jsonrpc::Member("prepareProvider", &RenameOptions::PrepareProvider)};
        }
    };

    struct ExecuteCommandOptions {
        // The command names a client may send back in "workspace/executeCommand"; a name not
        // listed here is one the client has not been told about.
        std::optional<std::vector<std::u16string>> commands;

        static constexpr auto JsonMembers() {
            return std::tuple{jsonrpc::Member("commands", &ExecuteCommandOptions::commands)};
        }
    };

    struct Workspace {
        struct WorkspaceFolders {
            bool supported = true;
            // The protocol lets this be either a boolean or a registration id given as text, hence
            // the variant type. The default holds the boolean true.
            jsonrpc::AnyValue changeNotifications = jsonrpc::AnyValue::From(true);

            static constexpr auto JsonMembers() {
                return std::tuple{jsonrpc::Member("supported", &WorkspaceFolders::supported),
                                  jsonrpc::Member("changeNotifications", &WorkspaceFolders::changeNotifications)};
            }
        };

        // Present by default, so a fresh Workspace already announces folder support together with
        // change notifications. To withdraw both, reset this optional instead of clearing the
        // flags inside it.
        std::optional<WorkspaceFolders> workspaceFolders = WorkspaceFolders{};

        static constexpr auto JsonMembers() {
            return std::tuple{jsonrpc::Member("workspaceFolders", &Workspace::workspaceFolders)};
        }
    };

    // Not one of the capabilities defined by the Language Server Protocol, so a general client has
    // no reason to act on it.
    bool SelfProfiler = false;
    std::optional<TextDocumentSyncOptions> TextDocumentSync;
    std::optional<bool> HoverProvider;
    std::optional<CompletionOptions> CompletionProvider;
    std::optional<bool> ImplementationProvider;
    std::optional<bool> ReferencesProvider;
    std::optional<bool> DefinitionProvider;
    // A plain boolean among optional ones: it cannot be left unset, and a server that never
    // touches it holds an explicit false.
    bool TypeDefinitionProvider = false;
    std::optional<bool> DocumentSymbolProvider;
    std::optional<bool> WorkspaceSymbolProvider;
    std::optional<CodeActionOptions> codeActionProvider;
    std::optional<CodeLensOptions> codeLensProvider;
    std::optional<RenameOptions> RenameProvider;
    std::optional<bool> ColorProvider;
    std::optional<DocumentLinkOptions> DocumentLinkProvider;
    std::optional<bool> DocumentHighlightProvider;
    std::optional<bool> DocumentFormattingProvider;
    std::optional<bool> DocumentRangeFormattingProvider;
    // Carries an options object, unlike the two formatting flags above, because the client must be
    // told which typed characters trigger the request.
    std::optional<DocumentOnTypeFormattingOptions> DocumentOnTypeFormattingProvider;
    std::optional<SignatureHelpOptions> SignatureHelpProvider;
    bool SelectionRangeProvider = false;
    std::optional<InlayHintOptions> InlayHintProvider;
    bool LinkedEditingRangeProvider = false;
    // The legend inside must be the one the server encodes with, since the numbers in
    // SemanticTokens mean nothing to a client without it.
    std::optional<SemanticTokensOptions> SemanticTokensProvider;
    bool foldingRangeProvider = false;
    std::optional<ExecuteCommandOptions> ExecuteCommandProvider;
    // A default-constructed ServerCapabilities thus describes workspace: {workspaceFolders:
    // {supported: true, changeNotifications: true}}, while the other object members are missing.
    std::optional<Workspace> workspace = Workspace{};

    // Pairs JSON names with member pointers. A new field needs an entry here as well, or code
    // working from this tuple does not know of it. The names are the protocol's spelling and are
    // independent of the mixed casing of the fields, so a field can be renamed without changing
    // its key.
    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        using S = ServerCapabilities;
        return std::tuple{Member("selfProfiler", &S::SelfProfiler),
                          Member("textDocumentSync", &S::TextDocumentSync),
                          Member("hoverProvider", &S::HoverProvider),
                          Member("completionProvider", &S::CompletionProvider),
                          Member("implementationProvider", &S::ImplementationProvider),
                          Member("referencesProvider", &S::ReferencesProvider),
                          Member("definitionProvider", &S::DefinitionProvider),
                          Member("typeDefinitionProvider", &S::TypeDefinitionProvider),
                          Member("documentSymbolProvider", &S::DocumentSymbolProvider),
                          Member("workspaceSymbolProvider", &S::WorkspaceSymbolProvider),
                          Member("codeActionProvider", &S::codeActionProvider),
                          Member("codeLensProvider", &S::codeLensProvider),
                          Member("renameProvider", &S::RenameProvider),
                          Member("colorProvider", &S::ColorProvider),
                          Member("documentLinkProvider", &S::DocumentLinkProvider),
                          Member("documentHighlightProvider", &S::DocumentHighlightProvider),
                          Member("documentFormattingProvider", &S::DocumentFormattingProvider),
                          Member("documentRangeFormattingProvider", &S::DocumentRangeFormattingProvider),
                          Member("documentOnTypeFormattingProvider", &S::DocumentOnTypeFormattingProvider),
                          Member("signatureHelpProvider", &S::SignatureHelpProvider),
                          Member("selectionRangeProvider", &S::SelectionRangeProvider),
                          Member("inlayHintProvider", &S::InlayHintProvider),
                          Member("linkedEditingRangeProvider", &S::LinkedEditingRangeProvider),
                          Member("semanticTokensProvider", &S::SemanticTokensProvider),
                          Member("foldingRangeProvider", &S::foldingRangeProvider),
                          Member("executeCommandProvider", &S::ExecuteCommandProvider),
                          Member("workspace", &S::workspace)};
    }
};

} // namespace quorvale::languageserver::protocol
