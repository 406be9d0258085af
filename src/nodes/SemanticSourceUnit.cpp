#include "nodes/SemanticSourceUnit.h"

#include "phpdoc/DocBlock.h"

#include <mutex>

namespace quorvale::php::nodes {

namespace {

std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}
SemanticSourceUnit::TypeDefsHook& Hook() {
    static SemanticSourceUnit::TypeDefsHook hook;
    return hook;
}

} // namespace

SemanticSourceUnit::SemanticSourceUnit(std::u16string code, std::u16string filePath, syntax::LanguageFeatures features)
    : CodeSourceUnit(std::move(code), std::move(filePath), features) {}

SemanticSourceUnit::~SemanticSourceUnit() = default;

doccomments::DocBlock& SemanticSourceUnit::KeepDocBlock(std::unique_ptr<doccomments::DocBlock> block) {
    keptDocBlocks_.push_back(std::move(block));
    return *keptDocBlocks_.back();
}

void SemanticSourceUnit::SetTypeDefsProvider(TypeDefsHook hook) {
    std::lock_guard lock(HookLock());
    Hook() = std::move(hook);
}

std::vector<const doccomments::TypeAliasTag*> SemanticSourceUnit::TypeDefs() const {
    std::vector<const doccomments::TypeAliasTag*> result = typeAliases_;
    TypeDefsHook hook;
    {
        std::lock_guard lock(HookLock());
        hook = Hook();
    }
    if (hook && project_) {
        const std::u16string_view path = FilePath();
        const std::size_t slash = path.find_last_of(u"/\\");
        auto more = hook(*project_, slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash));
        result.insert(result.end(), more.begin(), more.end());
    }
    return result;
}

} // namespace quorvale::php::nodes
