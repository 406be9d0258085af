// The catalogue of the PHP server's own payloads and of the standard
// payloads only it uses. Its writing options take the self-writing types'
// reading entries from the common catalogue.
#pragma once

#include "protocol/CommonRpcContext.h"
#include "protocol/OptionalVersionedTextDocumentIdentifier.h"
#include "protocol/Position.h"
#include "protocol/RangeSpan.h"

namespace quorvale::php::languageserver::protocol {

namespace lsp = quorvale::languageserver;

struct RpcContext {
    using ReadInstance = lsp::protocol::ReadOptions<RpcContext>;
    using WriteInstance = lsp::protocol::WriteOptions<RpcContext, lsp::jsonrpc::CommonRpcContext::ReadInstance>;
    using Default = lsp::protocol::DefaultOptions<RpcContext>;

    template <class Options>
    static const lsp::jsonrpc::JsonTypeInfo* GetTypeInfo(const std::type_info& type) {
        // Root types are added here as their owners are built.
        return lsp::jsonrpc::FindJsonRootType<Options, lsp::protocol::Range, std::u16string,
                                              std::vector<std::u16string>, bool, int32_t>(type);
    }
};

} // namespace quorvale::php::languageserver::protocol
