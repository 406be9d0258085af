#include "refactoring/codeactions/CodeActionsResolver.h"

#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/Providers.h"
#include "syntax/ast/Statements.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"

#include <vector>

namespace quorvale::php::refactoring::codeactions {

using namespace syntax::ast;

/// Filled once by the first caller and only read afterwards, from any thread.
struct CodeActionsResolver::Registry {
    std::vector<std::unique_ptr<ICodeActionProvider>> Owned;
    std::unordered_map<Operations, const ICodeActionProvider*> ByOperation;
    std::unordered_map<std::type_index, const ICodeActionProvider*> ByClass;

    template <class P>
    void Add() {
        Owned.push_back(std::make_unique<P>());
        ByClass.emplace(Owned.back()->ElementType(), Owned.back().get());
    }
    template <class P>
    void Add(Operations operation) {
        Owned.push_back(std::make_unique<P>());
        ByOperation.emplace(operation, Owned.back().get());
    }

    Registry() {
        using namespace implementation;
        (void)KnownCodeActions::All();
        Add<ConditionalExCodeAction>();
        Add<ValueAssignExCodeAction>();
        Add<StringLiteralCodeAction>(Operations::StringLiteral);
        Add<ArrayExCodeAction>();
        Add<BinaryExAndCodeAction>(Operations::And);
        Add<BinaryExConcatCodeAction>(Operations::Concat);
        Add<ConcatExCodeAction>(Operations::ConcatN);
        Add<DirectFcnCallAction>(Operations::DirectCall);
        Add<PseudoConstUseCodeAction>();
        Add<PseudoClassConstCodeAction>();
        Add<ArrowFunctionCodeAction>(Operations::ArrowFunc);
    }
};

const CodeActionsResolver::Registry& CodeActionsResolver::TheRegistry() {
    static const Registry registry;
    return registry;
}

const ICodeActionProvider* CodeActionsResolver::FindProvider(const LangElement* element) {
    if (!element)
        return nullptr;
    const Registry& registry = TheRegistry();
    if (const Expression* expression = element->AsExpression()) {
        auto found = registry.ByOperation.find(expression->Operation());
        if (found != registry.ByOperation.end())
            return found->second;
    }
    auto found = registry.ByClass.find(std::type_index(typeid(*element)));
    return found == registry.ByClass.end() ? nullptr : found->second;
}

int32_t CodeActionsResolver::GetCodeActions(CodeActionList* result, const nodes::project::IProject* project,
                                            GlobalCode* root, syntax::Span span) {
    if (!result)
        throw ArgumentNullException("result");
    const std::size_t before = result->size();
    if (!root || !span.IsValid())
        return 0;
    for (LangElement* element : syntax::query::QueryExtensions::ElementsIntersectingSpan(root, span))
        if (const ICodeActionProvider* provider = FindProvider(element))
            provider->Resolve(*result, project, element, span);
    return static_cast<int32_t>(result->size() - before);
}

} // namespace quorvale::php::refactoring::codeactions
