#include "syntax/PHPDocBlockHelper.h"

namespace quorvale::php::syntax {

void PHPDocBlockHelper::SetPHPDocNoLock(ast::LangElement& element, php::ast::docblock::IDocBlock* block) {
    if (!block) {
        if (auto* old = dynamic_cast<PropertyObject*>(GetPHPDoc(&element)))
            element.RemoveProperty(typeid(*old));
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
