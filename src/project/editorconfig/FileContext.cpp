#include "project/editorconfig/FileContext.h"

#include "text/Exceptions.h"

namespace quorvale::editorconfig {

FileContext::FileContext(std::shared_ptr<Workspace> workspace, std::u16string fileName)
    : fileName_(std::move(fileName)), workspace_(std::move(workspace)) {
    if (!workspace_)
        throw ArgumentNullException("workspace");
    if (fileName_.empty())
        throw ArgumentNullException("fileName");
}

const std::vector<std::shared_ptr<const iniparser::SectionData>>& FileContext::Sections() {
    int32_t version = workspace_->Version();
    if (version != version_) {
        sections_ = workspace_->ResolveSections(fileName_);
        version_ = version;
    }
    return sections_;
}

bool FileContext::IsEmpty() {
    return Sections().empty();
}

bool FileContext::TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) {
    for (const auto& section : Sections()) {
        if (const std::u16string* found = section->Keys().Get(key)) {
            value = *found;
            return true;
        }
    }
    value.reset();
    return false;
}

} // namespace quorvale::editorconfig
