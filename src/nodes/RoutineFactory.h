// Makes the routine wrapper of a syntax node, and finds the routine around
// any element.
#pragma once

#include "nodes/Routines.h"

#include <memory>

namespace quorvale::php::controlflow::analysis {

class RoutineFactory {
public:
    RoutineFactory() = delete;

    /// Global code gives the node attached to the root (the file's
    /// `GlobalCodeNode`) when there is one, else a new wrapper; a function,
    /// method, property hook or closure gives a new wrapper (a closure's
    /// parent routine made first); any other node is an argument error, a
    /// closure outside any routine an invalid-operation error.
    static std::shared_ptr<const IRoutine> CreateRoutine(const syntax::ast::LangElement& element);
    static std::shared_ptr<const IRoutine> CreateRoutine(const syntax::ast::LambdaFunctionExpr& lambda,
                                                         std::shared_ptr<const IRoutine> parent);

    /// The routine of the nearest element at or above `element` that is a
    /// routine node; null when there is none.
    static std::shared_ptr<const IRoutine> GetContainingRoutine(const syntax::ast::LangElement* element);
};

} // namespace quorvale::php::controlflow::analysis

namespace quorvale::php::nodes {
using controlflow::analysis::RoutineFactory;
}
