// The refactoring actions applicable anywhere in an analysed file, as hint
// diagnostics (PHP7103) the editor shows without asking. One run per
// analysis of an open file; a run whose text is no longer the document's
// current one publishes nothing.
#pragma once

#include "services/codeactions/CodeActionsBag.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace quorvale::languageserver::codeactions {

class HintsResolverTask {
public:
    using ErrorList = std::vector<CommonError>;
    /// Whether the file's text is no longer the open document's current one.
    using StaleFunction = std::function<bool()>;
    /// Replaces the file's hints (the empty list clears them).
    using PublishFunction = std::function<void(std::shared_ptr<const ErrorList>)>;

    /// A missing file fails with an argument-null error naming "file", a
    /// missing staleness test or publisher "isStale" or "publish".
    /// `textLength` is the length of the analysed text.
    HintsResolverTask(std::shared_ptr<const php::nodes::GlobalCodeNode> file, int32_t textLength,
                      const php::nodes::project::IProject* project, StaleFunction isStale, PublishFunction publish,
                      CodeActionSources::RegistryFunction registry = CodeActionSources::DefaultRegistry);

    /// The hints of the current text: checked for staleness before and after
    /// asking the registry. True when they were published.
    bool Run(const std::stop_token& cancel);

private:
    std::shared_ptr<const php::nodes::GlobalCodeNode> file_;
    int32_t textLength_;
    const php::nodes::project::IProject* project_;
    StaleFunction isStale_;
    PublishFunction publish_;
    CodeActionSources::RegistryFunction registry_;
};

} // namespace quorvale::languageserver::codeactions
