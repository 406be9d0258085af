// Test helper: a text parsed with the semantic node factory.
#pragma once

#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/PhpNodesFactory.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/NodeCast.h"
#include "types/errors/ErrorSink.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::nodes::testing {

// The sink exists as soon as the struct does, because ParseSemantic hands CreateUnit a raw pointer
// to it while Unit and Factory are still empty.
struct SemanticParse {
    std::unique_ptr<AstSourceUnit> Unit;
    std::unique_ptr<PhpNodesFactory> Factory;
    std::unique_ptr<controlflow::analysis::errors::ErrorSink> Sink =
        std::make_unique<controlflow::analysis::errors::ErrorSink>();

    syntax::ast::GlobalCode* Root() const { return Unit->Ast(); }
    /// The codes of the reported errors, in report order.
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (const auto& error : Sink->Errors())
            codes.push_back(error.Info()->Code());
        return codes;
    }
};

inline std::unique_ptr<SemanticParse> ParseSemantic(std::u16string code,
                                                    syntax::LanguageFeatures features = AstHelpers::DefaultFeatures) {
    auto parse = std::make_unique<SemanticParse>();
    AstHelpers::CreateUnit(std::move(code), u"/test/file.php", parse->Sink.get(), parse->Unit, parse->Factory,
                           features);
    // A unit parses once; a second Parse throws InvalidOperationException. Errors in the code go
    // to the sink and not to the caller, who has to look at Codes or Sink.
    parse->Unit->Parse(*parse->Factory, *parse->Sink);
    AstHelpers::FinalizeSourceUnitProperties(*parse->Unit, nullptr, parse->Factory.get());
    return parse;
}

/// Every node of class T under `root`, in tree order.
template <class T>
std::vector<T*> FindAll(syntax::ast::LangElement* root) {
    std::vector<T*> found;
    // An explicit stack stands in for recursion, so deeply nested code does not use up the call
    // stack. A null root is popped, skipped and gives an empty result.
    std::vector<syntax::ast::LangElement*> pending{root};
    std::vector<syntax::ast::LangElement*> children;
    syntax::helpers::TraverseChildrenVisitor collector;
    while (!pending.empty()) {
        syntax::ast::LangElement* element = pending.back();
        pending.pop_back();
        if (!element)
            continue;
        // A match does not end the descent, so a T nested inside another T is found too.
        if (T* typed = syntax::ast::NodeCast<T>(element))
            found.push_back(typed);
        children.clear();
        collector.CollectChildren(element, &children);
        // The stack pops from the back, so children go on in reverse: with children A and B, A and
        // everything below it come out before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

} // namespace quorvale::php::nodes::testing
