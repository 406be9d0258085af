// Builders for hand-made expression and statement trees used by the tests of
// comparison, queries, facts and printing.
#pragma once

#include "TreeFixture.h"

#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/CallSignature.h"

#include <string>
#include <vector>

namespace quorvale::php::syntax::testing {

// Each builder allocates its node in the arena inherited from TreeFixture, so tests don't delete
// nodes, and the pointers are good only while the fixture lives. Positions default to 0 and are
// not made to nest or follow one another; pass a start where a test depends on it. Build from the
// leaves up, then call SetParents on the root if the test walks upwards.
struct ServicesFixture : TreeFixture {
    FakeSourceUnit unit{u"a.php"};

    static Span At(int32_t start, int32_t length = 1) { return Span(start, length); }
    static std::u16string U(const std::string& text) { return ToU16(text); }

    LongIntLiteral* Int(int64_t value, int32_t start = 0) {
        return arena.New<LongIntLiteral>(At(start), value, uint8_t{0});
    }
    DoubleLiteral* Dbl(double value, int32_t start = 0) {
        return arena.New<DoubleLiteral>(At(start), value, uint8_t{0});
    }
    // The length adds two for the quotes: "abc" at 5 gets Span(5, 5). The text is copied into the
    // arena, so the view may point to a temporary.
    StringLiteral* Str(std::u16string_view text, int32_t start = 0) {
        return arena.New<StringLiteral::Utf8StringLiteral>(At(start, static_cast<int32_t>(text.size()) + 2),
                                                           arena.CopyString(text));
    }
    BoolLiteral* Bool(bool value, int32_t start = 0) { return arena.New<BoolLiteral>(start, value); }
    NullLiteral* Null(int32_t start = 0) { return arena.New<NullLiteral>(start); }

    // One is added to the length for the dollar sign, so "foo" spans 4. The null instance is what
    // separates a plain variable from the property access built by Prop.
    DirectVarUse* Var(const std::string& name, int32_t start = 0) {
        return DirectVarUse::Create(arena, At(start, static_cast<int32_t>(name.size()) + 1), VariableName(U(name)),
                                    nullptr);
    }
    DirectVarUse* Prop(Expression* instance, const std::string& name, int32_t start = 0) {
        return DirectVarUse::Create(arena, At(start), VariableName(U(name)), instance);
    }
    // Takes the operator as a token, whereas Unary takes an Operations value, and passes an
    // invalid span instead of a made-up position.
    Expression* Bin(Tokens token, Expression* left, Expression* right) {
        return BinaryEx::Create(arena, Span::Invalid(), token, left, right);
    }
    Expression* Paren(Expression* inner, int32_t start = 0) {
        return EncapsedExpression::Create(arena, At(start), inner, Tokens::T_LPAREN);
    }
    UnaryEx* Unary(Operations operation, Expression* operand, int32_t start = 0) {
        return arena.New<UnaryEx>(At(start), operation, operand);
    }
    // A leading backslash is cut off and passed on as the flag: "\Foo\Bar" is parsed as "Foo\Bar"
    // with true, "Foo\Bar" with false.
    static QualifiedName QN(const std::string& text) {
        bool full = !text.empty() && text[0] == '\\';
        return QualifiedName::Parse(U(full ? text.substr(1) : text), full);
    }
    /// A namespace name: the parts and an empty base name.
    static QualifiedName Namespace(std::vector<std::string> parts) {
        std::vector<Name> names;
        for (const auto& part : parts)
            names.emplace_back(U(part));
        return QualifiedName(Name::EmptyBaseName(), std::move(names), false);
    }
    // The expression spans the whole name, but the name inside it gets length 1, so the two spans
    // differ for longer names.
    GlobalConstUse* Const(const std::string& name, int32_t start = 0) {
        return arena.New<GlobalConstUse>(At(start, static_cast<int32_t>(name.size())),
                                         TranslatedQualifiedName(QN(name), At(start)));
    }
    ClassTypeRef* Type(const std::string& name, int32_t start = 0) {
        return arena.New<ClassTypeRef>(At(start, static_cast<int32_t>(name.size())), QN(name));
    }
    // The flags may be shorter than the arguments, and the missing ones count as 0: two arguments
    // with one flag leave the second argument plain. Every parameter starts at 0.
    CallSignature Args(std::vector<Expression*> arguments, std::vector<uint8_t> flags = {}) {
        std::vector<ActualParam> params;
        for (std::size_t i = 0; i < arguments.size(); ++i)
            params.emplace_back(0, arguments[i], i < flags.size() ? flags[i] : uint8_t{0});
        return CallSignature(arena.NewArray(params), At(0, 2));
    }
    // Without an instance this is a plain function call; with one it is a call on that object.
    DirectFcnCall* Call(const std::string& name, CallSignature args, Expression* instance = nullptr) {
        return DirectFcnCall::Create(arena, At(0), TranslatedQualifiedName(QN(name), At(0)), args, instance);
    }
    DirectStMtdCall* StCall(TypeRef* type, const std::string& name, CallSignature args) {
        return arena.New<DirectStMtdCall>(At(0), type, NameRef(At(0), Name(U(name))), args);
    }
    DirectClassConstUse* ClassConst(TypeRef* type, const std::string& name) {
        return arena.New<DirectClassConstUse>(At(0), type, VariableName(U(name)), At(0));
    }
    ConditionalEx* Cond(Expression* c, Expression* t, Expression* f) {
        return arena.New<ConditionalEx>(At(0), c, t, f);
    }
    ItemUse* Item(Expression* array, Expression* index) {
        return arena.New<ItemUse::SimpleItemUse>(At(0), array, index);
    }
    NewEx* New(TypeRef* type, CallSignature args) { return arena.New<NewEx>(At(0), type, args); }
    ValueAssignEx* Assign(VarLikeConstructUse* target, Expression* value, Operations op = Operations::AssignValue) {
        return arena.New<ValueAssignEx>(At(0), op, target, value);
    }
    ExpressionStmt* Stmt(Expression* e, int32_t start = 0, int32_t length = 1) {
        return arena.New<ExpressionStmt>(At(start, length), e);
    }
    // The vector is a parameter that dies on return, so the node must be given the arena's array
    // and not the vector's storage.
    BlockStmt* Block(std::vector<Statement*> statements, int32_t start = 0, int32_t length = 1) {
        return arena.New<BlockStmt>(At(start, length), arena.NewArray(statements));
    }
    FormalParam* Param(const std::string& name) { return arena.New<FormalParam>(At(0, 2), VariableName(U(name))); }
    // T cannot be deduced from a braced list, so such calls have to name it, as in
    // Nodes<Statement>({a, b}).
    template <class T>
    NodeArray<T> Nodes(std::vector<T*> items) {
        return arena.NewArray(items);
    }

    /// Sets the parent links of the whole tree, as the parser does after a parse.
    static void SetParents(LangElement* root) {
        helpers::TraverseChildrenVisitor collector;
        // An explicit stack replaces recursion, so a deeply nested tree cannot exhaust the call
        // stack. The root is only a starting point and its own parent link is left alone.
        std::vector<LangElement*> stack{root}, children;
        while (!stack.empty()) {
            LangElement* element = stack.back();
            stack.pop_back();
            // One buffer serves all elements; emptying it keeps the children of the previous
            // element from being linked to this one.
            children.clear();
            collector.CollectChildren(element, &children);
            for (LangElement* child : children) {
                // Visited nodes are not remembered: a node used in two places is linked and walked
                // once per place, and a cycle would never end. Children must not be null here.
                child->SetContainingElement(element);
                stack.push_back(child);
            }
        }
    }
};

} // namespace quorvale::php::syntax::testing
