// Reported diagnostics turned into protocol diagnostics, with the user's
// severity overrides applied.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "project/editorconfig/FileContext.h"
#include "protocol/Diagnostic.h"
#include "text/ILineBreaks.h"
#include "types/errors/CommonError.h"

#include <cstdint>

namespace quorvale::php::refactoring::codeactions {
class ICodeAction;
}

namespace quorvale::languageserver::utils {

class ErrorUtils {
public:
    ErrorUtils() = delete;

    /// The severity of a diagnostic that the conventions switch off; the
    /// publisher drops such diagnostics, as it drops those with the empty range.
    static constexpr protocol::DiagnosticSeverity SeverityOff = protocol::DiagnosticSeverity::Ignored;

    /// Range (the span mapped to the source document; the empty range when it
    /// does not map), code ("PHP" and four digits), source "PHP", tags and
    /// message. The severity is the error's after the conventions: 0 gives
    /// information, 1 warning, 2 and 3 error, anything else a hint; an error
    /// switched off (4) whose definition is a hint or information gets
    /// `SeverityOff`. Conventions may be null.
    static protocol::Diagnostic ToDiagnostic(const php::controlflow::analysis::errors::CommonError& error,
                                             const projection::ITextProjection& projection,
                                             editorconfig::IConventionContext* conventions);
    /// The same over a text without projection.
    static protocol::Diagnostic ToDiagnostic(const php::controlflow::analysis::errors::CommonError& error,
                                             const php::syntax::ILineBreaks& lines,
                                             editorconfig::IConventionContext* conventions);

    /// Always true: `result` is the severity set for the diagnostic in the
    /// conventions ("php_diagnostic_phpNNNN", else "php_diagnostic"), else
    /// `severity`. A code-action hint's own action convention wins over both.
    static bool TryGetSeverity(editorconfig::IConventionContext* conventions, int32_t severity,
                               const php::controlflow::analysis::errors::ErrorInfo& info, int32_t& result);
    /// The hint diagnostic of an applicable refactoring: its appliable span,
    /// severity -1, "Hint: " and its title.
    static php::controlflow::analysis::errors::CommonError
    ToCommonError(const php::refactoring::codeactions::ICodeAction& action);
};

} // namespace quorvale::languageserver::utils
