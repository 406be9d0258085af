/*
 * Both constructors check their text, and the tag node settles its display name once, so later
 * calls to `Name` just return it.
 */
#include "codesense/tables/DocTagKeywordNode.h"

#include "syntax/snippets/SnippetDefinition.h"
#include "text/Exceptions.h"

namespace quorvale::php::codesense::tables {

DocTagKeywordNode::DocTagKeywordNode(text::SharedString tag, text::SharedString snippet)
    : tag_(std::move(tag)), snippet_(std::move(snippet)) {
    // Tests the member because the parameter has been moved from. An empty tag passes.
    if (tag_.IsNull())
        throw ArgumentNullException("tag");
    if (!snippet_.IsEmpty()) {
        name_ = text::SharedString::Make(text::snippets::SnippetDefinition(snippet_.ToU16String()).GetPlainText(true));
    } else {
        std::u16string name(u"@");
        name.append(tag_.View());
        name_ = text::SharedString::Make(name);
    }
}

PrimitiveTypeNode::PrimitiveTypeNode(text::SharedString name) : name_(std::move(name)) {
    if (name_.IsEmpty())
        throw ArgumentException("name");
}

} // namespace quorvale::php::codesense::tables
