// A per-file cache over value records, for the cache tests: each file node
// carries its (key, value) pairs, and merging joins the values with "+".
#pragma once

#include "project/caches/ProjectTablesCache.h"

#include <atomic>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project::testing {

struct Decl {
    std::u16string Key;
    std::u16string Value;
    friend bool operator==(const Decl&, const Decl&) = default;
};

class DeclsFile final : public IFileInfo {
public:
    DeclsFile(std::u16string_view path, std::vector<Decl> decls)
        : path_(text::SharedString::Make(path)), decls_(std::move(decls)) {}
    text::SharedString FilePath() const override { return path_; }
    const std::vector<Decl>& Decls() const noexcept { return decls_; }

private:
    text::SharedString path_;
    std::vector<Decl> decls_;
};

class DeclsCache final : public ProjectTablesCache<Decl, std::u16string> {
public:
    explicit DeclsCache(IProjectContainer* project) : ProjectTablesCache(project) { Initialize(); }
    ~DeclsCache() override { Dispose(); }

    /// The size of the last list merged (0 before any merge).
    mutable std::atomic<int> lastMergeSize{0};

protected:
    std::vector<Decl> GetNodes(const std::shared_ptr<const IFileInfo>& node) const override {
        const auto* file = dynamic_cast<const DeclsFile*>(node.get());
        return file ? file->Decls() : std::vector<Decl>();
    }
    std::u16string GetKey(const Decl& value) const override { return value.Key; }
    Decl MergeNodes(std::span<const Decl> values) const override {
        lastMergeSize.store(static_cast<int>(values.size()));
        Decl merged{values.front().Key, {}};
        for (const Decl& value : values)
            merged.Value += (merged.Value.empty() ? u"" : u"+") + value.Value;
        return merged;
    }
};

} // namespace quorvale::php::nodes::project::testing
