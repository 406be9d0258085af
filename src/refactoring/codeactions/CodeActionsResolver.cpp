/*
 * Collects the code actions for a span by walking the syntax tree and asking a provider about each
 * element that meets the span. GetCodeActions drives the walk, looks up a provider for the visited
 * element and lets it append to the caller's list. The lookup goes through a registry that is
 * built on the first request and shared by later ones. The walk prunes subtrees outside the span,
 * so its cost follows the size of the span more than that of the document.
 */
#include "refactoring/codeactions/CodeActionsResolver.h"

#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/implementation/Providers.h"
#include "refactoring/codeactions/implementation/StatementProviders.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Statements.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace quorvale::php::refactoring::codeactions {

using namespace syntax::ast;

/// Filled once by the first caller and only read afterwards, from any thread.
struct CodeActionsResolver::Registry {
    // Owns the providers; both maps hold raw pointers into it. Growth of the vector moves the
    // smart pointers and not the providers, so those pointers stay valid.
    std::vector<std::unique_ptr<ICodeActionProvider>> Owned;
    std::unordered_map<Operations, const ICodeActionProvider*> ByOperation;
    std::unordered_map<std::type_index, const ICodeActionProvider*> ByClass;

    template <class P>
    void Add() {
        Owned.push_back(std::make_unique<P>());
        // The provider itself names its class key. `emplace` keeps the first entry, so a second
        // provider for the same class would be owned but not reached.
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
        Add<GlobalCodeCodeAction>();
        Add<ConditionalExCodeAction>();
        Add<ValueAssignExCodeAction>();
        Add<IfStmtCodeAction>();
        Add<SwitchStmtCodeAction>();
        Add<MethodDeclCodeAction>();
        Add<StringLiteralCodeAction>(Operations::StringLiteral);
        Add<ArrayExCodeAction>();
        Add<FormalParamCodeAction>();
        Add<BinaryExAndCodeAction>(Operations::And);
        Add<BinaryExConcatCodeAction>(Operations::Concat);
        Add<ConcatExCodeAction>(Operations::ConcatN);
        Add<DirectFcnCallAction>(Operations::DirectCall);
        Add<ConstDeclListAction>();
        Add<PseudoConstUseCodeAction>();
        Add<PseudoClassConstCodeAction>();
        Add<NamespaceDeclCodeAction>();
        Add<LambdaFunctionCodeAction>(Operations::Closure);
        Add<ArrowFunctionCodeAction>(Operations::ArrowFunc);
    }
};

const CodeActionsResolver::Registry& CodeActionsResolver::TheRegistry() {
    // A function-local static: concurrent first callers wait until one of them has finished the
    // constructor.
    static const Registry registry;
    return registry;
}

const ICodeActionProvider* CodeActionsResolver::FindProvider(const LangElement* element) {
    if (!element)
        return nullptr;
    const Registry& registry = TheRegistry();
    // An expression whose operation has no entry is not given up here; it falls through to the
    // class lookup.
    if (const Expression* expression = element->AsExpression()) {
        auto found = registry.ByOperation.find(expression->Operation());
        if (found != registry.ByOperation.end())
            return found->second;
    }
    // `typeid` on the dereferenced pointer gives the dynamic class, so an element of a derived
    // class does not find a provider registered for its base.
    auto found = registry.ByClass.find(std::type_index(typeid(*element)));
    return found == registry.ByClass.end() ? nullptr : found->second;
}

int32_t CodeActionsResolver::GetCodeActions(CodeActionList* result, const nodes::project::IProject* project,
                                            GlobalCode* root, syntax::Span span) {
    if (!result)
        throw ArgumentNullException("result");
    // The list may already hold actions of the caller, so the return value is the growth and not
    // the size.
    const std::size_t before = result->size();
    if (!root || !span.IsValid())
        return 0;
    ForEachIntersecting(root, span, [&](LangElement* element) {
        if (const ICodeActionProvider* provider = FindProvider(element))
            provider->Resolve(*result, project, element, span);
    });
    return static_cast<int32_t>(result->size() - before);
}


void CodeActionsResolver::ForEachIntersecting(LangElement* root, syntax::Span span,
                                              const std::function<void(LangElement*)>& visit) {
    // Depth first in document order, as `ElementsIntersectingSpan` yields
    // them; a long child list (a data array of thousands of items) is cut to
    // the children near the span by binary search, since children follow
    // each other in the text, so a request for one line does not test them all.
    // Below an element that lies wholly inside the span every element
    // intersects it: spans are not computed again there (a chain of binary
    // operators computes each of its spans through all the links below it).
    constexpr std::size_t Linear = 32;
    auto collector = syntax::helpers::TraverseChildrenVisitor::Pool().Allocate();
    std::vector<std::pair<LangElement*, bool>> pending{{root, false}};
    std::vector<LangElement*> children;
    while (!pending.empty()) {
        // Copied out before the pop, which destroys the entry; the pushes below may also move the
        // stack's storage.
        auto [element, inside] = pending.back();
        pending.pop_back();
        if (!element)
            continue;
        if (!inside) {
            if (element->Span().Length() >= 0) {
                const syntax::Span entire = syntax::SyntaxFacts::EntireSpan(element);
                // Strict comparisons keep elements that merely touch the span: for an element at
                // 5..10, a caret at 10..10 visits it, while 11..12 drops it with its whole
                // subtree.
                if (entire.End() < span.Start() || span.End() < entire.Start())
                    continue;
                inside = entire.Start() >= span.Start() && entire.End() <= span.End();
            }
        }
        visit(element);
        children.clear();
        collector->CollectChildren(element, &children);
        std::size_t first = 0;
        std::size_t last = children.size();
        if (!inside && children.size() > Linear) {
            auto endOf = [](const LangElement* child) {
                const syntax::Span own = child->Span();
                return own.Length() < 0 ? INT32_MAX : syntax::SyntaxFacts::EntireSpan(child).End();
            };
            auto startOf = [](const LangElement* child) {
                const syntax::Span own = child->Span();
                return own.Length() < 0 ? -1 : syntax::SyntaxFacts::EntireSpan(child).Start();
            };
            // With 40 adjacent children of 10 characters and a span of 100..105, `first` becomes 9
            // (that child ends at 100 and touches) and `last` becomes 11 (child 10 starts at 100,
            // child 11 at 110), leaving two children to push.
            first = static_cast<std::size_t>(
                std::partition_point(children.begin(), children.end(),
                                     [&](const LangElement* child) { return endOf(child) < span.Start(); }) -
                children.begin());
            last = static_cast<std::size_t>(
                std::partition_point(children.begin() + static_cast<std::ptrdiff_t>(first), children.end(),
                                     [&](const LangElement* child) { return startOf(child) <= span.End(); }) -
                children.begin());
        }
        // Pushed last to first, so that the stack hands the first child back first. Testing before
        // the decrement lets the unsigned index stop at zero without wrapping.
        for (std::size_t i = last; i-- > first;)
            pending.emplace_back(children[i], inside);
    }
    syntax::helpers::TraverseChildrenVisitor::Pool().Free(std::move(collector));
}

} // namespace quorvale::php::refactoring::codeactions
