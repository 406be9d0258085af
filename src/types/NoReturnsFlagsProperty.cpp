#include "types/NoReturnsFlagsProperty.h"

#include "text/Exceptions.h"
#include "types/PublishedArena.h"

#include <memory>
#include <vector>

namespace quorvale::php::controlflow::analysis::helpers {

namespace {

// Elements of a unit without an arena keep their flags here for the process.
std::vector<std::unique_ptr<NoReturnsFlagsProperty>>& Orphans() {
    static std::vector<std::unique_ptr<NoReturnsFlagsProperty>> orphans;
    return orphans;
}

} // namespace

NoReturnsFlagsProperty& NoReturnsFlagsProperty::GetOrAdd(syntax::ast::LangElement* element) {
    if (!element)
        throw ArgumentNullException("element");
    auto lock = element->Lock();
    if (auto* existing = element->GetProperty<NoReturnsFlagsProperty>())
        return *existing;
    NoReturnsFlagsProperty* flags = nullptr;
    if (syntax::ast::NodeArena* arena = PublishedArena::ArenaOf(*element)) {
        flags = PublishedArena::New<NoReturnsFlagsProperty>(*arena);
    } else {
        std::lock_guard guard(PublishedArena::Lock());
        flags = Orphans().emplace_back(std::make_unique<NoReturnsFlagsProperty>()).get();
    }
    element->SetProperty(flags);
    return *flags;
}

bool NoReturnsFlagsProperty::TryGet(const syntax::ast::LangElement* element, const NoReturnsFlagsProperty*& flags) {
    flags = element ? element->GetProperty<NoReturnsFlagsProperty>() : nullptr;
    return flags != nullptr;
}

} // namespace quorvale::php::controlflow::analysis::helpers
