/*
 * Walks the syntax tree of the document and offers the refactorings that fit the requested lines
 * and the selection. `Visit` works in two phases: during the walk, names and type headings add
 * their actions at once, while fields, `use` statements, imports and the doc block target are
 * gathered in members; afterwards the `Add` methods turn these into actions. Declarations are
 * tested against the lines, names against the selection. Types inside doc comments go through a
 * parser that calls back into `Type`, and so reach the same name handling as code. The gathered
 * members are not cleared, so one visitor serves one walk.
 */
#include "services/codeactions/CodeActionsVisitor.h"

#include "codesense/parser/QualifiedNameExtension.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/UseStatements.h"
#include "services/FormatSettingsExtension.h"
#include "services/NodeUtils.h"
#include "services/PHPDocSnippet.h"
#include "services/ProtocolSpanUtils.h"
#include "services/Resources.h"
#include "services/codeactions/CodeActionsHelper.h"
#include "services/codeactions/CodeActionsResolver.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>

namespace quorvale::languageserver::codeactions {

namespace {

namespace php = quorvale::php;
namespace ast = php::syntax::ast;
using php::refactoring::codeactions::KnownAction;
using php::refactoring::codeactions::KnownCodeActions;
using php::syntax::AliasKind;
using php::syntax::QualifiedName;
using php::syntax::Span;
using protocol::CodeAction;

constexpr std::u16string_view ImplementOverrides = u"vantorix.implementOverrides";

bool HasDocComment(const ast::LangElement& element) {
    return php::syntax::PHPDocBlockHelper::GetPHPDoc(&element) != nullptr;
}

/// Private or protected (the two low bits of the modifiers).
bool IsNonPublic(php::syntax::PhpMemberAttributes modifiers) noexcept {
    return (static_cast<int32_t>(modifiers) & 3) != 0;
}

/// The same parts in the same case.
bool EqualsOrdinal(const QualifiedName& a, const QualifiedName& b) {
    return a.WithFullyQualified(false).ToString() == b.WithFullyQualified(false).ToString();
}

} // namespace

CodeActionsVisitor::CodeActionsVisitor(CodeActionsBag& bag, Span lineSpan, Span selectionSpan)
    : bag_(bag), lineSpan_(lineSpan), selectionSpan_(selectionSpan) {}

// Borders are inclusive, so a caret right behind a name still selects it: a name at 10 to 14 is
// touched by the empty span at 14, but not by the one at 15. An invalid span touches nothing.
bool CodeActionsVisitor::Touches(Span node, Span span) noexcept {
    return node.IsValid() && span.IsValid() && node.End() >= span.Start() && span.End() >= node.Start();
}

bool CodeActionsVisitor::OffersRefactorings() const {
    const auto& only = bag_.Request().Only;
    // A missing or empty filter means that the client accepts every kind.
    return !only || only->empty() || bag_.IsRequestingKind(u"refactor");
}

bool CodeActionsVisitor::OffersNameActions() const {
    // Wider than the test for refactorings, because names can also bring corrections of letter
    // case, which are sent as "quickfix" or "source.fixAll".
    return OffersRefactorings() || bag_.IsRequestingKind(u"source.fixAll") || bag_.IsRequestingKind(u"quickfix");
}

void CodeActionsVisitor::Visit() {
    // The visitor's methods take mutable nodes while the bag hands out a const tree, hence the
    // cast.
    auto* root = const_cast<ast::GlobalCode*>(&bag_.File().Root());
    for (ast::Statement* statement : root->Statements())
        VisitElement(statement);
    // These four read what the walk has gathered, so they have to come after it; called earlier
    // they would find their members empty and add nothing.
    AddGetterSetters();
    AddOrganizeUses();
    AddDocBlock();
    AddImportAll();
}

void CodeActionsVisitor::AddGetterSetters() {
    const auto& make = bag_.Request().Sources.GetterSetterCommands;
    if (fields_.empty() || !make || !OffersRefactorings())
        return;
    bag_.ThrowIfCancelled();
    for (protocol::Command& command : make(fields_)) {
        CodeAction action(std::move(command));
        action.kind = std::u16string(u"refactor");
        bag_.Add(std::move(action), nullptr, nullptr);
    }
}

void CodeActionsVisitor::AddOrganizeUses() {
    const auto& make = bag_.Request().Sources.OrganizeUsesCommands;
    if (uses_.empty() || !make)
        return;
    const CodeActionsRequest& request = bag_.Request();
    const int32_t flags = utils::FormatSettingsExtension::ResolveSortUsesFlags(
        request.SortUsesCaseSensitive, request.FormatSettings.get(), false, true);
    std::shared_ptr<php::refactoring::codeactions::SortUsesCodeAction> unusedAction;
    Span unused = Span::Invalid();
    // On failure the span may hold whatever the call left in it. Resetting it keeps `overlaps`
    // below false for every group.
    if (!php::refactoring::RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(
            const_cast<ast::GlobalCode*>(&bag_.File().Root()), flags, unusedAction, unused))
        unused = Span::Invalid();

    // One group per namespace body (or the file), in order of first appearance.
    std::vector<std::pair<const ast::LangElement*, std::vector<const ast::UseStatement*>>> groups;
    // PHP imports belong to one namespace body, so statements of different bodies must not be
    // sorted together. The linear search keeps the groups in the order of the source.
    for (const ast::UseStatement* use : uses_) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == use->ContainingElement(); });
        if (group == groups.end())
            groups.push_back({use->ContainingElement(), {use}});
        else
            group->second.push_back(use);
    }
    bool sort = false, removeUnused = false;
    std::u16string requestedKind;
    const bool organizing = bag_.IsRequestingOrganizeImports(sort, removeUnused, requestedKind);
    const bool fixAll = bag_.IsRequestingKind(u"source.fixAll");
    for (const auto& [container, statements] : groups) {
        // The group's range is the smallest start and the largest end of its statements. `end` is
        // also passed to the commands, and `start` decides whether the group has a place in the
        // document.
        int32_t start = statements.front()->Span().Start();
        int32_t end = statements.front()->Span().End();
        for (const ast::UseStatement* use : statements) {
            start = std::min(start, use->Span().Start());
            end = std::max(end, use->Span().End());
        }
        // The comparison is strict, so ranges that merely meet don't overlap. For a group at 100
        // to 180, unused imports at 150 to 170 count, while a range starting at 180 does not.
        const bool overlaps = unused.IsValid() && std::max(start, unused.Start()) < std::min(end, unused.End());
        int32_t mapped = -1;
        if (!projection::TextProjectionExtensions::TryMapToSource(bag_.Mapping(), start, true, mapped))
            continue;
        std::vector<CodeAction> actions;
        if (organizing) {
            // Here the three flags exclude each other: both operations, removal alone or sorting
            // alone. A request to sort without removing passes false, false, true.
            for (protocol::Command& command :
                 make(sort && removeUnused, removeUnused && !sort, sort && !removeUnused, end)) {
                CodeAction action(std::move(command));
                action.kind = requestedKind;
                actions.push_back(std::move(action));
            }
        } else if (!fixAll) {
            const bool several = statements.size() > 1;
            // Without such a request each flag stands for an offer of its own. Two statements with
            // an unused one among them give true, true, true; a single unused statement gives
            // false, true, false, as there is nothing to sort.
            for (protocol::Command& command : make(several && overlaps, overlaps, several, end)) {
                // The first argument of the command is looked up as the name of a known action.
                // This has to happen before the command is moved into the action, which takes its
                // arguments along.
                const protocol::CodeActionInfo* known = nullptr;
                if (command.arguments && !command.arguments->empty() && command.arguments->front())
                    known = KnownCodeActions::Find(*command.arguments->front());
                CodeAction action(std::move(command));
                action.kind = std::u16string(u"quickfix");
                if (known)
                    action.Info = *known;
                actions.push_back(std::move(action));
            }
        }
        bag_.ThrowIfCancelled();
        for (CodeAction& action : actions)
            bag_.Add(std::move(action), nullptr, nullptr);
    }
}

void CodeActionsVisitor::AddDocBlock() {
    const auto& make = bag_.Request().Sources.DocBlockCommand;
    // The walk may set the target several times and the last setting wins, so at most one doc
    // block action is offered for a request.
    if (!docBlockTarget_.IsValid() || !make)
        return;
    // Offered whatever kinds the request asks for.
    if (std::optional<protocol::Command> command = make(docBlockTarget_)) {
        CodeAction action(std::move(*command));
        action.kind = std::u16string(u"refactor");
        bag_.Add(std::move(action), nullptr, nullptr);
    }
}

void CodeActionsVisitor::AddImportAll() {
    // With a single record this action would only repeat the one already added during the walk.
    if (imports_.size() < 2 || !OffersRefactorings())
        return;
    std::vector<protocol::TextEdit> edits;
    std::size_t nameEdits = 0;
    std::vector<bool> done(imports_.size(), false);
    for (std::size_t i = 0; i < imports_.size(); ++i) {
        if (done[i])
            continue;
        // The records of one name in one naming context take one `use`.
        bool imported = false;
        for (std::size_t j = i; j < imports_.size(); ++j) {
            const ImportInfo& record = imports_[j];
            // Contexts are compared by address, so the same name in two namespace bodies forms two
            // sets, and each body receives its own `use`.
            if (done[j] || record.Naming != imports_[i].Naming || !(record.Name == imports_[i].Name))
                continue;
            done[j] = true;
            // Every occurrence brought its own `use` edit, and inserting them all would import the
            // name twice. Records that found an existing alias carry no such edit.
            if (!imported && record.UseEdit) {
                edits.push_back(*record.UseEdit);
                imported = true;
            }
        }
        // This pass takes the name edits of the whole set, including records just marked as done.
        // Two uses of `\App\User` and one of `\App\Role`, none imported yet, give two `use` edits
        // and three name edits.
        for (std::size_t j = i; j < imports_.size(); ++j) {
            const ImportInfo& record = imports_[j];
            if (record.Naming == imports_[i].Naming && record.Name == imports_[i].Name) {
                edits.push_back(record.NameEdit);
                ++nameEdits;
            }
        }
    }
    if (nameEdits <= 1)
        return;
    CodeAction action(std::u16string(utils::Resources::GetString(u"ImportAllCodeAction")),
                      bag_.DocumentEdit(std::move(edits)));
    action.Info = KnownCodeActions::Get(KnownAction::ImportAll);
    action.kind = std::u16string(u"refactor");
    bag_.Add(std::move(action), nullptr, nullptr);
}

protocol::TextEdit CodeActionsVisitor::NameEdit(const protocol::Range& range, std::u16string text) const {
    return protocol::TextEdit(range, std::move(text));
}

// Unqualified names are passed to the resolver; fully qualified ones are handled here. For those
// an existing alias is tried first, then an import, which functions and constants take by a
// shorter route than types. Each import and alias edit is also recorded for `AddImportAll`.
void CodeActionsVisitor::VisitQualifiedName(const ast::LangElement* element, const QualifiedName& name, Span span,
                                            AliasKind kind) {
    // The code below treats whatever is not a type or a function as a constant, so a value beyond
    // the known kinds has to be stopped here.
    if (static_cast<int32_t>(kind) > 2)
        throw ArgumentOutOfRangeException("kind");
    if (!Touches(span, selectionSpan_))
        return;
    const php::syntax::NamingContext& naming = php::controlflow::NameUtils::GetNamingContext(element);
    if (!name.IsFullyQualifiedName()) {
        // A partly qualified name such as `Models\User` gets no action. A simple one goes to the
        // resolver with a null diagnostic, which makes its actions refactorings, and a null
        // mapping, which stands for the bag's own.
        if (!name.IsSimpleName() || !OffersNameActions())
            return;
        CodeActionsResolver::SimpleNameActions(bag_, NameInfo{span, name.Name()}, kind, nullptr, nullptr, naming);
        return;
    }
    const std::optional<protocol::Range> range = CodeActionsBag::MapToDocument(span, bag_.Mapping());
    if (!range)
        return;
    const QualifiedName plain = name.WithFullyQualified(false);
    const std::u16string base(name.Name().View());

    // An alias that already stands for the name: writing the alias is enough.
    if (const php::syntax::AliasTable* aliases = naming.Aliases()) {
        auto alias = aliases->find(php::syntax::Alias(name.Name(), kind));
        // With `use App\User;` in force, `\App\User` can be written as `User`. The alias has to
        // lead to this very name, since one of the same spelling may stand for another class.
        if (alias != aliases->end() && alias->second.WithFullyQualified(false) == plain) {
            protocol::TextEdit edit = NameEdit(*range, base);
            CodeAction action(base, bag_.DocumentEdit({edit}));
            action.kind = std::u16string(u"refactor");
            bag_.Add(std::move(action), nullptr, nullptr);
            // The empty first field says that no `use` is needed, so "import all" shortens this
            // occurrence without adding a second import.
            imports_.push_back(ImportInfo{std::nullopt, std::move(edit), &naming, kind, plain});
            return;
        }
    }
    // A `use` of another name under the same alias makes PHP refuse the
    // import ("name is already in use"): the name stays qualified.
    const auto aliasTaken = [&naming, kind](const QualifiedName& imported) {
        const php::syntax::AliasTable* aliases = naming.Aliases();
        if (!aliases)
            return false;
        auto alias = aliases->find(php::syntax::Alias(imported.Name(), kind));
        // An alias that leads to the same name is not a conflict. Only one with another target
        // blocks the import: `use Lib\User;` rules out importing `App\User`.
        return alias != aliases->end() && !(alias->second.WithFullyQualified(false) == imported);
    };
    const CodeActionsRequest& request = bag_.Request();
    if (kind != AliasKind::Type) {
        const auto& only = request.Only;
        if (only && !only->empty() && !bag_.IsRequestingKind(u"refactor"))
            return;
        if (CodeActionsHelper::ClashesWithFileDeclaration(&bag_.File(), naming.CurrentNamespace(), plain, kind) ||
            aliasTaken(plain))
            return;
        std::optional<protocol::TextEdit> use = CodeActionsHelper::UseStatementEdit(
            bag_.Mapping(), request.Tokens.get(), span.Start(), plain, kind, request.SortUsesFlags);
        if (!use)
            return;
        protocol::TextEdit edit = NameEdit(*range, base);
        // Both edits are copied into the action, because the originals are moved into the record
        // for `AddImportAll` afterwards.
        CodeAction action(u"use " + std::u16string(php::syntax::SyntaxFacts::GetAliasKindText(kind)) + u" " +
                              plain.ToString(),
                          bag_.DocumentEdit({*use, edit}));
        action.Info = KnownCodeActions::Get(kind == AliasKind::Function ? KnownAction::ImportFunction
                                                                        : KnownAction::ImportConstant);
        action.kind = std::u16string(u"refactor");
        bag_.Add(std::move(action), nullptr, nullptr);
        imports_.push_back(ImportInfo{std::move(use), std::move(edit), &naming, kind, plain});
        return;
    }

    // A type: the declaration the name means decides the import's spelling.
    std::shared_ptr<const php::nodes::tables::ITableType> declared;
    // Without a project, tables or a matching class, `declared` stays null. The import then uses
    // the name as written, and the correction of letter case at the end is skipped.
    if (request.Project)
        if (auto tables = request.Project->Tables())
            declared = tables->GetClass(plain);
    const auto* named = declared ? dynamic_cast<const php::nodes::INode*>(declared.get()) : nullptr;
    const auto* withName = named ? named->AsNodeWithQualifiedName() : nullptr;
    const QualifiedName target = withName ? withName->QualifiedName().WithFullyQualified(false) : plain;
    // An import of a name the file declares itself, or of a simple name it
    // declares in this namespace, makes PHP refuse the file ("name is
    // already in use").
    if (OffersRefactorings() && !utils::NodeUtils::ContainsClass(bag_.File(), target) &&
        !CodeActionsHelper::ClashesWithFileDeclaration(&bag_.File(), naming.CurrentNamespace(), target, kind) &&
        !aliasTaken(target))
        if (std::optional<protocol::TextEdit> use = CodeActionsHelper::UseStatementEdit(
                bag_.Mapping(), request.Tokens.get(), span.Start(), target, AliasKind::Type, request.SortUsesFlags)) {
            protocol::TextEdit edit = NameEdit(*range, std::u16string(target.Name().View()));
            CodeAction action(u"use " + target.ToString(), bag_.DocumentEdit({*use, edit}));
            action.Info = KnownCodeActions::Get(KnownAction::ImportClass);
            action.kind = std::u16string(u"refactor");
            bag_.Add(std::move(action), nullptr, nullptr);
            imports_.push_back(ImportInfo{std::move(use), std::move(edit), &naming, kind, target});
        }
    // This doesn't depend on the import above: a name in the wrong case can get both actions, and
    // it gets the correction even when the import was ruled out.
    if (!OffersNameActions() || !withName || EqualsOrdinal(withName->QualifiedName(), name))
        return;
    // Written in another letter case than declared.
    const std::u16string fqn = php::codesense::parser::QualifiedNameExtension::ToFQNString(target);
    CodeAction fix(fqn, bag_.DocumentEdit({NameEdit(*range, fqn)}));
    fix.IsPreferred = true;
    // The kind follows the request, because the correction answers both "source.fixAll" and an
    // ordinary request for fixes.
    fix.kind = std::u16string(bag_.IsRequestingKind(u"source.fixAll") ? u"source.fixAll" : u"quickfix");
    bag_.Add(std::move(fix), nullptr, nullptr);
}

void CodeActionsVisitor::VisitOwnDocBlock(const ast::LangElement& element) {
    // The comment stands before its declaration and outside its span, so lines that touch only the
    // comment would otherwise find nothing to offer.
    if (auto* block = php::syntax::PHPDocBlockHelper::GetPHPDoc(&element))
        VisitElement(dynamic_cast<ast::LangElement*>(block));
}

void CodeActionsVisitor::VisitBlockStmt(ast::BlockStmt& x) {
    // A block's span starts at its first statement, whose doc comment may
    // stand on the requested lines before it.
    Span span = x.Span();
    // The span grows only to the left. If a block runs from 200 to 400 and the comment of its
    // first statement starts at 150, the test uses 150 to 400, and lines at 160 to 180 still lead
    // into the block.
    if (!x.Statements().empty() && x.Statements().front() && span.IsValid()) {
        const Span first = php::syntax::SyntaxFacts::SpanWithAttributesAndDocBlock(x.Statements().front());
        if (first.IsValid() && first.Start() < span.Start())
            span = Span::FromBounds(first.Start(), span.End());
    }
    if (Touches(span, lineSpan_))
        TreeVisitor::VisitBlockStmt(x);
}

void CodeActionsVisitor::VisitExpressionStmt(ast::ExpressionStmt& x) {
    // Statements away from the requested lines are skipped with all they contain, which keeps the
    // walk short in a large file.
    if (Touches(x.Span(), lineSpan_))
        TreeVisitor::VisitExpressionStmt(x);
}

void CodeActionsVisitor::VisitPHPDocStmt(ast::PHPDocStmt& x) {
    if (Touches(x.Span(), lineSpan_))
        TreeVisitor::VisitPHPDocStmt(x);
}

// Shared by functions and methods. The result tells the caller whether to descend; when the
// routine lies elsewhere, its doc comment is visited here first, since that may still be on the
// lines.
bool CodeActionsVisitor::EnterRoutine(const ast::LangElement& x, Span heading) {
    if (!Touches(x.Span(), lineSpan_)) {
        VisitOwnDocBlock(x);
        return false;
    }
    // The heading has to be on the lines, so a caret in the body does not offer a comment for the
    // whole routine. The target is the requested lines, not the routine's own span.
    if (Touches(heading, lineSpan_) && !HasDocComment(x))
        docBlockTarget_ = lineSpan_;
    return true;
}

void CodeActionsVisitor::VisitFunctionDecl(ast::FunctionDecl& x) {
    if (EnterRoutine(x, x.HeadingSpan()))
        TreeVisitor::VisitFunctionDecl(x);
}

void CodeActionsVisitor::VisitMethodDecl(ast::MethodDecl& x) {
    if (EnterRoutine(x, x.HeadingSpan()))
        TreeVisitor::VisitMethodDecl(x);
}

void CodeActionsVisitor::VisitTypeDecl(ast::TypeDecl& x) {
    if (!Touches(x.Span(), lineSpan_)) {
        VisitOwnDocBlock(x);
        return;
    }
    const bool heading = Touches(x.HeadingSpan(), lineSpan_);
    if (heading) {
        if (OffersRefactorings()) {
            // The constructor offer depends on the members written in this type; one inherited
            // from a base class does not suppress it.
            const bool hasConstructor = std::any_of(x.Members().begin(), x.Members().end(), [](auto* member) {
                const auto* method = ast::NodeCast<ast::MethodDecl>(member);
                return method && method->Name().IsConstructName();
            });
            const auto& make = bag_.Request().Sources.ConstructorCommands;
            if (!hasConstructor && make)
                for (protocol::Command& command : make(x)) {
                    CodeAction action(std::move(command));
                    action.kind = std::u16string(u"refactor");
                    bag_.Add(std::move(action), nullptr, nullptr);
                }
            // Without a base class there is nothing to override, and the client has to know the
            // command because the action carries no edit of its own.
            if (x.BaseClass() && bag_.SupportsCommand(ImplementOverrides)) {
                CodeAction action(protocol::Command(std::u16string(u"Override Methods"),
                                                    std::u16string(ImplementOverrides),
                                                    std::vector<std::optional<std::u16string>>{
                                                        x.QualifiedName().WithFullyQualified(false).ToString()}));
                action.kind = std::u16string(u"quickfix");
                bag_.Add(std::move(action), nullptr, nullptr);
            }
        }
        if (!HasDocComment(x))
            docBlockTarget_ = lineSpan_;
    }
    TreeVisitor::VisitTypeDecl(x);
    // This has to follow the walk of the members, which may set the target themselves. When a
    // single line is requested on the heading and some member lacks a comment, the target becomes
    // the whole type and replaces any earlier one.
    if (heading && utils::ProtocolSpanUtils::IsSingleLine(lineSpan_, *bag_.Mapping().ContentSnapshot()) &&
        std::any_of(x.Members().begin(), x.Members().end(), [](const ast::TypeMemberDecl* member) {
            return member && !HasDocComment(*member) && utils::PHPDocSnippet::IsHandledElement(member);
        }))
        docBlockTarget_ = x.Span();
}

void CodeActionsVisitor::VisitFieldDeclList(ast::FieldDeclList& x) {
    if (!Touches(x.Span(), lineSpan_))
        return;
    // The doc comment belongs to the whole list, so `private $a, $b;` is tested once here and not
    // for each field.
    if (!HasDocComment(x))
        docBlockTarget_ = lineSpan_;
    TreeVisitor::VisitFieldDeclList(x);
}

void CodeActionsVisitor::VisitFieldDecl(ast::FieldDecl& x) {
    // The initial value is visited before the tests below, because it can hold class names to act
    // on even when the field is public.
    VisitElement(x.Initializer());
    const auto* list = ast::NodeCast<ast::FieldDeclList>(x.ContainingElement());
    if (!list || !IsNonPublic(list->Modifiers()))
        return;
    // In a list with one field, a caret on the `private` keyword is enough. In `private $a, $b;`
    // it has to touch the variable itself, since the keyword doesn't tell which one is meant.
    if (Touches(x.Span(), lineSpan_) || (Touches(list->Span(), lineSpan_) && list->Fields().size() == 1))
        fields_.push_back(&x);
}

void CodeActionsVisitor::VisitFormalParam(ast::FormalParam& x) {
    // A promoted constructor parameter declares a property as well, so it joins the ordinary
    // fields in the getter and setter commands, under the same rule that it must not be public.
    if (x.IsConstructorProperty() && IsNonPublic(x.ConstructorPropertyFlags()) && Touches(x.Span(), lineSpan_))
        fields_.push_back(&x);
    TreeVisitor::VisitFormalParam(x);
}

void CodeActionsVisitor::VisitClassTypeRef(ast::ClassTypeRef& x) {
    if (Touches(x.Span(), selectionSpan_))
        VisitQualifiedName(&x, x.ClassName(), x.Span(), AliasKind::Type);
}

void CodeActionsVisitor::VisitDirectFcnCall(ast::DirectFcnCall& x) {
    // A method call, and a call without a place, have no name to import; their
    // arguments are left too.
    if (x.IsMemberOf() || !x.Span().IsValid() || !Touches(x.Span(), selectionSpan_))
        return;
    // The edit replaces the text of the call, so the name is taken as written and not as resolved.
    // The span covers the name alone, which leaves the arguments untouched.
    VisitQualifiedName(&x, x.FullName().UntranslatedName(), x.NameSpan(), AliasKind::Function);
    TreeVisitor::VisitDirectFcnCall(x);
}

void CodeActionsVisitor::VisitUseStatement(ast::UseStatement& x) {
    if (Touches(x.Span(), lineSpan_))
        uses_.push_back(&x);
}

void CodeActionsVisitor::VisitPHPDocBlock(php::syntax::PHPDocBlock& x) {
    if (!Touches(x.Span(), lineSpan_))
        return;
    // `Type` reads this member to find the naming context for the names in the comment, so it has
    // to be set before any `Parse` call below.
    currentDocBlock_ = &x;
    // The entries are read right after this, so the block has to be parsed by then.
    x.EnsureParsed();
    for (const auto* entry = x.GetEntries(); entry; entry = entry->Next()) {
        // Only the text of the type is parsed, and its start is passed along so that positions
        // found within it can be turned back into positions in the file.
        if (const auto* typed = dynamic_cast<const php::doccomments::TypeVarDescTag*>(entry)) {
            const Span span = typed->TypeNameSpan();
            if (span.IsValid() && !typed->TypeName().View().empty())
                Parse(typed->TypeName().View(), span.Start());
        } else if (const auto* method = dynamic_cast<const php::doccomments::MethodTag*>(entry)) {
            const Span span = method->TypeNameSpan();
            if (span.IsValid() && !method->TypeName().View().empty())
                Parse(method->TypeName().View(), span.Start());
        }
    }
    // Once this is null again, `Type` ignores any call that doesn't come from a doc comment being
    // walked.
    currentDocBlock_ = nullptr;
}

int CodeActionsVisitor::Type(int32_t offset, Span span, std::u16string_view name,
                             php::doccomments::TypeNameArray<int>) const {
    // Built-in types and the three relative class names have no declaration that could be
    // imported. An empty name or an invalid span gives no text to replace.
    if (!currentDocBlock_ || name.empty() || !span.IsValid() || php::controlflow::PHPDoc::IsKnownType(name) ||
        name == u"self" || name == u"static" || name == u"parent")
        return 0;
    // The parser's factory interface is const; the walk it serves is not.
    auto& self = const_cast<CodeActionsVisitor&>(*this);
    // The parser counts from the start of the type text, so the offset is added back. For
    // `int|User` starting at 50, the name `User` at 4 gets the span from 54 with length 4.
    self.VisitQualifiedName(currentDocBlock_, QualifiedName::Parse(name, false),
                            Span(offset + span.Start(), static_cast<int32_t>(name.size())), AliasKind::Type);
    // The parser expects a value for each type it reads. The walk only needs the call itself, so a
    // constant is returned.
    return 0;
}

} // namespace quorvale::languageserver::codeactions
