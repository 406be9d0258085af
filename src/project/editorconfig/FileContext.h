// The conventions of one file: its matching sections, recomputed when the
// workspace changed since the last question. Made per question; no lock.
#pragma once

#include "project/editorconfig/Workspace.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::editorconfig {

class IConventionContext {
public:
    virtual ~IConventionContext() = default;
    virtual bool IsEmpty() = 0;
    virtual bool TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) = 0;
};

class FileContext : public IConventionContext {
public:
    /// Both are required: errors name "workspace", then "fileName".
    FileContext(std::shared_ptr<Workspace> workspace, std::u16string fileName);

    const std::u16string& FileName() const noexcept { return fileName_; }
    bool IsEmpty() override;
    /// The raw value of `key` (exact name) from the first matching section holding it.
    bool TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) override;

private:
    const std::vector<std::shared_ptr<const iniparser::SectionData>>& Sections();

    std::u16string fileName_;
    std::shared_ptr<Workspace> workspace_;
    std::vector<std::shared_ptr<const iniparser::SectionData>> sections_;
    int32_t version_ = -1;
};

} // namespace quorvale::editorconfig
