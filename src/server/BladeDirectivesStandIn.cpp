/*
 * A stateless provider that appends to the caller's vector without clearing it. It hands out
 * addresses, not copies, so the elements of both directive tables must outlive the list.
 */
#include "server/BladeDirectivesStandIn.h"

#include "blade/keywords/KnownBladeKeywords.h"
#include "server/ProjectBladeDirectives.h"
#include "server/WorkspaceProject.h"

namespace quorvale::php::languageserver {

namespace {

using blade::keywords::BladeKeywordMeta;

class BladeDirectivesStandIn final : public quorvale::languageserver::utils::IBladeDirectivesProvider {
public:
    void Directives(const nodes::project::IProject* project,
                    std::vector<const BladeKeywordMeta*>& into) const override {
        for (const BladeKeywordMeta& directive : blade::keywords::KnownBladeKeywords::All())
            into.push_back(&directive);
        // The framework table is read, never changed, through the project.
        auto* workspace = const_cast<WorkspaceProject*>(dynamic_cast<const WorkspaceProject*>(project));
        // The cast leaves workspace null when project is null or of another type, so this call has
        // to accept null; the known directives are in the list by then.
        for (const BladeKeywordMeta& directive : ProjectBladeDirectives(workspace))
            into.push_back(&directive);
    }
};

} // namespace

std::shared_ptr<const quorvale::languageserver::utils::IBladeDirectivesProvider> MakeBladeDirectivesStandIn() {
    return std::make_shared<BladeDirectivesStandIn>();
}

} // namespace quorvale::php::languageserver
