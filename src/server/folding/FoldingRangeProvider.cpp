/*
 * Gathers the folds of one document in passes that append to the same list: Blade blocks or the
 * run of use statements first, then the token folds, which both kinds of document get.
 */
#include "server/folding/FoldingRangeProvider.h"

#include "server/documents/PhpTextDocument.h"
#include "server/ProjectBladeDirectives.h"
#include "server/folding/FoldingHelper.h"
#include "services/PathUtils2.h"

namespace quorvale::php::languageserver {

std::vector<protocol::FoldingRange> FoldingRangeProvider::GetFoldingRanges(PhpTextDocument& document) {
    std::vector<protocol::FoldingRange> result;
    if (quorvale::languageserver::utils::PathUtils2::IsBladeFile(document.Uri().ToString())) {
        FoldingHelper::VSCBladeFoldingResolver resolver;
        resolver.CollectBladeFolding(result, *document.Snapshot(), ProjectBladeDirectives(document.Project()), false);
    } else {
        document.ParseDirty(u"textDocument/foldingRange");
        auto unit = document.CurrentUnit();
        FoldingHelper::CollectFoldingRanges(&result, unit.get(), document.ContentSnap());
    }
    // A projection folds through its mapping; a plain document is its own text.
    auto projection = document.Projection();
    // Stays null when there is no mapping, so the folds keep the buffer's own coordinates. The raw
    // pointer borrows from the local projection, which has to live until the scan returns.
    const quorvale::languageserver::projection::ITextProjection* mapping =
        projection && projection->ProjectionMapping() ? projection.get() : nullptr;
    FoldingHelper::CollectFoldingRanges(&result, *document.TokensBuffer(), mapping);
    return result;
}

} // namespace quorvale::php::languageserver
