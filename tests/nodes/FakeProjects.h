// Test helper: a project that is nothing but a directory and, optionally,
// tables (held weakly: tables of parsed units hold the units, which hold the
// project); read from a phar archive when it has an archive path.
#pragma once

#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::nodes::testing {

class FakeProject final : public project::IPharProject {
public:
    /// A phar project when `pharFilePath` is given.
    explicit FakeProject(std::optional<std::u16string> pharFilePath = std::nullopt,
                         std::weak_ptr<const tables::ITables> tables = {})
        : pharFilePath_(std::move(pharFilePath)), tables_(std::move(tables)) {}

    text::SharedString PharFilePath() const override { return text::SharedString::Make(pharFilePath_.value_or(u"")); }
    std::optional<std::u16string> GetPharEntryContent(std::u16string_view) const override { return std::nullopt; }
    const project::IPharProject* AsPharProject() const override { return pharFilePath_ ? this : nullptr; }

    text::SharedString ProjectDir() const override { return text::SharedString::Make(u"/w"); }
    const frameworks::IProjectFrameworks* Frameworks() const override { return nullptr; }
    const project::IProjectSettingsStorage* Settings() const override { return nullptr; }
    project::ReferenceList References() const override { return references_; }
    /// What `References` gives; set before the project is shared.
    void SetReferences(project::ReferenceList references) { references_ = std::move(references); }
    NodeList<IFunctionNode> Functions() const override { return {}; }
    NodeList<ITypeNode> Types() const override { return {}; }
    NodeList<IConstantNode> Constants() const override { return {}; }
    NodeList<IVariableNode> GlobalVars() const override { return {}; }
    int32_t Version() const override { return 1; }
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override {
        auto tables = tables_.lock();
        return tables ? tables->GetClass(name) : nullptr;
    }
    std::shared_ptr<const tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override {
        auto tables = tables_.lock();
        return tables ? tables->GetFunction(name) : nullptr;
    }
    std::shared_ptr<const tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override {
        auto tables = tables_.lock();
        return tables ? tables->GetConstant(name) : nullptr;
    }
    std::shared_ptr<const tables::ITableVar> GetGlobalVar(const syntax::VariableName&) const override {
        return nullptr;
    }
    std::shared_ptr<const project::IFileInfo> GetFile(std::u16string_view path) const override {
        auto tables = tables_.lock();
        return tables ? tables->GetFile(path) : nullptr;
    }
    std::shared_ptr<const tables::ITables> Tables() const override { return tables_.lock(); }
    std::vector<std::shared_ptr<const project::IFileInfo>> Files() const override { return {}; }
    std::shared_ptr<const project::IFileInfo> File(std::u16string_view path) const override { return GetFile(path); }
    quorvale::utils::EventSource<const environments::EnvironmentChangedEventArgs&>&
    EnvironmentChanged() const override {
        return changed_;
    }

private:
    std::optional<std::u16string> pharFilePath_;
    std::weak_ptr<const tables::ITables> tables_;
    project::ReferenceList references_;
    mutable quorvale::utils::EventSource<const environments::EnvironmentChangedEventArgs&> changed_;
};

} // namespace quorvale::php::nodes::testing
