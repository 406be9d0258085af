// The expected arguments that framework providers give for known functions:
// string literals with a declaration's location and summary, and the values a
// literal-type text such as `'asc'|'desc'` or `Foo::SORT_*` describes.
#pragma once

#include "syntax/PropertyObject.h"
#include "syntax/ast/NodeArena.h"
#include "text/SharedString.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class Expression;
class TypeDecl;
} // namespace quorvale::php::syntax::ast
namespace quorvale::php::nodes {
class INode;
class INodeSpan;
} // namespace quorvale::php::nodes
namespace quorvale::php::nodes::project {
class IFileInfo;
}
namespace quorvale::php::nodes::tables {
class ITables;
}

namespace quorvale::php::codesense::compose {

/// Asked with the expression and the file being completed; false leaves the
/// value out of the completion list.
using CompletionListedDelegate =
    std::function<bool(const syntax::ast::Expression& expression, const nodes::project::IFileInfo* file)>;

/// Expressions that belong to no source unit, with the arena that owns them:
/// the expressions live as long as the list (or a copy of it).
struct ExpectedArgumentList {
    std::shared_ptr<syntax::ast::NodeArena> Arena = std::make_shared<syntax::ast::NodeArena>();
    std::vector<syntax::ast::Expression*> Items;
};

class SpecializedArgumentsCompletion {
public:
    SpecializedArgumentsCompletion() = delete;

    /// The declaration an expected argument stands for.
    class LocationProperty final : public syntax::PropertyObject {
    public:
        explicit LocationProperty(std::shared_ptr<const nodes::INodeSpan> location) : Location(std::move(location)) {}
        std::shared_ptr<const nodes::INodeSpan> Location;
    };
    class SummaryProperty final : public syntax::PropertyObject {
    public:
        explicit SummaryProperty(text::SharedString summary) : Summary(std::move(summary)) {}
        text::SharedString Summary;
    };
    class ListedProperty final : public syntax::PropertyObject {
    public:
        explicit ListedProperty(CompletionListedDelegate listed) : Listed(std::move(listed)) {}
        CompletionListedDelegate Listed;
    };

    /// The string literal `text` (no span) with the location when given, the
    /// summary when not empty and the callback when given.
    static syntax::ast::Expression* AsExpr(syntax::ast::NodeArena& arena, std::u16string_view text,
                                           std::shared_ptr<const nodes::INodeSpan> location = nullptr,
                                           const text::SharedString& summary = {},
                                           CompletionListedDelegate listed = nullptr);
    /// The node's name, with its location and summary when it has them.
    static syntax::ast::Expression* AsExpr(syntax::ast::NodeArena& arena, const nodes::INode& node);

    /// Appends the values that the literal-type `text` describes; an empty
    /// or unparsable text leaves the list as it was. `typeDecl` is the type
    /// at the caret (a constant of it is written on `self`); `context` is
    /// handed through unread.
    static void GetExpectedArguments(ExpectedArgumentList& list, std::u16string_view text,
                                     const nodes::tables::ITables* tables, const syntax::NamingContext* naming,
                                     const syntax::ast::TypeDecl* typeDecl, const void* context = nullptr);

    class ExpectedLiteralFactory;
};

} // namespace quorvale::php::codesense::compose
