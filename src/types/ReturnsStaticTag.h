// The mark of a method that returns its own late-bound class.
#pragma once

#include "syntax/PropertyObject.h"
#include "syntax/ast/LangElement.h"

namespace quorvale::php::controlflow::analysis::helpers {

/// One shared marker kept in the declaration's property bag.
class ReturnsStaticTag final : public syntax::PropertyObject {
public:
    static ReturnsStaticTag* Instance() {
        static ReturnsStaticTag tag;
        return &tag;
    }
    /// An absent element answers no.
    static bool Has(const syntax::ast::LangElement* element) {
        return element && element->GetProperty<ReturnsStaticTag>() != nullptr;
    }
    /// An absent element is ignored.
    static void Set(syntax::ast::LangElement* element) {
        if (element)
            element->SetProperty(Instance());
    }
};

} // namespace quorvale::php::controlflow::analysis::helpers
