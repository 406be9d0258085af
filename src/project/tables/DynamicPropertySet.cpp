#include "project/tables/DynamicPropertySet.h"

#include "project/container/FilePathComparer.h"

#include <mutex>

namespace quorvale::php::nodes::project::containers {

using tables::DynamicPropertyKey;

bool operator==(const DynamicPropertySource& a, const DynamicPropertySource& b) noexcept {
    return a.RoutineId == b.RoutineId && FilePathComparer::Equals(a.SourceFile, b.SourceFile);
}

std::size_t DynamicPropertySource::Hash() const noexcept {
    return std::hash<std::u16string_view>()(RoutineId) ^ FilePathComparer::Hash(SourceFile);
}

std::size_t DynamicPropertySet::PathHash::operator()(const std::u16string& path) const noexcept {
    return FilePathComparer::Hash(path);
}

bool DynamicPropertySet::PathEqual::operator()(const std::u16string& a, const std::u16string& b) const noexcept {
    return FilePathComparer::Equals(a, b);
}

DynamicPropertySet::DynamicPropertySet() : lock_(std::make_shared<std::shared_mutex>()) {}

bool DynamicPropertySet::IsStale(const Entry& entry) const {
    if (!dirtyFiles_)
        return false;
    const auto marked = dirtyFiles_->find(entry.Source.SourceFile);
    return marked != dirtyFiles_->end() && entry.Written < marked->second;
}

bool DynamicPropertySet::IsDirty(const Property& property) const {
    if (!dirtyFiles_)
        return false;
    for (const Entry& entry : property.Entries)
        if (IsStale(entry))
            return true;
    return false;
}

bool DynamicPropertySet::AnyDirty(const ClassProperties& type) const {
    if (!dirtyFiles_)
        return false;
    for (const auto& [name, property] : type.Properties)
        if (IsDirty(property))
            return true;
    return false;
}

void DynamicPropertySet::SetProperty(const DynamicPropertyKey& key, const DynamicPropertySource& source,
                                     const TypeRefContext& context, TypeRefMask mask) {
    std::unique_lock lock(*lock_);
    if (auto type = classes_.find(key.Class); type != classes_.end()) {
        auto found = type->second->Properties.find(key.Property);
        if (found != type->second->Properties.end() && IsDirty(found->second))
            CleanupNoLock();
    }
    std::shared_ptr<ClassProperties>& slot = classes_[key.Class];
    if (!slot)
        slot = std::make_shared<ClassProperties>();
    ClassProperties& target = *slot;
    Property& property = target.Properties[key.Property];
    const TypeRefMask translated = target.Context->AddToContext(context, mask);
    const uint64_t written = ++clock_;
    for (Entry& entry : property.Entries) {
        if (entry.Source == source) {
            entry.Mask = translated;
            entry.Source = source;
            entry.Written = written;
            return;
        }
    }
    property.Entries.push_back(Entry{translated, source, written});
}

DynamicPropertySet::VarPtr DynamicPropertySet::MakeVar(const ClassProperties& type, const DynamicPropertyKey& key,
                                                       const Property& property) const {
    if (property.Entries.empty())
        return nullptr;
    TypeRefMask merged;
    for (const Entry& entry : property.Entries)
        merged |= entry.Mask;
    return std::make_shared<const DynamicPropertyVar>(type.Context, lock_, key, merged);
}

DynamicPropertySet::VarPtr DynamicPropertySet::GetProperty(const DynamicPropertyKey& key) const {
    {
        std::shared_lock lock(*lock_);
        auto type = classes_.find(key.Class);
        if (type == classes_.end())
            return nullptr;
        auto property = type->second->Properties.find(key.Property);
        if (property == type->second->Properties.end())
            return nullptr;
        if (!IsDirty(property->second))
            return MakeVar(*type->second, key, property->second);
    }
    // A cleanup is due: take the lock exclusively and look again, since
    // another writer may have come first.
    std::unique_lock lock(*lock_);
    CleanupNoLock();
    auto type = classes_.find(key.Class);
    if (type == classes_.end())
        return nullptr;
    auto property = type->second->Properties.find(key.Property);
    if (property == type->second->Properties.end())
        return nullptr;
    return MakeVar(*type->second, key, property->second);
}

std::vector<DynamicPropertySet::VarPtr> DynamicPropertySet::GetProperties(const syntax::QualifiedName& name) const {
    // Made under the lock: writers change the entry lists in place.
    auto collect = [&](const ClassProperties& type) {
        std::vector<VarPtr> result;
        result.reserve(type.Properties.size());
        for (const auto& [property, entries] : type.Properties)
            if (VarPtr var = MakeVar(type, DynamicPropertyKey{name, property}, entries))
                result.push_back(std::move(var));
        return result;
    };
    {
        std::shared_lock lock(*lock_);
        auto type = classes_.find(name);
        if (type == classes_.end())
            return {};
        if (!AnyDirty(*type->second))
            return collect(*type->second);
    }
    std::unique_lock lock(*lock_);
    CleanupNoLock();
    auto type = classes_.find(name);
    if (type == classes_.end())
        return {};
    return collect(*type->second);
}

void DynamicPropertySet::RemoveProperties(std::u16string_view sourceFile) {
    {
        std::shared_lock lock(*lock_);
        if (classes_.empty())
            return;
    }
    std::unique_lock lock(*lock_);
    if (classes_.empty())
        return;
    if (!dirtyFiles_)
        dirtyFiles_ = std::make_unique<DirtyFiles>();
    (*dirtyFiles_)[std::u16string(sourceFile)] = ++clock_;
}

void DynamicPropertySet::Clear() {
    std::unique_lock lock(*lock_);
    dirtyFiles_.reset();
    ClassMap().swap(classes_);
}

void DynamicPropertySet::Cleanup() {
    std::unique_lock lock(*lock_);
    CleanupNoLock();
}

void DynamicPropertySet::CleanupNoLock() const {
    if (!dirtyFiles_)
        return;
    std::vector<syntax::QualifiedName> emptyClasses;
    for (auto& [className, type] : classes_) {
        if (type->Properties.empty()) {
            emptyClasses.push_back(className);
            continue;
        }
        std::vector<syntax::VariableName> emptyProperties;
        for (auto& [name, property] : type->Properties) {
            if (property.Entries.empty()) {
                emptyProperties.push_back(name);
                continue;
            }
            for (std::size_t i = property.Entries.size(); i-- > 0;)
                if (IsStale(property.Entries[i]))
                    property.Entries.erase(property.Entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (const auto& name : emptyProperties)
            type->Properties.erase(name);
    }
    for (const auto& name : emptyClasses)
        classes_.erase(name);
    dirtyFiles_.reset();
}

bool DynamicPropertySet::HasDirtyFiles() const {
    std::shared_lock lock(*lock_);
    return dirtyFiles_ != nullptr;
}

std::size_t DynamicPropertySet::ClassCount() const {
    std::shared_lock lock(*lock_);
    return classes_.size();
}

std::size_t DynamicPropertySet::PropertyCount(const syntax::QualifiedName& type) const {
    std::shared_lock lock(*lock_);
    auto found = classes_.find(type);
    return found == classes_.end() ? 0 : found->second->Properties.size();
}

} // namespace quorvale::php::nodes::project::containers
