// The keys completion offers inside "[" of an array: known keys with their
// types, the keys of $_SERVER and the global variables behind $GLOBALS.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::library {
class ServerVariableProvider;
}

namespace quorvale::php::codesense::tables {

class ArrayKeyNode : public virtual nodes::INodeWithCompletionText, public virtual nodes::INodeWithTypeString {
public:
    ArrayKeyNode(text::SharedString key, text::SharedString typeText);

    /// The key as a single-quoted PHP string: "'" and "\" escaped, so the
    /// inserted text reads back as exactly the key.
    static std::u16string Quote(std::u16string_view key);

    const text::SharedString& Key() const noexcept { return key_; }
    text::SharedString Name() const override;
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Value; }
    text::SharedString Replacement() const override { return Name(); }
    syntax::Span ReplacementSpan() const override { return syntax::Span::Invalid(); }
    /// The type text given.
    text::SharedString TypeString() const override { return typeText_; }
    /// A php code block: `array['key']: type`.
    text::SharedString Summary() const override;

protected:
    /// Opening fence, `subject['key']: type`, closing fence, each line ended by CR LF.
    std::u16string CodeBlock(std::u16string_view subject) const;

private:
    text::SharedString key_;
    text::SharedString typeText_;
};

/// A key of `$_SERVER`, typed by the server-variable table ("mixed" for a
/// key it does not know), documented by the manual's text of the key.
class ServerVarArrayKeyNode final : public ArrayKeyNode {
public:
    ServerVarArrayKeyNode(text::SharedString key, const library::ServerVariableProvider& table);

    text::SharedString TypeString() const override;
    text::SharedString Summary() const override;

private:
    const library::ServerVariableProvider& table_;
};

/// A key of `$GLOBALS` standing for a global variable.
class GlobalsVarArrayKeyNode final : public ArrayKeyNode {
public:
    /// A null `variable` fails naming "variable".
    explicit GlobalsVarArrayKeyNode(std::shared_ptr<const nodes::IVariableNode> variable);

    /// The variable's expected type, without a naming context.
    text::SharedString TypeString() const override;
    text::SharedString Summary() const override;

private:
    std::shared_ptr<const nodes::IVariableNode> variable_;
};

} // namespace quorvale::php::codesense::tables
