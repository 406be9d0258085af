// Test helper: a snippet with "$0" at the caret, parsed, with the caret
// context filled from the tree (routine, type declaration, property).
#pragma once

#include "../nodes/SemanticParseSupport.h"
#include "CaretFixture.h"
#include "nodes/RoutineFactory.h"
#include "syntax/ast/Declarations.h"

#include <memory>

namespace quorvale::php::codesense::parser::testing {

class ParsedCaret {
public:
    explicit ParsedCaret(std::u16string_view snippet) : caret_(snippet) {
        parse_ = nodes::testing::ParseSemantic(caret_.Code());
        namespace ast = syntax::ast;
        const int32_t position = caret_.Offset();
        auto contains = [&](const ast::LangElement* element) {
            const syntax::Span span = element->Span();
            return span.IsValid() && span.Start() <= position && position < span.End();
        };
        auto* root = parse_->Root();
        if (!root)
            return; // a text the parser gave up on: no context
        // The root's own span is not computed; any element inside is deeper.
        const ast::LangElement* deepest = root;
        for (ast::LangElement* element : nodes::testing::FindAll<ast::LangElement>(root)) {
            if (element != root && contains(element) &&
                (deepest == root || element->Span().Length() <= deepest->Span().Length()))
                deepest = element;
        }
        for (ast::TypeDecl* type : nodes::testing::FindAll<ast::TypeDecl>(root))
            if (contains(type) && (!type_ || type->Span().Length() < type_->Span().Length()))
                type_ = type;
        for (ast::FieldDecl* field : nodes::testing::FindAll<ast::FieldDecl>(root))
            if (contains(field))
                caret_.Context().PropertyDecl = field;
        routine_ = controlflow::analysis::RoutineFactory::GetContainingRoutine(deepest);
        caret_.Context().Routine = routine_.get();
        caret_.Context().TypeDecl = type_;
    }

    Caret& Get() noexcept { return caret_; }
    CodeSenseContext& Context() noexcept { return caret_.Context(); }
    const std::shared_ptr<const controlflow::analysis::IRoutine>& Routine() const noexcept { return routine_; }

private:
    Caret caret_;
    std::unique_ptr<nodes::testing::SemanticParse> parse_;
    std::shared_ptr<const controlflow::analysis::IRoutine> routine_;
    const syntax::ast::TypeDecl* type_ = nullptr;
};

} // namespace quorvale::php::codesense::parser::testing
