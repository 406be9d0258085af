// The server's requests that ask the editor to apply an edit. Each takes the
// writer's next request id and returns it; the editor's answer is not read.
#pragma once

#include "protocol/ApplyWorkspaceEditParams.h"
#include "protocol/TextEdit.h"

#include <cstdint>
#include <string>

namespace quorvale::languageserver::jsonrpc {
class CommonMessageWriter;
}

namespace quorvale::php::languageserver::protocol {

struct MessageWriterExtensions {
    using Writer = ::quorvale::languageserver::jsonrpc::CommonMessageWriter;
    using Params = ::quorvale::languageserver::protocol::ApplyWorkspaceEditParams;

    /// "workspace/applyEdit".
    static int64_t SendApplyEdit(Writer& writer, const Params& params);
    /// "workspace/applyExtractMethod": the edit of an extract-function refactoring.
    static int64_t SendApplyExtractMethod(Writer& writer, const Params& params);
    /// "workspace/applySnippet": an edit whose new text is a snippet.
    static int64_t SendApplySnippet(Writer& writer, const Params& params);
    /// "workspace/applySnippet" of one text edit of one document, without a label.
    static int64_t SendApplySnippet(Writer& writer, std::u16string uri,
                                    const ::quorvale::languageserver::protocol::TextEdit& edit);
};

} // namespace quorvale::php::languageserver::protocol
