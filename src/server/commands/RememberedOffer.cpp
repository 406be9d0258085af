/*
 * Gives commands that keep an offer a common warning and a common way to turn an offset in a
 * unit's text into an editor position. Both functions are static and keep nothing between calls.
 */
#include "server/commands/RememberedOffer.h"

#include "jsonrpc/MessageType.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "server/PhpLanguageServer.h"
#include "server/documents/PhpSourceUnit.h"
#include "services/ProtocolSpanUtils.h"

#include <string>

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;

void RememberedOffer::LogUnexpectedOrder(PhpLanguageServer& server, std::u16string_view command) {
    server.MessageWriter().WriteMessage(u"Command '" + std::u16string(command) +
                                            u"' failed. It has been called in an unexpected order.",
                                        lsp::jsonrpc::MessageType::Warning);
}

lsp::protocol::Position RememberedOffer::SourcePosition(const PhpSourceUnit& unit, int32_t offset) {
    // The local pointer keeps the projection alive while the reference below is in use. Without a
    // projection the unit itself serves as the mapping, so both cases take the same path.
    std::shared_ptr<const lsp::projection::ITextProjection> projection = unit.Projection();
    const lsp::projection::ITextProjection& mapping =
        projection ? *projection : static_cast<const lsp::projection::ITextProjection&>(unit);
    return lsp::utils::ProtocolSpanUtils::ToProtocol(
        lsp::projection::TextProjectionExtensions::MapToSourceDocumentPosition(mapping, offset, true));
}

} // namespace quorvale::php::languageserver
