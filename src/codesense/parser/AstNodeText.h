// The source text of a synthetic syntax node made by the caret grammar,
// kept in the node's property bag.
#pragma once

#include <optional>
#include <string_view>

namespace quorvale::php::syntax::ast {
class LangElement;
class NodeArena;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::codesense::parser {

class AstNodeText {
public:
    AstNodeText() = delete;
    /// None when no text is attached.
    static std::optional<std::u16string_view> GetText(const syntax::ast::LangElement* node);
    /// Attaches `text` (a copy in `arena`, which must own the node), or
    /// removes the entry for none; returns the node.
    template <class T>
    static T* SetText(syntax::ast::NodeArena& arena, T* node, std::optional<std::u16string_view> text) {
        Set(arena, node, text);
        return node;
    }

private:
    static void Set(syntax::ast::NodeArena& arena, syntax::ast::LangElement* node,
                    std::optional<std::u16string_view> text);
};

} // namespace quorvale::php::codesense::parser
