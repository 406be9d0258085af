// The call half of the member resolution: which function a name calls, and
// which of a receiver's methods accept a call.
#include "flow/PhpMemberResolution.h"

#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis::helpers {

std::shared_ptr<const nodes::tables::ITableFunction>
PhpMemberResolution::GetFunction(const ITables& tables, const ITables* wellKnown,
                                 const syntax::TranslatedQualifiedName& name, bool& found) {
    const syntax::QualifiedName& written = name.Name().QualifiedName();
    // An unqualified name inside a namespace falls back to the global one.
    const std::optional<syntax::QualifiedName>& fallback = name.FallbackName();
    const bool tryFallback = fallback && *fallback != written;
    std::shared_ptr<const ITableFunction> function = tables.GetFunction(written);
    if (!function && tryFallback)
        function = tables.GetFunction(*fallback);
    // Only the project's tables make a function known: one of a disabled
    // extension is typed from the well-known tables yet still unknown.
    found = static_cast<bool>(function);
    if (!function && wellKnown) {
        function = wellKnown->GetFunction(written);
        if (!function && tryFallback)
            function = wellKnown->GetFunction(*fallback);
    }
    return function;
}

} // namespace quorvale::php::controlflow::analysis::helpers
