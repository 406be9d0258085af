#include "protocol/custom/MessageWriterExtensions.h"

#include "jsonrpc/CommonMessageWriter.h"
#include "protocol/RpcContext.h"

#include <memory>
#include <vector>

namespace quorvale::php::languageserver::protocol {

namespace lsp = ::quorvale::languageserver;
using Writing = RpcContext::WriteInstance;

int64_t MessageWriterExtensions::SendApplyEdit(Writer& writer, const Params& params) {
    return writer.SendRequest<Writing>(u"workspace/applyEdit", &params);
}

int64_t MessageWriterExtensions::SendApplyExtractMethod(Writer& writer, const Params& params) {
    return writer.SendRequest<Writing>(u"workspace/applyExtractMethod", &params);
}

int64_t MessageWriterExtensions::SendApplySnippet(Writer& writer, const Params& params) {
    return writer.SendRequest<Writing>(u"workspace/applySnippet", &params);
}

int64_t MessageWriterExtensions::SendApplySnippet(Writer& writer, std::u16string uri,
                                                  const lsp::protocol::TextEdit& edit) {
    Params params;
    params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
        std::move(uri), std::make_shared<const std::vector<lsp::protocol::TextEdit>>(1, edit));
    return SendApplySnippet(writer, params);
}

} // namespace quorvale::php::languageserver::protocol
