#include "services/InlayHintProviderImpl.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "services/ProtocolSpanUtils.h"
#include "text/Unicode.h"

namespace quorvale::languageserver::services {

namespace {

using php::codesense::inlayhints::InlayHintsResolver;

constexpr std::u16string_view ManualScheme = u"phpmanual://";

bool Before(protocol::Position a, protocol::Position b) noexcept {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

} // namespace

InlayHintProviderImpl::InlayHintProviderImpl() : resolver_(InlayHintsResolver::CreateDefault()) {}

std::optional<protocol::InlayHintKind> InlayHintProviderImpl::GetKind(int32_t hintKind) noexcept {
    switch (hintKind) {
    case 1:
    case 64:
        return protocol::InlayHintKind::Type;
    case 4:
    case 8:
    case 16:
        return protocol::InlayHintKind::Parameter;
    default:
        return std::nullopt;
    }
}

std::vector<protocol::InlayHint> InlayHintProviderImpl::GetInlayHints(const php::nodes::GlobalCodeNode& file,
                                                                      php::syntax::Span span,
                                                                      const projection::ITextProjection& textMapping,
                                                                      const protocol::Range& range, int32_t options,
                                                                      std::stop_token stop) const {
    const quorvale::text::SharedString path = file.FilePath();
    const std::u16string_view name = path.View();
    if (name.size() >= ManualScheme.size() && text::EqualsIgnoreCase(name.substr(0, ManualScheme.size()), ManualScheme))
        options &= ~1;
    std::vector<protocol::InlayHint> result;
    if (range.Start == range.End)
        return result;
    for (const auto& value : resolver_.Resolve(&file, span, options, std::move(stop))) {
        const protocol::Position position = utils::ProtocolSpanUtils::ToProtocol(
            projection::TextProjectionExtensions::MapToSourceDocumentPosition(textMapping, value.Offset, true));
        if (Before(position, range.Start) || !Before(position, range.End))
            continue;
        protocol::InlayHint hint;
        hint.position = position;
        hint.label = value.HintText;
        hint.kind = GetKind(value.HintKind);
        hint.tooltip = value.Tooltip.value_or(u"");
        result.push_back(std::move(hint));
    }
    return result;
}

} // namespace quorvale::languageserver::services
