// What encloses the token being formatted: the root and a stack of the
// elements whose visit is in progress, innermost on top, with dummy elements
// for declaration headers, block insides and keyed array values.
#pragma once

#include "formatter/visitor/DummyElements.h"
#include "formatter/visitor/ScopeStack.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/NodeCast.h"
#include "text/ILineBreaks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace quorvale::php::syntax {
class CodeSourceUnit;
namespace ast {
class Statement;
class LambdaFunctionExpr;
class EncapsedExpression;
class StringEncapsedExpression;
class IfStmt;
class ConditionalStmt;
} // namespace ast
} // namespace quorvale::php::syntax

namespace quorvale::php::formatter::visitor {

/// One scope entry: a tree element, or a dummy (`Element` null).
struct ScopeEntry {
    syntax::ast::AstNode* Node = nullptr;
    syntax::ast::LangElement* Element = nullptr;
    DummyKind Kind = DummyKind::None;
    uint16_t Categories = 0;

    template <class T>
    T* As() const {
        // The header base first: it is a dummy without a kind of its own.
        if constexpr (std::is_same_v<T, DummyDeclHeader>)
            return (Kind == DummyKind::FunctionDeclHeader || Kind == DummyKind::MethodDeclHeader ||
                    Kind == DummyKind::TypeDeclHeader)
                       ? static_cast<T*>(Node)
                       : nullptr;
        else if constexpr (std::is_base_of_v<DummyElement, T>)
            return Kind == T::StaticKind ? static_cast<T*>(Node) : nullptr;
        else if constexpr (std::is_same_v<T, syntax::ast::ConditionalStmt>)
            return Kind == DummyKind::Conditional ? static_cast<T*>(Node) : nullptr;
        else
            return Element ? syntax::ast::NodeCast<T>(Element) : nullptr;
    }
};

class ITreeContext {
public:
    virtual ~ITreeContext() = default;
    virtual syntax::ast::LangElement* Root() const noexcept = 0;
    virtual const ScopeStack<ScopeEntry>& Scope() const noexcept = 0;
};

class TreeContext final : public ITreeContext {
public:
    /// Categories with their own position stack, so that the questions that
    /// walk to the bottom when the answer is absent stay constant-time on
    /// deep input.
    enum class Category : uint8_t {
        Statement,
        InsideBlock,
        Encapsed,
        StringEncapsed,
        Closure,
        FunctionHeader,
        MethodHeader,
        TypeHeader,
        ArrayValue,
        If,
        Count_,
    };

    explicit TreeContext(syntax::ast::LangElement* root);

    syntax::ast::LangElement* Root() const noexcept override { return root_; }
    const ScopeStack<ScopeEntry>& Scope() const noexcept override { return stack_; }
    /// The root's containing source unit when it is a parsed code unit.
    const syntax::CodeSourceUnit* SourceUnit() const noexcept { return sourceUnit_; }
    /// The line breaks of the source unit, made on first use; null without one.
    const syntax::ILineBreaks* LineBreaks() const;

    void Push(syntax::ast::LangElement* element);
    void Push(DummyElement* dummy);
    void Push(syntax::ast::ConditionalStmt* branch);
    void Pop();

    /// Entries of a category, innermost first (i = 0), as stack indexes.
    int32_t CategoryCount(Category category) const noexcept {
        return static_cast<int32_t>(positions_[static_cast<std::size_t>(category)].size());
    }
    /// The stack index (0 innermost) of the i-th innermost entry of a category.
    int32_t CategoryIndex(Category category, int32_t i) const noexcept {
        const auto& list = positions_[static_cast<std::size_t>(category)];
        return stack_.Count() - 1 - list[list.size() - 1 - static_cast<std::size_t>(i)];
    }

    /// The category answering "innermost T", or Count_ when T has none.
    template <class T>
    static constexpr Category CategoryOf() noexcept {
        using U = std::remove_const_t<T>;
        if constexpr (std::is_same_v<U, syntax::ast::Statement>)
            return Category::Statement;
        else if constexpr (std::is_same_v<U, DummyInsideBlockStmt>)
            return Category::InsideBlock;
        else if constexpr (std::is_same_v<U, syntax::ast::EncapsedExpression>)
            return Category::Encapsed;
        else if constexpr (std::is_same_v<U, syntax::ast::StringEncapsedExpression>)
            return Category::StringEncapsed;
        else if constexpr (std::is_same_v<U, syntax::ast::LambdaFunctionExpr>)
            return Category::Closure;
        else if constexpr (std::is_same_v<U, DummyFunctionDeclHeader>)
            return Category::FunctionHeader;
        else if constexpr (std::is_same_v<U, DummyMethodDeclHeader>)
            return Category::MethodHeader;
        else if constexpr (std::is_same_v<U, DummyTypeDeclHeader>)
            return Category::TypeHeader;
        else if constexpr (std::is_same_v<U, DummyInsideArrayValueWithIndex>)
            return Category::ArrayValue;
        else if constexpr (std::is_same_v<U, syntax::ast::IfStmt>)
            return Category::If;
        else
            return Category::Count_;
    }

private:
    void PushEntry(ScopeEntry entry);

    syntax::ast::LangElement* root_;
    const syntax::CodeSourceUnit* sourceUnit_ = nullptr;
    mutable std::unique_ptr<syntax::ILineBreaks> lineBreaks_;
    ScopeStack<ScopeEntry> stack_;
    std::array<std::vector<int32_t>, static_cast<std::size_t>(Category::Count_)> positions_;
};

} // namespace quorvale::php::formatter::visitor
