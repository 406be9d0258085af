// What the caret designates: the caret context, and the declarations that
// definition, type definition and hover answer with.
#include "services/NodeUtils.h"

#include "codesense/parser/ParserFactory.h"

namespace quorvale::languageserver::utils {

std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>
NodeUtils::FindNodeAt(const php::nodes::GlobalCodeNode* file, int32_t position,
                      php::codesense::parser::TokensBuffer& tokens, int32_t offset, int32_t flags) {
    if (!file || position < 0 || offset < 0)
        return nullptr;
    return php::codesense::parser::ParserFactory::FindNodeAt(file, position, tokens, offset, flags);
}

} // namespace quorvale::languageserver::utils
