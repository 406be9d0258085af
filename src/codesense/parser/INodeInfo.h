// The recognised caret element as its consumers see it: completion, hover,
// signature help, navigation, editor services and refactoring.
#pragma once

#include "codesense/parser/CodeSenseContext.h"
#include "codesense/parser/NodeUsage.h"
#include "syntax/NodeKind.h"
#include "syntax/QualifiedName.h"
#include "text/Span.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::codesense::parser {

class INodeInfo {
public:
    virtual ~INodeInfo() = default;
    /// The file's declaration node (opaque here).
    virtual const void* File() const = 0;
    /// The routine element around the caret.
    virtual const syntax::ast::LangElement* Scope() const = 0;
    /// The name at the caret as typed; none or empty when nothing is typed.
    virtual const std::optional<std::u16string>& ElementName() const = 0;
    virtual syntax::Span ElementSpan() const = 0;
    virtual ::quorvale::languageserver::protocol::NodeKind NodeKind() const = 0;
    virtual std::vector<syntax::QualifiedName> TypeNames() const = 0;
};

class ICodeSenseNodeInfo : public INodeInfo {
public:
    virtual const CodeSenseContext& Context() const = 0;
    virtual NodeUsage Usage() const = 0;
    /// The expression or name left of "->" or "::", with its text attached.
    virtual const syntax::ast::LangElement* IsMemberOf() const = 0;
    virtual const syntax::ast::LangElement* ArrayExpression() const = 0;
    /// What an accepted completion replaces.
    virtual syntax::Span NameSpan() const = 0;
    /// Keywords the situation expects.
    virtual const std::vector<std::u16string>& Expected() const = 0;
    /// Names the offer leaves out, compared ordinally.
    virtual const std::vector<std::u16string>& Except() const = 0;
    /// This record re-targeted to `other` when both name the same element
    /// (ignoring case); else this record.
    virtual std::shared_ptr<const ICodeSenseNodeInfo> With(const std::shared_ptr<const INodeInfo>& other) const = 0;
};

} // namespace quorvale::php::codesense::parser
