// The node creators of functions, closures and parameters.
#include "parser/BasicNodesFactory.h"

#include "parser/UpdateParentHelper.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"

namespace quorvale::php::syntax {

using namespace ast;

// An empty list leaves the node without a signature rather than with an empty one, so callers may
// pass their list unchecked.
void BasicNodesFactory::SetTypeParameters(AstNode& node, NodeList typeParameters) const {
    if (!typeParameters.empty())
        AstExtensions::SetTypeSignature(node, arena_->New<TypeSignature>(ToArray<FormalTypeParam>(typeParameters)));
}

LangElement* BasicNodesFactory::Function(Span span, bool conditional, bool byReference, PhpMemberAttributes attributes,
                                         TypeRef* returnType, Name name, Span nameSpan, NodeList typeParameters,
                                         NodeList formalParameters, Span parametersSpan, LangElement* body) {
    auto* function =
        New<FunctionDecl>(span, conditional, byReference, attributes, returnType, NameRef(nameSpan, std::move(name)),
                          ToArray<FormalParam>(formalParameters), parametersSpan, As<BlockStmt>(body));
    // The constructor takes no type parameters, so they are attached once the node exists.
    SetTypeParameters(*function, typeParameters);
    return function;
}

// The parameters and the variables of the use clause both become `FormalParam` arrays, so swapping
// the two lists would still compile.
LangElement* BasicNodesFactory::Lambda(Span span, Span headingSpan, bool byReference, TypeRef* returnType,
                                       NodeList formalParameters, Span parametersSpan, NodeList lexicalVariables,
                                       LangElement* body) {
    return New<LambdaFunctionExpr>(span, headingSpan, PhpMemberAttributes{}, byReference,
                                   ToArray<FormalParam>(formalParameters), parametersSpan,
                                   ToArray<FormalParam>(lexicalVariables), returnType, As<BlockStmt>(body));
}

// A PHP arrow function captures outer variables by itself, so there is no list of lexical
// variables, and its body is an expression instead of a block.
LangElement* BasicNodesFactory::ArrowFunc(Span span, Span headingSpan, bool byReference, TypeRef* returnType,
                                          NodeList formalParameters, Span parametersSpan, LangElement* expression) {
    return New<ArrowFunctionExpr>(span, headingSpan, PhpMemberAttributes{}, byReference,
                                  ToArray<FormalParam>(formalParameters), parametersSpan, returnType,
                                  As<Expression>(expression));
}

// Picks one of two node types: `$a` alone becomes a `FormalParam`, while `$a = 1` has an initial
// value and becomes a `FormalParamEx`. One extra part is enough for the larger node.
LangElement* BasicNodesFactory::Parameter(Span span, const VariableNameRef& name, TypeRef* type, uint8_t flags,
                                          Expression* initialValue, PhpMemberAttributes attributes,
                                          std::optional<NodeList> hooks) {
    // A missing hook list and an empty one both end as an empty array, so neither rules out the
    // small node.
    NodeArray<PropertyHookDecl> hookArray = hooks ? ToArray<PropertyHookDecl>(*hooks) : NodeArray<PropertyHookDecl>();
    // A parameter that is nothing but its name takes the small node.
    if (span == name.Span() && !type && flags == 0 && !initialValue && attributes == PhpMemberAttributes{} &&
        hookArray.empty())
        return New<FormalParam>(span, name.Name());
    // Null stands for "no hooks"; the holder is made only around a non-empty array.
    FormalParamEx::HooksProperty* hooksProperty =
        hookArray.empty() ? nullptr : New<FormalParamEx::HooksProperty>(hookArray);
    // The node comes before the hooks are settled, because it is the node that tells whether it is
    // a promoted parameter.
    auto* parameter = New<FormalParamEx>(span, name, type, flags, initialValue, attributes, hooksProperty);
    // The traversal enters the hooks of a promoted parameter only; the parts of
    // other hooks keep no parent.
    if (parameter->IsConstructorProperty())
        Link(parameter, hookArray);
    else
        for (PropertyHookDecl* hook : hookArray)
            UpdateParentHelper::ClearParents(hook);
    return parameter;
}

} // namespace quorvale::php::syntax
