/*
 * Gathers the actions a registry offers for the whole text of one analysed file and hands them to
 * the publisher as one list of diagnostics. The constructor rejects an empty value for what `Run`
 * uses unconditionally; the registry may be empty, and `Run` then returns false.
 */
#include "services/codeactions/HintsResolverTask.h"

#include "nodes/GlobalCodeNode.h"
#include "services/ErrorUtils.h"
#include "services/codeactions/PooledList.h"

#include <algorithm>
#include <stdexcept>

namespace quorvale::languageserver::codeactions {

namespace php = quorvale::php;

HintsResolverTask::HintsResolverTask(std::shared_ptr<const php::nodes::GlobalCodeNode> file, int32_t textLength,
                                     const php::nodes::project::IProject* project, StaleFunction isStale,
                                     PublishFunction publish, CodeActionSources::RegistryFunction registry)
    : file_(std::move(file)), textLength_(textLength), project_(project), isStale_(std::move(isStale)),
      publish_(std::move(publish)), registry_(std::move(registry)) {
    if (!file_)
        throw std::invalid_argument("file");
    if (!isStale_)
        throw std::invalid_argument("isStale");
    if (!publish_)
        throw std::invalid_argument("publish");
}

bool HintsResolverTask::Run(const std::stop_token& cancel) {
    if (cancel.stop_requested() || isStale_() || !registry_)
        return false;
    PooledList<std::shared_ptr<php::refactoring::codeactions::ICodeAction>> actions;
    registry_(actions.List(), project_, *file_, php::syntax::Span(0, std::max(textLength_, 0)));
    // The document may have changed while the registry ran, so its result is tested again before
    // it can replace newer hints.
    if (cancel.stop_requested() || isStale_())
        return false;
    auto hints = std::make_shared<ErrorList>();
    for (const auto& action : actions.List())
        if (action && action->AppliableSpan().IsValid())
            hints->push_back(utils::ErrorUtils::ToCommonError(*action));
    // An empty list is published too, which clears the hints of an earlier run.
    publish_(std::move(hints));
    return true;
}

} // namespace quorvale::languageserver::codeactions
