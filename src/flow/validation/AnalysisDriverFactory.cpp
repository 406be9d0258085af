/*
 * Picks the visitor that validates a project's code from the PHP version of its environment.
 * CreateAnalysisVisitor takes the class graph and the tables from the project, and for a PHP
 * environment with a known version passes the graph on to CreatePhpAnalysisVisitor, which maps the
 * version to a class. Whatever matches no known level ends in the base class, so an unknown
 * version is no error. Both pass the shared graph and the `reportUnknown` choice to the visitor.
 */
#include "flow/validation/AnalysisDriverFactory.h"

#include "flow/validation/PhpLevelAnalyses.h"
#include "nodes/ProjectExtension.h"
#include "text/Exceptions.h"
#include "text/Version.h"
#include "types/ClassRefGraph.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::nodes::validation {

std::unique_ptr<BasePhpAnalysis> AnalysisDriverFactory::CreateAnalysisVisitor(const project::IProject* project,
                                                                              bool reportUnknown) {
    if (!project)
        throw ArgumentNullException("project");
    std::shared_ptr<controlflow::ClassRefGraph> graph = ProjectExtension::GetClassRefGraph(project);
    std::shared_ptr<const tables::ITables> tables = project->Tables();
    if (tables) {
        environments::PhpEnvironmentId id =
            controlflow::analysis::tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(*tables);
        // The graph is moved away only on the branch that returns, so the line at the end still
        // has it to give.
        if (id.PhpVersion && id.PhpVersion->Major != 0 && id.IsPhp())
            return CreatePhpAnalysisVisitor(*id.PhpVersion, std::move(graph), reportUnknown);
    }
    return std::make_unique<BasePhpAnalysis>(std::move(graph), reportUnknown);
}

std::unique_ptr<BasePhpAnalysis>
AnalysisDriverFactory::CreatePhpAnalysisVisitor(const text::Version& version,
                                                std::shared_ptr<controlflow::ClassRefGraph> graph, bool reportUnknown) {
    // The minor version fills two decimal digits: 7.4 gives 7 × 100 + 4 = 704 and 8.5 gives 805. A
    // level without a case here is validated by the base class.
    switch (version.Major * 100 + version.Minor) {
    case 504:
        return std::make_unique<Php54Analysis>(std::move(graph), reportUnknown);
    case 505:
        return std::make_unique<Php55Analysis>(std::move(graph), reportUnknown);
    case 506:
        return std::make_unique<Php56Analysis>(std::move(graph), reportUnknown);
    case 700:
        return std::make_unique<Php70Analysis>(std::move(graph), reportUnknown);
    case 701:
        return std::make_unique<Php71Analysis>(std::move(graph), reportUnknown);
    case 702:
        return std::make_unique<Php72Analysis>(std::move(graph), reportUnknown);
    case 703:
        return std::make_unique<Php73Analysis>(std::move(graph), reportUnknown);
    case 704:
        return std::make_unique<Php74Analysis>(std::move(graph), reportUnknown);
    case 800:
        return std::make_unique<Php80Analysis>(std::move(graph), reportUnknown);
    case 801:
        return std::make_unique<Php81Analysis>(std::move(graph), reportUnknown);
    case 802:
        return std::make_unique<Php82Analysis>(std::move(graph), reportUnknown);
    case 803:
        return std::make_unique<Php83Analysis>(std::move(graph), reportUnknown);
    case 804:
        return std::make_unique<Php84Analysis>(std::move(graph), reportUnknown);
    case 805:
        return std::make_unique<Php85Analysis>(std::move(graph), reportUnknown);
    default:
        return std::make_unique<BasePhpAnalysis>(std::move(graph), reportUnknown);
    }
}

} // namespace quorvale::php::nodes::validation
