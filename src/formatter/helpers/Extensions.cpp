/*
 * Finds the array item whose key is a given node, comparing pointers and not values; a null node
 * matches nothing.
 */
#include "formatter/helpers/Extensions.h"

#include "syntax/ast/Expressions.h"

namespace quorvale::php::formatter::helpers {

bool Extensions::ContainsIndex(const syntax::ast::ArrayEx& array, const syntax::ast::LangElement* element,
                               int32_t& index) {
    auto items = array.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (element && items[i].Index() == element) {
            index = static_cast<int32_t>(i);
            return true;
        }
    // A miss also gives index 0, so check the return value.
    index = 0;
    return false;
}

} // namespace quorvale::php::formatter::helpers
