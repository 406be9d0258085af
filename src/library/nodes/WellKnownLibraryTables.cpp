/*
 * Answers lookups of APCu functions from the shared provider's book cache. The name test comes
 * first, so a name such as strlen is turned away without loading the book.
 */
#include "library/nodes/WellKnownLibraryTables.h"

#include "library/provider/LibraryNodesProvider.h"

namespace quorvale::php::library {

const WellKnownLibraryTables& WellKnownLibraryTables::Instance() {
    static const WellKnownLibraryTables instance;
    return instance;
}

std::shared_ptr<const nodes::tables::ITableFunction>
WellKnownLibraryTables::GetFunction(const syntax::QualifiedName& name) const {
    if (!name.IsSimpleName() || !name.Name().Value().View().starts_with(u"apcu_"))
        return nullptr;
    std::shared_ptr<const LibraryNode> book;
    if (!LibraryNodesProvider::Instance().TryGetBook(u"apcu", book))
        return nullptr;
    return book->GetFunction(name);
}

} // namespace quorvale::php::library
