// Scope elements that mark parts of a construct: a declaration header, the
// inside of a block, a keyed array value. None of them is part of the tree.
#pragma once

#include "syntax/ast/AstNode.h"
#include "syntax/ast/LangElement.h"
#include "text/Exceptions.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::php::formatter::visitor {

/// The kind of a scope entry; a tree element is `None`. Questions test it
/// instead of a checked cast.
enum class DummyKind : uint8_t {
    None,
    FunctionDeclHeader,
    MethodDeclHeader,
    TypeDeclHeader,
    InsideBlockStmt,
    InsideArrayValueWithIndex,
    /// A branch of an if (a tree node that is not a language element).
    Conditional,
};

class DummyElement : public syntax::ast::AstNode {
public:
    DummyKind Kind() const noexcept { return kind_; }

protected:
    explicit DummyElement(DummyKind kind) noexcept : kind_(kind) {}

private:
    DummyKind kind_;
};

class DummyDeclHeader : public DummyElement {
public:
    syntax::ast::LangElement* Decl() const noexcept { return decl_; }
    syntax::Span HeaderSpan() const noexcept { return headerSpan_; }

protected:
    DummyDeclHeader(DummyKind kind, syntax::ast::LangElement* decl, syntax::Span headerSpan)
        : DummyElement(kind), decl_(decl), headerSpan_(headerSpan) {
        if (!decl)
            throw ArgumentNullException("decl");
    }

private:
    syntax::ast::LangElement* decl_;
    syntax::Span headerSpan_;
};

class DummyFunctionDeclHeader final : public DummyDeclHeader {
public:
    static constexpr DummyKind StaticKind = DummyKind::FunctionDeclHeader;
    DummyFunctionDeclHeader(syntax::ast::LangElement* decl, syntax::Span headerSpan)
        : DummyDeclHeader(StaticKind, decl, headerSpan) {}
};

/// Methods, closures, arrow functions and property hooks.
class DummyMethodDeclHeader final : public DummyDeclHeader {
public:
    static constexpr DummyKind StaticKind = DummyKind::MethodDeclHeader;
    DummyMethodDeclHeader(syntax::ast::LangElement* decl, syntax::Span headerSpan)
        : DummyDeclHeader(StaticKind, decl, headerSpan) {}
};

/// Classes, interfaces, traits and enums.
class DummyTypeDeclHeader final : public DummyDeclHeader {
public:
    static constexpr DummyKind StaticKind = DummyKind::TypeDeclHeader;
    DummyTypeDeclHeader(syntax::ast::LangElement* decl, syntax::Span headerSpan)
        : DummyDeclHeader(StaticKind, decl, headerSpan) {}
};

class DummyInsideBlockStmt final : public DummyElement {
public:
    static constexpr DummyKind StaticKind = DummyKind::InsideBlockStmt;
    /// The braces of a group use have no block.
    DummyInsideBlockStmt() noexcept : DummyElement(StaticKind) {}
    explicit DummyInsideBlockStmt(syntax::ast::LangElement* originalBlock)
        : DummyElement(StaticKind), block_(originalBlock) {
        if (!originalBlock)
            throw ArgumentNullException("originalBlock");
    }
    syntax::ast::LangElement* OriginalBlock() const noexcept { return block_; }

private:
    syntax::ast::LangElement* block_ = nullptr;
};

class DummyInsideArrayValueWithIndex final : public DummyElement {
public:
    static constexpr DummyKind StaticKind = DummyKind::InsideArrayValueWithIndex;
    explicit DummyInsideArrayValueWithIndex(syntax::Span span) noexcept : DummyElement(StaticKind), span_(span) {}
    syntax::Span Span() const noexcept { return span_; }
    void SetSpan(syntax::Span span) noexcept { span_ = span; }

private:
    syntax::Span span_;
};

} // namespace quorvale::php::formatter::visitor
