// The catalogue of the common protocol types of the server frame. Its three
// instances are option types for jsonrpc::JsonSerializer:
//     JsonSerializer<CommonRpcContext::ReadInstance>::Deserialize<Range>(json)
//     JsonSerializer<CommonRpcContext::WriteInstance>::Serialize(value)
// GetTypeInfo answers the root types, which arbitrary values resolve among.
#pragma once

#include "jsonrpc/CancelParams.h"
#include "jsonrpc/LogMessageParams.h"
#include "jsonrpc/ResponseError.h"
#include "jsonrpc/ShowMessageParams.h"
#include "jsonrpc/TelemetryParams.h"
#include "protocol/Command.h"
#include "protocol/CompletionList.h"
#include "protocol/CompletionParams.h"
#include "protocol/ConfigurationParams.h"
#include "protocol/DidChangeConfigurationParams.h"
#include "protocol/DidChangeTextDocumentParams.h"
#include "protocol/DidCloseTextDocumentParams.h"
#include "protocol/DidOpenTextDocumentParams.h"
#include "protocol/Hover.h"
#include "protocol/Location.h"
#include "protocol/MarkupContent.h"
#include "protocol/ProtocolOptions.h"
#include "protocol/PublishDiagnosticsParams.h"
#include "protocol/Range.h"
#include "protocol/SignatureHelp.h"
#include "protocol/SymbolInformation.h"
#include "protocol/TextDocumentIdentifier.h"
#include "protocol/TextEdit.h"
#include "support/RawJson.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

// Finds the JSON description of a type known only at run time, by comparing its type_info with
// four groups of root types. The first match ends the search, and a type in no group gives null
// from the last one. Options selects the instance the entry belongs to, so reading and writing
// share one set of lists. A container or optional is a root of its own: std::vector<TextEdit> and
// std::optional<MarkupContent> are listed, while the bare TextEdit and MarkupContent are not.
// CompletionItem::Serialize hands the write instance just such forms, so a new root must be listed
// exactly as callers pass it.
struct CommonRpcContext {
    using ReadInstance = protocol::ReadOptions<CommonRpcContext>;
    using WriteInstance = protocol::WriteOptions<CommonRpcContext, ReadInstance>;
    using Default = protocol::DefaultOptions<CommonRpcContext>;

    /// The entry of a root type in the instance `Options`, or null.
    template <class Options>
    static const JsonTypeInfo* GetTypeInfo(const std::type_info& type) {
        // Document synchronisation and diagnostics.
        if (const JsonTypeInfo* entry =
                FindJsonRootType<Options, protocol::TextDocumentItem, protocol::DidOpenTextDocumentParams,
                                 protocol::VersionedTextDocumentIdentifier, protocol::TextDocumentContentChangeEvent,
                                 protocol::DidChangeTextDocumentParams, protocol::DidCloseTextDocumentParams,
                                 protocol::DiagnosticSeverity, protocol::DiagnosticTag, protocol::Diagnostic,
                                 std::vector<protocol::DiagnosticTag>, std::vector<protocol::Diagnostic>,
                                 protocol::PublishDiagnosticsParams, std::vector<protocol::PublishDiagnosticsParams>>(
                    type))
            return entry;
        // Completion, hover and signature help.
        if (const JsonTypeInfo* entry =
                FindJsonRootType<Options, protocol::TextDocumentPositionParams, protocol::CompletionParams,
                                 protocol::CompletionContext, protocol::CompletionList, protocol::CompletionItem,
                                 protocol::CompletionItemLabelDetails, protocol::CompletionItemDefaults,
                                 protocol::Hover, protocol::MarkedString, protocol::SignatureHelp,
                                 protocol::SignatureInformation, protocol::ParameterInformation>(type))
            return entry;
        // Workspace symbols.
        if (const JsonTypeInfo* entry =
                FindJsonRootType<Options, protocol::SymbolInformation, std::vector<protocol::SymbolInformation>,
                                 protocol::SymbolKind, protocol::SymbolTag, std::vector<protocol::SymbolTag>>(type))
            return entry;
        // Root types are added here as their owners are built.
        return FindJsonRootType<Options, RawJson, protocol::Command, std::vector<protocol::TextEdit>,
                                std::vector<protocol::TextDocumentIdentifier>, std::vector<protocol::Location>,
                                std::optional<protocol::MarkupContent>, std::u16string, std::vector<std::u16string>,
                                int32_t, bool, protocol::Range, ResponseError, TelemetryParams, CancelParams,
                                LogMessageParams, ShowMessageParams, protocol::DidChangeConfigurationParams,
                                protocol::ConfigurationParams>(type);
    }
};

} // namespace quorvale::languageserver::jsonrpc
