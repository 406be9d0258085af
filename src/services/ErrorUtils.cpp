#include "services/ErrorUtils.h"

#include "nodes/projection/TextMapping.h"
#include "refactoring/codeactions/ICodeAction.h"
#include "services/ProtocolSpanUtils.h"
#include "services/codeactions/HintError.h"
#include "types/errors/ConventionUtils.h"

#include <array>
#include <optional>
#include <utility>

namespace quorvale::languageserver::utils {

using php::controlflow::ConventionUtils;
using php::controlflow::analysis::errors::CommonError;
using php::controlflow::analysis::errors::ErrorInfo;
using protocol::DiagnosticSeverity;
using protocol::DiagnosticTag;

namespace {

constexpr int32_t UnreachableCode = 419;

std::optional<DiagnosticTag> TagOf(int32_t code) noexcept {
    static constexpr std::array<std::pair<int32_t, DiagnosticTag>, 9> tags{{
        {419, DiagnosticTag::Unnecessary},
        {411, DiagnosticTag::Unnecessary},
        {421, DiagnosticTag::Unnecessary},
        {6405, DiagnosticTag::Unnecessary},
        {6403, DiagnosticTag::Deprecated},
        {6406, DiagnosticTag::Deprecated},
        {7101, DiagnosticTag::Unnecessary},
        {7102, DiagnosticTag::Unnecessary},
        {7104, DiagnosticTag::Unnecessary},
    }};
    for (const auto& [known, tag] : tags)
        if (known == code)
            return tag;
    return std::nullopt;
}

DiagnosticSeverity ToProtocolSeverity(int32_t severity, const ErrorInfo& info) noexcept {
    bool demoted = info.Code() == UnreachableCode;
    switch (severity) {
    case 0:
        return demoted ? DiagnosticSeverity::Hint : DiagnosticSeverity::Information;
    case 1:
        return demoted ? DiagnosticSeverity::Hint : DiagnosticSeverity::Warning;
    case 2:
    case 3:
        return DiagnosticSeverity::Error;
    case 4:
        return info.Severity() == -1 || info.Severity() == 0 ? ErrorUtils::SeverityOff : DiagnosticSeverity::Hint;
    default:
        return DiagnosticSeverity::Hint;
    }
}

protocol::Diagnostic Build(const CommonError& error, protocol::Range range,
                           editorconfig::IConventionContext* conventions) {
    const ErrorInfo& info = *error.Info();
    int32_t severity = error.Severity();
    ErrorUtils::TryGetSeverity(conventions, severity, info, severity);
    protocol::Diagnostic diagnostic;
    diagnostic.Range = range;
    diagnostic.Severity = ToProtocolSeverity(severity, info);
    diagnostic.Code = info.ErrorCode();
    diagnostic.Source = u"PHP";
    diagnostic.Message = error.ToString();
    if (severity != 4)
        if (auto tag = TagOf(info.Code()))
            diagnostic.Tags = std::vector<DiagnosticTag>{*tag};
    return diagnostic;
}

} // namespace

protocol::Diagnostic ErrorUtils::ToDiagnostic(const CommonError& error, const projection::ITextProjection& projection,
                                              editorconfig::IConventionContext* conventions) {
    // Inclusive, so that an error reported at the very end of a piece still
    // lands in the template.
    projection::TextMapping mapping(projection);
    protocol::Range range = ProtocolSpanUtils::ToProtocol(mapping.MapToSourceRange(error.Span(), true));
    if (range.IsDefault() && error.Span().IsValid() && projection.ProjectionMapping()) {
        // A syntax error often falls on text the projection added (the
        // stand-in of a closing delimiter): show it where that text begins,
        // at the end of the template's piece, rather than not at all.
        range =
            ProtocolSpanUtils::ToProtocol(mapping.MapToSourceRange(php::syntax::Span(error.Span().Start(), 0), true));
    }
    return Build(error, range, conventions);
}

protocol::Diagnostic ErrorUtils::ToDiagnostic(const CommonError& error, const php::syntax::ILineBreaks& lines,
                                              editorconfig::IConventionContext* conventions) {
    return Build(error, ProtocolSpanUtils::ToRange(error.Span(), lines), conventions);
}

bool ErrorUtils::TryGetSeverity(editorconfig::IConventionContext* conventions, int32_t severity, const ErrorInfo& info,
                                int32_t& result) {
    result = severity;
    if (conventions == nullptr)
        return true;
    std::optional<std::u16string> value;
    if (!conventions->TryGetConvention(ConventionUtils::ConventionName(info.Code()), value) || !value) {
        value.reset();
        conventions->TryGetConvention(ConventionUtils::GeneralConventionName, value);
    }
    if (value && !value->empty())
        result = ConventionUtils::ParseSeverity(*value, result);
    if (const auto* hint = dynamic_cast<const codeactions::HintError*>(&info))
        if (const std::optional<std::u16string>& name = hint->Info().ConventionName; name && !name->empty()) {
            std::optional<std::u16string> own;
            if (conventions->TryGetConvention(*name, own) && own && !own->empty())
                result = ConventionUtils::ParseSeverity(*own, result);
        }
    return true;
}

CommonError ErrorUtils::ToCommonError(const php::refactoring::codeactions::ICodeAction& action) {
    return CommonError(std::make_shared<const codeactions::HintError>(action.Title(), action.Info()),
                       action.AppliableSpan());
}

} // namespace quorvale::languageserver::utils
