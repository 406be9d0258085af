// Code actions whose text holds a name the user chooses afterwards: the
// placeholder written into the text, and the name proposed in its place.
#pragma once

#include "refactoring/codeactions/ICodeAction.h"

#include <memory>
#include <string>

namespace quorvale::php::refactoring::codeactions {

class ICodeActionWithPlaceholder {
public:
    virtual ~ICodeActionWithPlaceholder() = default;
    virtual const std::u16string& Placeholder() const = 0;
    virtual const std::u16string& DefaultValue() const = 0;
};

/// An extraction: its replacements are computed afresh on every `Apply`, and
/// every span in them refers to the text before any of them is applied.
class IExtractCodeAction : public ICompoundCodeAction, public ICodeActionWithPlaceholder {};

class IExtractConstantCodeAction : public IExtractCodeAction {
public:
    /// A new action over the same expression that replaces every equal
    /// expression of the scope, or only the selected one.
    virtual std::shared_ptr<IExtractConstantCodeAction> WithReplaceAllInScope() const = 0;
    virtual std::shared_ptr<IExtractConstantCodeAction> WithReplaceOnlyExpression() const = 0;
};

} // namespace quorvale::php::refactoring::codeactions
