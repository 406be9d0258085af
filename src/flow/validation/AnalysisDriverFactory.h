// Picks the validation visitor for a project's PHP language level.
#pragma once

#include "flow/validation/BasePhpAnalysis.h"

#include <memory>
#include <optional>

namespace quorvale::php::nodes::project {
class IProject;
}
namespace quorvale::text {
struct Version;
}

namespace quorvale::php::nodes::validation {

class AnalysisDriverFactory {
public:
    AnalysisDriverFactory() = delete;

    /// The visitor of the project's environment: its level's class when the
    /// environment is plain PHP with a known version, else the base class
    /// (every construct allowed, every deprecation on). A missing project is
    /// an argument-null error naming "project".
    static std::unique_ptr<BasePhpAnalysis> CreateAnalysisVisitor(const project::IProject* project, bool reportUnknown);
    /// The class of level major × 100 + minor (5.4 to 8.5); any other version
    /// gives the base class. Build and revision numbers are ignored.
    static std::unique_ptr<BasePhpAnalysis> CreatePhpAnalysisVisitor(const text::Version& version,
                                                                     std::shared_ptr<controlflow::ClassRefGraph> graph,
                                                                     bool reportUnknown);
};

} // namespace quorvale::php::nodes::validation
