// The checks of one class, interface, trait or enum against what it extends,
// implements and uses: parents of the wrong kind, members that override
// badly, `#[Override]` without a parent, and abstract members left open.
#pragma once

#include "types/errors/CommonError.h"
#include "types/errors/ICommonErrorSink.h"
#include "types/nodes/TableInterfaces.h"

#include <memory>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}

namespace quorvale::php::syntax::ast {
class TypeRef;
}

namespace quorvale::php::nodes {
class TypeNode;
}

namespace quorvale::php::nodes::validation {

class OverloadHelper;

class TypeAnalysis {
public:
    using CommonError = controlflow::analysis::errors::CommonError;

    /// `errorSink` receives every report; a null sink is an argument-null
    /// error naming "errorSink". `reportUnknown`: names that resolve to no
    /// declaration are reported.
    TypeAnalysis(std::shared_ptr<const tables::ITables> tables, bool reportUnknown,
                 controlflow::analysis::helpers::ICommonErrorSink* errorSink);

    /// Runs every check for one type. One analysis is used by one thread at
    /// a time: it keeps the class graph of its tables.
    void Analyse(const TypeNode& type);

    void OnError(CommonError error);

private:
    void AnalyseTraitUses(const TypeNode& type, OverloadHelper& helper);
    void CheckPropertyTypes(const TypeNode& type);
    void CheckTypeHint(const syntax::ast::TypeRef* type);
    void ReportUnknown(const syntax::ast::TypeRef& reference);

    std::shared_ptr<const tables::ITables> tables_;
    // The graph of the tables, taken once: one analysis runs on one thread.
    std::shared_ptr<controlflow::ClassRefGraph> graph_;
    bool reportUnknown_;
    controlflow::analysis::helpers::ICommonErrorSink* errorSink_;
    // The reports of the type being analysed: a later trait may withdraw one.
    std::vector<CommonError> pending_;
};

} // namespace quorvale::php::nodes::validation
