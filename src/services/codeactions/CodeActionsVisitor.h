// The code actions of what the selection covers, found by one walk of the
// document's tree per request: the import and qualification of names under
// the selection (class names in doc comments too) and "Import all ...", the
// organise-uses commands of the `use` statements on the requested lines,
// getters and setters of non-public properties, a constructor, "Override
// Methods" and "Add missing /** ...".
//
//   <?php
//   namespace App;
//   class Order extends \Lib\Model {   // caret here: "Add __construct ...",
//       private int $count;            //   "Override Methods", "Add missing /** ..."
//   }
//
// Threads: one request's thread; the bag takes the actions.
#pragma once

#include "protocol/TextEdit.h"
#include "refactoring/helpers/DocTypeCallbacks.h"
#include "services/codeactions/CodeActionsBag.h"
#include "syntax/AliasKind.h"
#include "syntax/NamingContext.h"
#include "syntax/QualifiedName.h"
#include "syntax/TreeVisitor.h"
#include "text/Span.h"

#include <optional>
#include <vector>

namespace quorvale::languageserver::codeactions {

class CodeActionsVisitor final : public php::syntax::TreeVisitor, private php::refactoring::helpers::DocTypeCallbacks {
public:
    /// One name the walk offered to import or shorten.
    struct ImportInfo {
        /// The `use` statement's insertion, none when an alias covers the name.
        std::optional<protocol::TextEdit> UseEdit;
        /// The name rewritten to its simple form.
        protocol::TextEdit NameEdit;
        const php::syntax::NamingContext* Naming = nullptr;
        php::syntax::AliasKind Kind = php::syntax::AliasKind::Type;
        php::syntax::QualifiedName Name;
    };

    /// `lineSpan` and `selectionSpan` are spans of the parsed text.
    CodeActionsVisitor(CodeActionsBag& bag, php::syntax::Span lineSpan, php::syntax::Span selectionSpan);

    /// Walks the tree and adds the collected actions to the bag.
    void Visit();

    /// The actions of one name at `span`; `element` gives its naming context.
    void VisitQualifiedName(const php::syntax::ast::LangElement* element, const php::syntax::QualifiedName& name,
                            php::syntax::Span span, php::syntax::AliasKind kind);

    /// Ends inclusive: a node ending where the span starts touches it.
    static bool Touches(php::syntax::Span node, php::syntax::Span span) noexcept;

    void VisitBlockStmt(php::syntax::ast::BlockStmt& x) override;
    void VisitExpressionStmt(php::syntax::ast::ExpressionStmt& x) override;
    void VisitPHPDocStmt(php::syntax::ast::PHPDocStmt& x) override;
    void VisitFunctionDecl(php::syntax::ast::FunctionDecl& x) override;
    void VisitMethodDecl(php::syntax::ast::MethodDecl& x) override;
    void VisitTypeDecl(php::syntax::ast::TypeDecl& x) override;
    void VisitFieldDeclList(php::syntax::ast::FieldDeclList& x) override;
    void VisitFieldDecl(php::syntax::ast::FieldDecl& x) override;
    void VisitFormalParam(php::syntax::ast::FormalParam& x) override;
    void VisitClassTypeRef(php::syntax::ast::ClassTypeRef& x) override;
    void VisitDirectFcnCall(php::syntax::ast::DirectFcnCall& x) override;
    void VisitUseStatement(php::syntax::ast::UseStatement& x) override;
    void VisitPHPDocBlock(php::syntax::PHPDocBlock& x) override;

private:
    /// A class name of a doc-comment type; offsets arrive relative to the
    /// type's text, which starts at file offset `offset`.
    int Type(int32_t offset, php::syntax::Span span, std::u16string_view name,
             php::doccomments::TypeNameArray<int>) const override;

    /// No only list, an empty one, or one asking for "refactor".
    bool OffersRefactorings() const;
    /// As `OffersRefactorings`, or a list asking for fixes.
    bool OffersNameActions() const;
    void VisitOwnDocBlock(const php::syntax::ast::LangElement& element);
    /// A function or method: false, after its doc comment, off the lines;
    /// an undocumented heading on them becomes the doc-block target.
    bool EnterRoutine(const php::syntax::ast::LangElement& x, php::syntax::Span heading);
    void AddGetterSetters();
    void AddOrganizeUses();
    void AddDocBlock();
    void AddImportAll();
    protocol::TextEdit NameEdit(const protocol::Range& range, std::u16string text) const;

    CodeActionsBag& bag_;
    php::syntax::Span lineSpan_;
    php::syntax::Span selectionSpan_;
    php::syntax::Span docBlockTarget_ = php::syntax::Span::Invalid();
    std::vector<const php::syntax::ast::LangElement*> fields_;
    std::vector<const php::syntax::ast::UseStatement*> uses_;
    const php::syntax::PHPDocBlock* currentDocBlock_ = nullptr;
    std::vector<ImportInfo> imports_;
};

} // namespace quorvale::languageserver::codeactions
