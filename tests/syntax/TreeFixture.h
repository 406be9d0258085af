// Small builders for hand-made syntax trees in tests.
#pragma once

#include "syntax/PHPDocBlock.h"
#include "syntax/SourceUnit.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::syntax::testing {

using namespace quorvale::php::syntax::ast;

// Supplies a path and nothing else, for trees that need a source unit but no source text.
class FakeSourceUnit final : public SourceUnit {
public:
    explicit FakeSourceUnit(std::u16string path) : path_(std::move(path)) {}
    // The view points into path_, so it must not outlive this object.
    std::u16string_view FilePath() const override { return path_; }

private:
    std::u16string path_;
};

/// Owns the arena; every builder gives leaves a label so that walks can be
/// written down as short texts.
class TreeFixture {
public:
    // Nodes made here live as long as the fixture, and labels_ refers to them by address.
    NodeArena arena;

    /// `$name` at `start`.
    DirectVarUse* V(const char* label, int32_t start = 0) {
        // The span is one character long whatever the label's length.
        auto* node = DirectVarUse::Create(arena, Span(start, 1), VariableName(ToU16(label)), nullptr);
        return Label(node, label);
    }
    ClassTypeRef* T(const char* label, int32_t start = 0) {
        return Label(arena.New<ClassTypeRef>(Span(start, 1), QualifiedName(Name(ToU16(label)))), label);
    }
    BlockStmt* B(const char* label, std::vector<Statement*> statements = {}) {
        return Label(arena.New<SimpleBlockStmt>(Span(0, 1), arena.NewArray(statements)), label);
    }
    template <class T>
    T* Label(T* node, const std::string& label) {
        // The cast comes first so that the key is the address of the LangElement part, the same
        // one LabelOf looks up. Labelling a node again replaces its label.
        labels_[static_cast<LangElement*>(node)] = label;
        return node;
    }
    template <class T>
    NodeArray<T> List(std::vector<T*> items) {
        return arena.NewArray(items);
    }
    // The statement and its variable get the same label, so a walk that visits both shows it
    // twice.
    ExpressionStmt* S(const char* label) { return Label(arena.New<ExpressionStmt>(Span(0, 1), V(label)), label); }

    std::string LabelOf(const LangElement* node) const {
        auto it = labels_.find(node);
        // An unlabelled node becomes a question mark, so an unexpected visit stays visible in the
        // text.
        return it == labels_.end() ? "?" : it->second;
    }
    /// The labels joined by spaces.
    std::string Labels(const std::vector<LangElement*>& nodes) const {
        std::string text;
        for (auto* node : nodes) {
            if (!text.empty())
                text += ' ';
            text += LabelOf(node);
        }
        return text;
    }

    // Widens char by char, so only ASCII text keeps its characters.
    static std::u16string ToU16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

private:
    std::unordered_map<const LangElement*, std::string> labels_;
};

} // namespace quorvale::php::syntax::testing
