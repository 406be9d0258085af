// The catalogue of the common protocol types of the server frame. Its three
// instances are option types for jsonrpc::JsonSerializer:
//     JsonSerializer<CommonRpcContext::ReadInstance>::Deserialize<Range>(json)
//     JsonSerializer<CommonRpcContext::WriteInstance>::Serialize(value)
// GetTypeInfo answers the root types, which arbitrary values resolve among.
#pragma once

#include "jsonrpc/RawJson.h"
#include "protocol/Command.h"
#include "protocol/Location.h"
#include "protocol/MarkupContent.h"
#include "protocol/ProtocolOptions.h"
#include "protocol/Range.h"
#include "protocol/TextDocumentIdentifier.h"
#include "protocol/TextEdit.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

struct CommonRpcContext {
    using ReadInstance = protocol::ReadOptions<CommonRpcContext>;
    using WriteInstance = protocol::WriteOptions<CommonRpcContext, ReadInstance>;
    using Default = protocol::DefaultOptions<CommonRpcContext>;

    /// The entry of a root type in the instance `Options`, or null.
    template <class Options>
    static const JsonTypeInfo* GetTypeInfo(const std::type_info& type) {
        // Root types are added here as their owners are built.
        return FindJsonRootType<Options, RawJson, protocol::Command, std::vector<protocol::TextEdit>,
                                std::vector<protocol::TextDocumentIdentifier>, std::vector<protocol::Location>,
                                std::optional<protocol::MarkupContent>, std::u16string, std::vector<std::u16string>,
                                int32_t, bool, protocol::Range>(type);
    }
};

} // namespace quorvale::languageserver::jsonrpc
