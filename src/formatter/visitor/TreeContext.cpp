/*
 * Keeps the stack of enclosing elements in step with a tree visit, and beside it, for each
 * category, a list of the stack positions that hold such an entry. A push classifies the element
 * and records its position in the matching lists; a pop takes the same positions off again, so
 * pushes and pops must nest strictly. The line break table is built on request from the source
 * unit found at construction.
 */
#include "formatter/visitor/TreeContext.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/LineBreaks.h"

namespace quorvale::php::formatter::visitor {

using namespace syntax::ast;

TreeContext::TreeContext(LangElement* root) : root_(root) {
    // A null root, or a containing unit of another type, leaves sourceUnit_ null, and LineBreaks()
    // then returns null.
    if (root)
        sourceUnit_ = dynamic_cast<const syntax::CodeSourceUnit*>(root->ContainingSourceUnit());
}

const syntax::ILineBreaks* TreeContext::LineBreaks() const {
    if (!lineBreaks_ && sourceUnit_) {
        // Held for the scan: a closed document's unit may drop its text meanwhile.
        auto code = sourceUnit_->CodeText();
        lineBreaks_ = syntax::LineBreaks::Create(code ? std::u16string_view(*code) : std::u16string_view());
    }
    return lineBreaks_.get();
}

namespace {
// Gives each category one bit of the 16-bit mask: Statement (0) is 1, Encapsed (2) is 4 and If (9)
// is 512. A category numbered 16 or above would be lost in the narrowing.
constexpr uint16_t Bit(TreeContext::Category category) noexcept {
    return static_cast<uint16_t>(1u << static_cast<unsigned>(category));
}
} // namespace

void TreeContext::Push(LangElement* element) {
    ScopeEntry entry{element, element, DummyKind::None, 0};
    // Every element is pushed: the categories come from the operation code,
    // with a cast only for the few that need one.
    if (Statement* statement = element->AsStatement()) {
        entry.Categories |= Bit(Category::Statement);
        // An if carries two bits, 1 | 512 = 513, so it is found both as the innermost statement
        // and as the innermost if.
        if (NodeCast<IfStmt>(statement))
            entry.Categories |= Bit(Category::If);
    } else if (Expression* expression = element->AsExpression()) {
        switch (expression->Operation()) {
        case Operations::Parenthesis:
            entry.Categories |= Bit(Category::Encapsed);
            if (NodeCast<StringEncapsedExpression>(element))
                entry.Categories |= Bit(Category::StringEncapsed);
            break;
        case Operations::Closure:
        case Operations::ArrowFunc:
            entry.Categories |= Bit(Category::Closure);
            break;
        default:
            break;
        }
    }
    PushEntry(entry);
}

void TreeContext::Push(DummyElement* dummy) {
    ScopeEntry entry{dummy, nullptr, dummy->Kind(), 0};
    switch (dummy->Kind()) {
    case DummyKind::FunctionDeclHeader:
        entry.Categories = Bit(Category::FunctionHeader);
        break;
    case DummyKind::MethodDeclHeader:
        entry.Categories = Bit(Category::MethodHeader);
        break;
    case DummyKind::TypeDeclHeader:
        entry.Categories = Bit(Category::TypeHeader);
        break;
    case DummyKind::InsideBlockStmt:
        entry.Categories = Bit(Category::InsideBlock);
        break;
    case DummyKind::InsideArrayValueWithIndex:
        entry.Categories = Bit(Category::ArrayValue);
        break;
    case DummyKind::None:
    case DummyKind::Conditional:
        break;
    }
    PushEntry(entry);
}

// Element stays null, so only As<ConditionalStmt>() finds a branch, by its kind.
void TreeContext::Push(ConditionalStmt* branch) {
    PushEntry(ScopeEntry{branch, nullptr, DummyKind::Conditional, 0});
}

void TreeContext::PushEntry(ScopeEntry entry) {
    // Taken before the push and counted from the bottom, so later pushes leave it valid. An entry
    // stored at 3 in a stack of five has index 5 - 1 - 3 = 1.
    int32_t position = stack_.Count();
    for (std::size_t c = 0; c < positions_.size(); ++c)
        if (entry.Categories & (1u << c))
            positions_[c].push_back(position);
    stack_.Push(entry);
}

void TreeContext::Pop() {
    // The popped entry was the last one pushed, so its position is the last in each list its mask
    // names.
    ScopeEntry entry = stack_.Pop();
    for (std::size_t c = 0; c < positions_.size(); ++c)
        if (entry.Categories & (1u << c))
            positions_[c].pop_back();
}

} // namespace quorvale::php::formatter::visitor
