// Tables that know only the APCu functions, from the book "apcu", for code
// that asks about them whether or not the project enables that book.
#pragma once

#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::library {

class WellKnownLibraryTables final : public nodes::tables::ITables {
public:
    static const WellKnownLibraryTables& Instance();

    int32_t Version() const override { return 0; }
    /// A global name beginning "apcu_" (exactly so), looked up in the book
    /// "apcu"; every other name gives nothing.
    std::shared_ptr<const nodes::tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::tables::ITableVar> GetGlobalVar(const syntax::VariableName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::project::IFileInfo> GetFile(std::u16string_view) const override { return nullptr; }
};

} // namespace quorvale::php::library
