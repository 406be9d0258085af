// Tables that know only the APCu functions, from the book "apcu", for code
// that asks about them whether or not the project enables that book.
#pragma once

#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::library {

class WellKnownLibraryTables final : public nodes::tables::EmptyTables {
public:
    static const WellKnownLibraryTables& Instance();

    /// A global name beginning "apcu_" (exactly so), looked up in the book
    /// "apcu"; every other name gives nothing.
    std::shared_ptr<const nodes::tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
};

} // namespace quorvale::php::library
