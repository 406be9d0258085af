/*
 * Holds a list of path selectors and answers, for one file at a time, which problems they switch
 * off. A change builds a new list and puts it in the shared slot, then raises the change event, so
 * a listener that asks again gets the new selectors. A file's context takes the list current at
 * its creation together with the file's relative path, and runs the matchers only when it is
 * queried. Patterns add up until the selectors are cleared.
 */
#include "server/WorkspaceConventions.h"

#include "server/WorkspaceProject.h"
#include "text/Exceptions.h"

#include <utility>

namespace quorvale::php::languageserver {
namespace {

constexpr std::u16string_view Off = u"off";

// The selectors of one file, taken when it was asked for: the answers for
// one publication of its diagnostics stay consistent while the setting
// changes (a change marks every file for publication again anyway).
class FileContext final : public editorconfig::IConventionContext {
public:
    FileContext(std::shared_ptr<const WorkspaceConventions::Selectors> selectors, std::u16string relativePath)
        : selectors_(std::move(selectors)), relativePath_(std::move(relativePath)) {}

    bool IsEmpty() override {
        // A matching path is enough to make the context non-empty, even when the selector's names
        // would not include the key asked for later.
        for (const WorkspaceConventions::Selector& selector : *selectors_)
            if (selector.Matcher(relativePath_))
                return false;
        return true;
    }

    bool TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) override {
        // The first selector that fits both path and name decides. Since each gives the same
        // answer, their order does not change the outcome. Without a fit, the caller's value is
        // left untouched.
        for (const WorkspaceConventions::Selector& selector : *selectors_) {
            if (!selector.Matcher(relativePath_))
                continue;
            if (selector.Names && !selector.Names->contains(std::u16string(key)))
                continue;
            value = std::u16string(Off);
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<const WorkspaceConventions::Selectors> selectors_;
    std::u16string relativePath_;
};

} // namespace

std::shared_ptr<EmptyConventionContext> EmptyConventionContext::Instance() {
    static const auto instance = std::make_shared<EmptyConventionContext>();
    return instance;
}

bool EmptyConventionContext::TryGetConvention(std::u16string_view, std::optional<std::u16string>& value) {
    value.reset();
    return false;
}

WorkspaceConventions::WorkspaceConventions(WorkspaceProject* project)
    : project_(project), selectors_(std::make_shared<const Selectors>()) {
    if (project == nullptr)
        throw ArgumentNullException("project");
}

void WorkspaceConventions::SetProblemsSelector(std::u16string_view pattern,
                                               std::optional<std::vector<std::u16string>> filter) {
    Selector selector;
    // Leaving here also skips the change event, as the list stays the same.
    if (!utils::SubPathMatchFactory::TryCreateMatcher(pattern, selector.Matcher))
        return;
    if (filter)
        selector.Names.emplace(std::make_move_iterator(filter->begin()), std::make_move_iterator(filter->end()));
    selectors_.Update([&](const std::shared_ptr<const Selectors>& current) {
        auto next = std::make_shared<Selectors>(*current);
        next->push_back(std::move(selector));
        return std::shared_ptr<const Selectors>(std::move(next));
    });
    onChange_.Raise();
}

void WorkspaceConventions::ClearProblemsSelector() {
    bool held = false;
    selectors_.Update([&](const std::shared_ptr<const Selectors>& current) {
        held = !current->empty();
        // Handing back the current list keeps the slot as it was when there is nothing to forget.
        return held ? std::make_shared<const Selectors>() : current;
    });
    if (held)
        onChange_.Raise();
}

std::shared_ptr<editorconfig::IConventionContext> WorkspaceConventions::FileContext(std::u16string_view path) const {
    std::shared_ptr<const Selectors> selectors = selectors_.Load();
    // The folder look-up is skipped for an empty list, because no matcher would read the path.
    std::u16string relative;
    // A path outside every folder is matched whole.
    if (!selectors->empty() && !project_->HasFolderForDocument(path, &relative))
        relative = path;
    return std::make_shared<languageserver::FileContext>(std::move(selectors), std::move(relative));
}

} // namespace quorvale::php::languageserver
