/*
 * Builds the name, type text and summary shown for an array key. The base class quotes the key and
 * formats a fenced PHP block around it, taking the type from TypeString. The $_SERVER and $GLOBALS
 * variants pass an empty type text to the base and work the type out on each call, then add their
 * own description to the block.
 */
#include "codesense/tables/ArrayKeyNode.h"

#include "library/nodes/ServerVariableProvider.h"
#include "text/Exceptions.h"
#include "types/TypeRefContext.h"

namespace quorvale::php::codesense::tables {

namespace {
constexpr std::u16string_view NewLine = u"\r\n";
constexpr std::u16string_view OpenFence = u"```php";
constexpr std::u16string_view CloseFence = u"```";
} // namespace

ArrayKeyNode::ArrayKeyNode(text::SharedString key, text::SharedString typeText)
    : key_(std::move(key)), typeText_(std::move(typeText)) {}

// Gives a single-quoted PHP literal, in which only the quote and the backslash need escaping: it's
// becomes 'it\'s'. The reserved size covers the two quotes; escapes may make the string grow
// further.
std::u16string ArrayKeyNode::Quote(std::u16string_view key) {
    std::u16string quoted;
    quoted.reserve(key.size() + 2);
    quoted += u'\'';
    for (char16_t c : key) {
        if (c == u'\'' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'\'';
    return quoted;
}

text::SharedString ArrayKeyNode::Name() const {
    return text::SharedString::Make(Quote(key_.View()));
}

std::u16string ArrayKeyNode::CodeBlock(std::u16string_view subject) const {
    std::u16string text;
    text.append(OpenFence).append(NewLine);
    // For a key id of type int under $_SERVER this line reads $_SERVER['id']: int.
    text.append(subject).append(u"[").append(Quote(key_.View())).append(u"]: ").append(TypeString().View());
    text.append(NewLine).append(CloseFence).append(NewLine);
    return text;
}

text::SharedString ArrayKeyNode::Summary() const {
    std::u16string text(NewLine);
    text += CodeBlock(u"array");
    return text::SharedString::Make(text);
}

ServerVarArrayKeyNode::ServerVarArrayKeyNode(text::SharedString key, const library::ServerVariableProvider& table)
    : ArrayKeyNode(std::move(key), {}), table_(table) {}

text::SharedString ServerVarArrayKeyNode::TypeString() const {
    std::optional<std::u16string_view> type = table_.TryGetType(Key().View());
    // A key the table has no type for is shown as mixed.
    return text::SharedString::Make(type ? *type : std::u16string_view(u"mixed"));
}

text::SharedString ServerVarArrayKeyNode::Summary() const {
    std::u16string text = CodeBlock(u"$_SERVER");
    if (const text::SharedString manual = library::ServerVariableProvider::GetDescription(Key().View());
        !manual.IsNull())
        text.append(manual.View());
    // The closing line break is added with or without a description.
    text.append(NewLine);
    return text::SharedString::Make(text);
}

// The base is initialized before the body runs, so a null variable must be tolerated here before
// the check below can throw. The name is also read before the pointer is moved into the member.
GlobalsVarArrayKeyNode::GlobalsVarArrayKeyNode(std::shared_ptr<const nodes::IVariableNode> variable)
    : ArrayKeyNode(variable ? variable->Name() : text::SharedString(), {}), variable_(std::move(variable)) {
    if (!variable_)
        throw ArgumentNullException("variable");
}

text::SharedString GlobalsVarArrayKeyNode::TypeString() const {
    // A type mask has meaning only together with the context that filled it, so the same local
    // context is used to get the mask and to print it.
    controlflow::typeref::TypeRefContext table;
    const nodes::typeref::TypeRefMask mask = variable_->GetExpectedType(table, nullptr, 0);
    return text::SharedString::Make(table.ToString(mask, false, false, false, 0, nullptr, 0, 3));
}

text::SharedString GlobalsVarArrayKeyNode::Summary() const {
    std::u16string text(NewLine);
    text += CodeBlock(u"$GLOBALS");
    // The variable's own summary follows the block, set off by a line break on either side.
    text.append(NewLine).append(variable_->Summary().View()).append(NewLine);
    return text::SharedString::Make(text);
}

} // namespace quorvale::php::codesense::tables
