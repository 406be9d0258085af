/*
 * Turns a syntax node into the routine wrapper that fits its kind. For a closure, CreateRoutine
 * first climbs the tree to build the wrapper of the routine around it. GetContainingRoutine climbs
 * from an element to the nearest routine node and passes that on to CreateRoutine.
 */
#include "nodes/RoutineFactory.h"

#include "nodes/GlobalCodeNode.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"

namespace quorvale::php::controlflow::analysis {

namespace {

using namespace syntax::ast;

bool IsRoutineElement(const LangElement* element) {
    // Keep this list in step with the branches of CreateRoutine: a kind listed here but missing
    // there would make GetContainingRoutine throw.
    return NodeCast<GlobalCode>(element) || NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element) ||
           NodeCast<LambdaFunctionExpr>(element) || NodeCast<PropertyHookDecl>(element);
}

const LangElement* NearestRoutineElement(const LangElement* element) {
    for (; element; element = element->ContainingElement())
        if (IsRoutineElement(element))
            return element;
    return nullptr;
}

} // namespace

std::shared_ptr<const IRoutine> RoutineFactory::CreateRoutine(const LangElement& element) {
    if (const auto* root = NodeCast<GlobalCode>(&element)) {
        // The aliasing constructor makes the result point at the node's own routine while it
        // shares ownership with the node's lifetime owner.
        if (const nodes::GlobalCodeNode* node = nodes::GlobalCodeNode::TryGetNode(*root))
            return std::shared_ptr<const IRoutine>(node->LifetimeOwner(), &node->Routine());
        return std::make_shared<GlobalCodeRoutine>(*root);
    }
    if (const auto* function = NodeCast<FunctionDecl>(&element))
        return std::make_shared<FunctionDeclRoutine>(*function);
    if (const auto* method = NodeCast<MethodDecl>(&element))
        return std::make_shared<MethodDeclRoutine>(*method);
    if (const auto* hook = NodeCast<PropertyHookDecl>(&element))
        return std::make_shared<PropertyHookRoutine>(*hook);
    if (const auto* lambda = NodeCast<LambdaFunctionExpr>(&element)) {
        // The search starts above the closure; starting at it would find the closure again and
        // recurse without end.
        const LangElement* outer = NearestRoutineElement(lambda->ContainingElement());
        if (!outer)
            throw InvalidOperationException("The closure has no containing routine.");
        // For a closure inside a closure in f, the calls nest until f is reached, then build f,
        // the outer closure and the inner one.
        return CreateRoutine(*lambda, CreateRoutine(*outer));
    }
    throw ArgumentException("element", "The element is not a routine.");
}

std::shared_ptr<const IRoutine> RoutineFactory::CreateRoutine(const LambdaFunctionExpr& lambda,
                                                              std::shared_ptr<const IRoutine> parent) {
    return std::make_shared<LambdaRoutine>(lambda, std::move(parent));
}

std::shared_ptr<const IRoutine> RoutineFactory::GetContainingRoutine(const LangElement* element) {
    const LangElement* routine = NearestRoutineElement(element);
    return routine ? CreateRoutine(*routine) : nullptr;
}

} // namespace quorvale::php::controlflow::analysis
