/*
 * Derives a file's analysis settings from its warning flags: the overload taking a unit only
 * extracts the path and strict-types state, and the path overload adjusts the bits.
 */
#include "flow/ErrorAnalysisSettings.h"

#include "nodes/AstHelpers.h"
#include "syntax/SourceUnit.h"

namespace quorvale::php::controlflow::analysis {

namespace {

std::u16string_view FileNameOf(std::u16string_view path) {
    const auto slash = path.find_last_of(u"/\\");
    // Both separators count, so "a\b/c.php" gives "c.php"; a path ending in one gives an empty
    // name.
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

ErrorAnalysisSettings GetErrorAnalysisSettings(std::u16string_view filePath, bool strictTypes, int32_t warningFlags,
                                               errors::IErrorsHandler* handler) {
    ErrorAnalysisSettings settings{handler, warningFlags};
    // The IDE meta file declares what other files see; it is typed for that
    // and never reported on.
    if (FileNameOf(filePath) == u".phpstorm.meta.php")
        settings.Flags &= ~AnalysisFlags::Checks;
    // The bit is only added, so one already in warningFlags survives a false strictTypes. Flags 3
    // for a strict meta file become 1, then 17.
    if (strictTypes)
        settings.Flags |= AnalysisFlags::StrictTypes;
    return settings;
}

ErrorAnalysisSettings GetErrorAnalysisSettings(const syntax::SourceUnit* unit, int32_t warningFlags,
                                               errors::IErrorsHandler* handler) {
    // Must precede the delegation below, which dereferences the unit.
    if (!unit)
        return ErrorAnalysisSettings{handler, warningFlags};
    return GetErrorAnalysisSettings(unit->FilePath(), nodes::AstHelpers::HasStrictTypes(unit), warningFlags, handler);
}

} // namespace quorvale::php::controlflow::analysis
