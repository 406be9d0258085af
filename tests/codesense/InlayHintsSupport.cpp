/*
 * Builds the resolver the inlay-hint tests run and turns its hints into one string they can
 * compare. Without a callback it is the default resolver; with one, the callback runs ahead of
 * each on-demand analysis, which lets a test count analyses or request a stop. Rendering walks the
 * hints in offset order and copies the source between them.
 */
#include "InlayHintsSupport.h"

#include "library/nodes/WellKnownLibraryTables.h"
#include "text/Utf.h"
#include "types/nodes/ProjectInterfaces.h"

#include <algorithm>

namespace quorvale::php::codesense::inlayhints::testing {

InlayHintsResolver MakeResolver(std::function<void()> onAnalysis) {
    if (!onAnalysis)
        return InlayHintsResolver::CreateDefault();
    return InlayHintsResolver(
        [onAnalysis](const nodes::project::IProject* project,
                     const std::shared_ptr<const controlflow::analysis::IRoutine>& routine, std::stop_token stop) {
            onAnalysis();
            return InlayHintsResolver::AnalyseOnDemand(project, routine, std::move(stop));
        },
        [](const nodes::project::IProject* project) { return project ? project->Tables() : nullptr; },
        []() -> const nodes::tables::ITables* { return &library::WellKnownLibraryTables::Instance(); });
}

std::string Render(const std::u16string& code, const std::vector<InlayHintValue>& hints) {
    std::u16string out;
    std::size_t next = 0;
    std::vector<InlayHintValue> sorted = hints;
    // A stable sort keeps `«array: |4»` ahead of `«&|8»` where both stand at one argument.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const InlayHintValue& a, const InlayHintValue& b) { return a.Offset < b.Offset; });
    for (const InlayHintValue& hint : sorted) {
        // An offset outside the code is drawn to its nearest end, which keeps `substr` within
        // bounds.
        const auto at =
            static_cast<std::size_t>(std::clamp<int32_t>(hint.Offset, 0, static_cast<int32_t>(code.size())));
        if (at >= next) {
            out += code.substr(next, at - next);
            next = at;
        }
        out += u"«" + hint.HintText + u"|" + text::Utf8ToUtf16(std::to_string(hint.HintKind));
        if (hint.Tooltip)
            out += u"|" + *hint.Tooltip;
        out += u"»";
    }
    out += code.substr(next);
    return text::Utf16ToUtf8(out);
}

} // namespace quorvale::php::codesense::inlayhints::testing
