// The workspace's problem selectors ("php.problems.exclude"): path patterns,
// each with the problem names it switches off, answered per file as
// conventions that say "off" for a selected problem.
#pragma once

#include "project/editorconfig/FileContext.h"
#include "services/SubPathMatchFactory.h"
#include "text/EventSource.h"
#include "text/SharedSlot.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorvale::php::languageserver {

class WorkspaceProject;

/// Answers nothing for every name: the conventions of a file without
/// diagnostics, where looking up the real ones would be wasted work.
class EmptyConventionContext final : public editorconfig::IConventionContext {
public:
    /// One shared object; it holds no state.
    static std::shared_ptr<EmptyConventionContext> Instance();

    bool IsEmpty() override { return true; }
    bool TryGetConvention(std::u16string_view key, std::optional<std::u16string>& value) override;
};

class WorkspaceConventions {
public:
    /// A null project fails with ArgumentNullException("project"). The
    /// project must outlive its conventions.
    explicit WorkspaceConventions(WorkspaceProject* project);
    WorkspaceConventions(const WorkspaceConventions&) = delete;
    WorkspaceConventions& operator=(const WorkspaceConventions&) = delete;

    /// Switches off the problems named in `filter` (every problem without a
    /// filter) for files whose path relative to their folder matches
    /// `pattern`. A pattern that makes no matcher adds nothing.
    void SetProblemsSelector(std::u16string_view pattern, std::optional<std::vector<std::u16string>> filter);
    /// Forgets every selector; OnChange is raised only when there were some.
    void ClearProblemsSelector();
    /// Raised on the changing thread, after the change, whenever the
    /// selectors change.
    quorvale::utils::EventSource<>& OnChange() noexcept { return onChange_; }

    /// The selectors as they are now, for one file (a URI or a local path):
    /// the path is taken relative to the project's folder that holds it, or
    /// whole when no folder does. Never null.
    std::shared_ptr<editorconfig::IConventionContext> FileContext(std::u16string_view path) const;
    std::size_t SelectorCount() const { return selectors_.Load()->size(); }

    struct Selector {
        languageserver::utils::SubPathMatcher Matcher;
        /// None accepts every name.
        std::optional<std::unordered_set<std::u16string>> Names;
    };
    using Selectors = std::vector<Selector>;

private:
    WorkspaceProject* project_;
    // Replaced as a whole: a file's context keeps the list it was made with.
    text::SharedSlot<Selectors> selectors_;
    quorvale::utils::EventSource<> onChange_;
};

} // namespace quorvale::php::languageserver
