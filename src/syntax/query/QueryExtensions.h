// Questions editor features ask of a syntax tree: children, elements at a
// position or touching a span, elements of one scope, members and types by name.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Declarations.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

namespace quorvale::php::syntax::query {

/// A lazy depth-first walk in document order. The filter prunes whole
/// subtrees; an element that passes it but does not map to a result is still
/// descended into. Each iteration has its own collector and stack, so the
/// sequence may be walked several times and callers may stop at any point.
template <class T>
class WhereSelectResult {
public:
    using Selector = std::function<T*(ast::LangElement*)>;
    using Filter = std::function<bool(ast::LangElement*)>;

    WhereSelectResult(Selector selector, Filter filter, std::vector<ast::LangElement*> roots, ast::LangElement* root)
        : selector_(std::move(selector)), filter_(std::move(filter)), roots_(std::move(roots)), root_(root) {}

    class Enumerator {
    public:
        explicit Enumerator(const WhereSelectResult* owner) : owner_(owner) {
            if (!owner_)
                return;
            collector_ = helpers::TraverseChildrenVisitor::Pool().Allocate();
            std::deque<ast::LangElement*> first;
            for (auto* root : owner_->roots_)
                if (root)
                    first.push_back(root);
            if (owner_->root_)
                first.push_back(owner_->root_);
            stack_.push_back(std::move(first));
        }
        ~Enumerator() {
            if (collector_)
                helpers::TraverseChildrenVisitor::Pool().Free(std::move(collector_));
        }
        Enumerator(Enumerator&&) noexcept = default;

        bool MoveNext() {
            // Children of the element produced last are collected only when
            // the caller asks for the next one.
            if (pending_) {
                PushChildren(pending_);
                pending_ = nullptr;
            }
            while (!stack_.empty()) {
                auto& queue = stack_.back();
                if (queue.empty()) {
                    stack_.pop_back();
                    continue;
                }
                ast::LangElement* element = queue.front();
                queue.pop_front();
                if (owner_->filter_ && !owner_->filter_(element))
                    continue;
                T* result = owner_->selector_ ? owner_->selector_(element) : dynamic_cast<T*>(element);
                if (result) {
                    current_ = result;
                    pending_ = element;
                    return true;
                }
                PushChildren(element);
            }
            current_ = nullptr;
            return false;
        }
        T* Current() const noexcept { return current_; }

    private:
        void PushChildren(ast::LangElement* element) {
            children_.clear();
            collector_->CollectChildren(element, &children_);
            if (!children_.empty())
                stack_.emplace_back(children_.begin(), children_.end());
        }

        const WhereSelectResult* owner_;
        std::unique_ptr<helpers::TraverseChildrenVisitor> collector_;
        std::vector<std::deque<ast::LangElement*>> stack_;
        std::vector<ast::LangElement*> children_;
        ast::LangElement* pending_ = nullptr;
        T* current_ = nullptr;
    };

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(const WhereSelectResult* owner) : enumerator_(std::make_shared<Enumerator>(owner)) {
            Advance();
        }
        T* operator*() const { return enumerator_->Current(); }
        iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(const iterator& other) const { return enumerator_ == other.enumerator_; }

    private:
        void Advance() {
            if (enumerator_ && !enumerator_->MoveNext())
                enumerator_.reset();
        }
        std::shared_ptr<Enumerator> enumerator_;
    };

    Enumerator GetEnumerator() const { return Enumerator(this); }
    iterator begin() const { return iterator(this); }
    iterator end() const { return iterator(); }
    /// Runs the walk to its end.
    std::vector<T*> ToVector() const {
        std::vector<T*> result;
        for (T* item : *this)
            result.push_back(item);
        return result;
    }

private:
    Selector selector_;
    Filter filter_;
    std::vector<ast::LangElement*> roots_;
    ast::LangElement* root_;
};

struct QueryExtensions {
    /// Appends the immediate children; true when at least one was appended.
    static bool Children(ast::LangElement* element, std::vector<ast::LangElement*>* result);
    static std::vector<ast::LangElement*> Children(ast::LangElement* element);

    /// The root or an element below it is semantically equal to `element`.
    static bool ContainsSameElement(ast::LangElement* root, const ast::LangElement* element);

    /// The elements containing `position`, outermost first.
    static WhereSelectResult<ast::LangElement> ElementsAtPosition(ast::LangElement* root, int32_t position);
    /// The elements whose entire span intersects or touches `span`.
    static WhereSelectResult<ast::LangElement> ElementsIntersectingSpan(ast::LangElement* root, Span span);

    /// The T elements of one scope: nested functions, closures and classes are left out.
    template <class T>
    static WhereSelectResult<T> ElementsInScope(ast::LangElement* root) {
        return WhereSelectResult<T>(nullptr, &InScope, {}, ScopeRoot(root));
    }

    /// The first member whose span contains `position`.
    static ast::TypeMemberDecl* TypeMemberAtPosition(const ast::TypeDecl* type, int32_t position);
    /// The first declaration with the qualified name (ignoring case).
    static ast::TypeDecl* FirstOrDefault(std::span<ast::TypeDecl* const> types, const QualifiedName& name);

    /// Functions, methods, property hooks, closures and arrow functions.
    static bool IsFunctionDeclaration(const ast::LangElement* element) noexcept;

    /// Whether a walk of one scope enters `element` (a null element counts as
    /// in scope): nested functions, closures and classes start scopes of their own.
    static bool InScope(ast::LangElement* element);
    /// Where a walk of `root`'s scope starts: a routine's body, else `root` itself.
    static ast::LangElement* ScopeRoot(ast::LangElement* root);
};

} // namespace quorvale::php::syntax::query
