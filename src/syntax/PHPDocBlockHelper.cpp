#include "syntax/PHPDocBlockHelper.h"

#include "syntax/PHPDocBlock.h"

#include <typeinfo>

namespace quorvale::php::syntax {

namespace {

/// The block as the syntax model's doc block, or null for any other class,
/// which takes the checked casts. Exactly a `PHPDocBlock` needs no walk of the
/// class hierarchy; a derived one (typed tags) is found by the cast.
template <class Base>
PHPDocBlock* AsOwnDocBlock(Base* value) noexcept {
    if (!value)
        return nullptr;
    if (&typeid(*value) == &typeid(PHPDocBlock))
        return static_cast<PHPDocBlock*>(value);
    return dynamic_cast<PHPDocBlock*>(value);
}

} // namespace

php::ast::docblock::IDocBlock* PHPDocBlockHelper::GetPHPDoc(const ast::AstNode* element) {
    if (!element)
        return nullptr;
    if (PHPDocBlock* own = AsOwnDocBlock(element->SinglePropertyValue()))
        return own;
    return element->GetPropertyOfType<php::ast::docblock::IDocBlock>();
}

void PHPDocBlockHelper::SetPHPDocNoLock(ast::LangElement& element, php::ast::docblock::IDocBlock* block) {
    if (!block) {
        if (auto* old = dynamic_cast<PropertyObject*>(GetPHPDoc(&element)))
            element.RemoveProperty(typeid(*old));
        return;
    }
    if (PHPDocBlock* own = AsOwnDocBlock(block)) {
        element.SetPropertyNoLock(typeid(PHPDocBlock), own);
        own->SetContainingElement(&element);
        return;
    }
    auto* value = dynamic_cast<PropertyObject*>(block);
    if (!value)
        return;
    element.SetProperty(typeid(*value), value);
    if (auto* blockElement = dynamic_cast<ast::LangElement*>(block))
        blockElement->SetContainingElement(&element);
}

} // namespace quorvale::php::syntax
