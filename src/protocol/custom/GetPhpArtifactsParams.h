// The open document whose embedded-language regions are wanted.
#pragma once

#include "protocol/VersionedTextDocumentIdentifier.h"

namespace quorvale::php::languageserver::protocol::custom {

struct GetPhpArtifactsParams {
    ::quorvale::languageserver::protocol::VersionedTextDocumentIdentifier TextDocument;

    static constexpr auto JsonMembers() {
        return std::tuple{
            ::quorvale::languageserver::jsonrpc::Member("textDocument", &GetPhpArtifactsParams::TextDocument)};
    }
};

} // namespace quorvale::php::languageserver::protocol::custom
