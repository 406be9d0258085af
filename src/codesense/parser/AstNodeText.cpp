/*
 * Attaches a string to a syntax node and reads it back through the node's property bag, keyed by
 * the type of a property class private to this source. The property holds only a view; the
 * characters live in the same arena as the property itself.
 */
#include "codesense/parser/AstNodeText.h"

#include "syntax/PropertyObject.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/NodeArena.h"

#include <typeindex>

namespace quorvale::php::codesense::parser {

namespace {

// Private to this component, so no other property can be mistaken for it.
class NodeTextProperty final : public syntax::PropertyObject {
public:
    explicit NodeTextProperty(std::u16string_view text) : Text(text) {}
    std::u16string_view Text;
};

} // namespace

std::optional<std::u16string_view> AstNodeText::GetText(const syntax::ast::LangElement* node) {
    if (!node)
        return std::nullopt;
    syntax::PropertyObject* value = nullptr;
    if (!node->Properties().TryGetProperty(typeid(NodeTextProperty), value) || !value)
        return std::nullopt;
    return static_cast<NodeTextProperty*>(value)->Text;
}

void AstNodeText::Set(syntax::ast::NodeArena& arena, syntax::ast::LangElement* node,
                      std::optional<std::u16string_view> text) {
    if (!node)
        return;
    if (!text) {
        node->Properties().RemoveProperty(typeid(NodeTextProperty));
        return;
    }
    // The characters are copied into the arena first: the property keeps a view, which would
    // dangle once the caller's buffer ends.
    node->Properties().SetProperty(typeid(NodeTextProperty), arena.New<NodeTextProperty>(arena.CopyString(*text)));
}

} // namespace quorvale::php::codesense::parser
