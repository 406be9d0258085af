/*
 * Builds the unit's derived data on demand, each piece behind its own once-flag, so concurrent
 * readers share one result. Type definitions join the recorded aliases with those of a context
 * made by a process-wide, mutex-guarded provider. The line table comes from the text, so it has to
 * exist before the text is dropped.
 */
#include "nodes/SemanticSourceUnit.h"

#include "phpdoc/DocBlock.h"
#include "text/LineBreaks.h"
#include "types/PathUtils.h"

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
    // The vector holds pointers, so its growth leaves references returned earlier valid.
    keptDocBlocks_.push_back(std::move(block));
    return *keptDocBlocks_.back();
}

void SemanticSourceUnit::SetTypeDefsProvider(TypeDefsHook hook) {
    std::lock_guard lock(HookLock());
    Hook() = std::move(hook);
}

std::vector<const doccomments::TypeAliasTag*> SemanticSourceUnit::TypeDefs() const {
    std::vector<const doccomments::TypeAliasTag*> result = typeAliases_;
    // Without a project there is no configuration yet; the context is made
    // once the unit belongs to one.
    std::shared_ptr<const project::IProject> project = Project();
    // Returning before call_once leaves the flag unspent, so a later call with a project still
    // makes the context.
    if (!project)
        return result;
    std::call_once(typeDefsOnce_, [&] {
        TypeDefsHook hook;
        {
            // The provider is copied under the lock but run outside it, so a slow one doesn't hold
            // up other units.
            std::lock_guard lock(HookLock());
            hook = Hook();
        }
        // With no provider installed the flag is still spent, and this unit keeps a null context
        // even if one is installed later.
        if (hook)
            typeDefsContext_ = hook(*project, controlflow::PathUtils::GetDirectoryName(FilePath()));
    });
    if (typeDefsContext_) {
        auto more = typeDefsContext_->TypeDefs();
        result.insert(result.end(), more.begin(), more.end());
    }
    return result;
}

const syntax::ILineBreaks& SemanticSourceUnit::LineBreaks() const {
    std::call_once(lineBreaksOnce_, [this] {
        auto code = CodeText();
        lineBreaks_ = syntax::LineBreaks::Create(code ? std::u16string_view(*code) : std::u16string_view());
    });
    return *lineBreaks_;
}

std::shared_ptr<const syntax::ILineBreaks> SemanticSourceUnit::SharedLineBreaks() const {
    LineBreaks();
    return lineBreaks_;
}

void SemanticSourceUnit::FreeCode() {
    // Spans of the tree become positions through this table after the drop.
    LineBreaks();
    CodeSourceUnit::FreeCode();
}

} // namespace quorvale::php::nodes
