/*
 * Builds the shared definitions from the generated rows once and serves them by position or by
 * code. MakeRows holds them in a function-local static, so concurrent first callers wait for one
 * complete table.
 */
#include "types/errors/Err.h"

#include <array>

namespace quorvale::php::controlflow::analysis::errors {

namespace {

using Rows = std::array<Err::Entry, generated::DiagnosticRowCount>;

const Rows& MakeRows() {
    static const Rows rows = [] {
        Rows made;
        // Row order must be kept, since the generated accessors index All() by position.
        for (int32_t i = 0; i < generated::DiagnosticRowCount; ++i)
            made[i] = std::make_shared<AnalysisErrorInfo>(generated::DiagnosticRows[i]);
        return made;
    }();
    return rows;
}

} // namespace

std::span<const Err::Entry> Err::All() {
    return MakeRows();
}

// Scans linearly; the pointer leads into the static table and is null for an unknown code.
const Err::Entry* Err::Find(int32_t code) noexcept {
    const Rows& rows = MakeRows();
    for (const Entry& entry : rows)
        if (entry->Code() == code)
            return &entry;
    return nullptr;
}

CommonError Err::CreateDeprecatedConstruct(syntax::Span span, std::u16string_view kind, std::u16string_view name,
                                           std::u16string_view version) {
    return CommonError(DeprecatedConstruct(), span,
                       {std::u16string(kind), std::u16string(name), u"PHP", std::u16string(version)});
}

} // namespace quorvale::php::controlflow::analysis::errors
