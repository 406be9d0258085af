/*
 * Turns a wrapped function node into the text of an override stub. The constructor hands the
 * function to the forwarding base and keeps the caret context and the language level;
 * `Replacement` combines all three and builds the stub anew on each call.
 */
#include "codesense/tables/FunctionOverrideNode.h"

#include "codesense/tables/DeclarableType.h"
#include "text/Exceptions.h"
#include "types/TypeRefContext.h"

#include <string>

namespace quorvale::php::codesense::tables {

FunctionOverrideNode::FunctionOverrideNode(std::shared_ptr<const nodes::IFunctionNode> function, CaretContext context,
                                           syntax::LanguageFeatures level)
    : ForwardedFunctionNode(std::move(function)), context_(std::move(context)), level_(level) {}

text::SharedString FunctionOverrideNode::Replacement() const {
    return text::SharedString::Make(DeclarableType::OverrideSignature(*Function(), context_.Context.Naming, level_));
}

} // namespace quorvale::php::codesense::tables
