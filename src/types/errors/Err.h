// The analysis diagnostics: one shared definition per row of the table in
// tools/diagnostics/diagnostics.tsv, generated at build time.
#pragma once

#include "text/Span.h"
#include "types/errors/CommonError.h"
#include "types/errors/DiagnosticsTable.g.h"
#include "types/errors/ErrorInfo.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow::analysis::errors {

/// A table row; its texts are looked up by key in the analysis's tables.
class AnalysisErrorInfo final : public ErrorInfo {
public:
    explicit AnalysisErrorInfo(const generated::DiagnosticRow& row)
        : ErrorInfo(row.Code, std::u16string(row.Key), row.Severity, row.Category, row.CodeText) {}
};

/// Every definition is made at once, in table order, on first use of any, and
/// never changes afterwards.
class Err {
public:
    Err() = delete;
    using Entry = std::shared_ptr<const ErrorInfo>;

#define QV_ERR_ACCESSOR(Key, Index)                                                                                    \
    static const Entry& Key() {                                                                                        \
        return All()[Index];                                                                                           \
    }
    QV_DIAGNOSTIC_ROWS(QV_ERR_ACCESSOR)
#undef QV_ERR_ACCESSOR

    /// Every row, in table order.
    static std::span<const Entry> All();
    /// The row of a code, or none.
    static const Entry* Find(int32_t code) noexcept;

    /// The deprecated-construct diagnostic: "{kind} '{name}' is deprecated
    /// since PHP {version}".
    static CommonError CreateDeprecatedConstruct(syntax::Span span, std::u16string_view kind, std::u16string_view name,
                                                 std::u16string_view version);
};

} // namespace quorvale::php::controlflow::analysis::errors
