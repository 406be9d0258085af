/*
 * Turns constant declarations into nodes and answers for their type and value. A type is sought in
 * a fixed order that KnownType and GetType share: the PHPDoc tag, the declared type, what the
 * value expression shows by itself, and last an analysis of that expression. KnownType gives the
 * answer as text, GetType as a mask that belongs to the caller's table. Class constants and enum
 * cases reuse this base and change single steps through virtual methods: a class constant supplies
 * a declared type, an enum case replaces the type altogether.
 */
#include "nodes/ConstantNode.h"

#include "nodes/AstHelpers.h"
#include "nodes/ClassConstantNode.h"
#include "nodes/EnumCaseNode.h"
#include "nodes/MemberListDeprecation.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "types/ExpressionValue.h"
#include "types/NameUtils.h"
#include "types/RoutineAnalysisHooks.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::nodes {

using controlflow::typeref::TypeRefMaskParser;
using syntax::ast::NodeCast;

namespace {

// The type text of the first typed tag of the block («@var int»), or empty.
std::u16string_view DocTypeText(const php::ast::docblock::IDocBlock* block) {
    // A null block makes the first entry null, so the loop body never runs. A typed tag with an
    // empty type name is passed over and the search goes on to the next entry.
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::TypeVarDescTag*>(entry);
            tag && !tag->TypeName().IsEmpty())
            return tag->TypeName().View();
    return {};
}

// The cast is unchecked. It holds because the constructors of both member kinds take a `const
// TypeNode*` as parent; that parent must not be null when this is called.
const TypeNode& ParentType(const BaseAstNode* parent) {
    return static_cast<const TypeNode&>(*parent);
}

} // namespace

ConstantNode::ConstantNode(const BaseAstNode* parent, const syntax::ast::LangElement* element,
                           syntax::QualifiedName name, syntax::Span nameSpan, const syntax::ast::Expression* value,
                           const php::ast::docblock::IDocBlock* docBlock)
    : BaseAstNode(parent, element), name_(std::move(name)), nameSpan_(nameSpan), value_(value), docBlock_(docBlock) {}

std::vector<std::unique_ptr<ConstantNode>>
ConstantNode::CreateArray(std::span<const ConstantDeclarationInfo> declarations, const BaseAstNode* parent) {
    std::vector<std::unique_ptr<ConstantNode>> nodes;
    for (const ConstantDeclarationInfo& declaration : declarations) {
        // Declared inside the loop so that every declaration starts with blank outputs and nothing
        // resolved for one constant carries over to the next.
        syntax::QualifiedName name;
        syntax::Span nameSpan;
        syntax::ast::Expression* value = nullptr;
        php::ast::docblock::IDocBlock* docBlock = nullptr;
        // Tested before the naming lookup, which needs an element to start from.
        if (!declaration.Element())
            continue;
        const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(declaration.Element());
        if (declaration.TryResolveConstant(&naming, name, nameSpan, value, docBlock))
            nodes.push_back(std::make_unique<ConstantNode>(parent, declaration.Element(), std::move(name), nameSpan,
                                                           value, docBlock));
    }
    return nodes;
}

const syntax::NamingContext* ConstantNode::Naming() const {
    return Element() ? &controlflow::NameUtils::GetNamingContext(Element()) : nullptr;
}

const typeref::ITypeContext& ConstantNode::TypeContext() const {
    // A null parent makes the cast yield null too, so a node without a parent ends up with the
    // global context.
    if (const auto* context = dynamic_cast<const typeref::ITypeContext*>(Parent()))
        return *context;
    return controlflow::typeref::TypeContextExtensions::EmptyGlobal();
}

text::SharedString ConstantNode::KnownType() const {
    // A documented type ends the search even when its names cannot be translated: the result is
    // then made from an empty string, and the declared type is not consulted.
    if (const std::u16string_view documented = DocTypeText(PHPDocBlock()); !documented.empty())
        return text::SharedString::Make(TranslatePHPDocTypeNames(*this, documented).value_or(std::u16string()));
    if (const syntax::ast::TypeRef* declared = DeclaredType())
        return text::SharedString::Make(declared->ToString());
    if (!value_)
        return {};
    if (const std::optional<std::u16string_view> name = AstHelpers::GetExpressionTypeName(value_))
        return text::SharedString::Make(*name);
    // The mask has a meaning only together with the context that came with it, so that context,
    // and no other table, has to print it.
    std::shared_ptr<const TypeRefContext> context;
    TypeRefMask mask;
    if (TryAnalyseType(context, mask) && context)
        return text::SharedString::Make(context->ToString(mask));
    return {};
}

text::SharedString ConstantNode::KnownValue() const {
    if (!value_)
        return {};
    // The printer only reads the expression.
    return text::SharedString::Make(
        syntax::printer::CodeGeneratorExtensions::GenerateCode(const_cast<syntax::ast::Expression*>(value_)));
}

typeref::TypeRefMask ConstantNode::GetType(TypeRefContext& table, const typeref::ICallSiteContext* callSite) const {
    // Keep the order of these steps in line with KnownType, or the text shown for a constant and
    // the mask used for it could disagree.
    if (const std::u16string_view documented = DocTypeText(PHPDocBlock()); !documented.empty())
        return TypeRefMaskParser::GetTypeMask(table, documented, Naming(), &TypeContext(), callSite);
    if (const syntax::ast::TypeRef* declared = DeclaredType())
        return table.GetTypeMask(declared, &TypeContext(), callSite);
    if (!value_)
        return TypeRefMask::Mixed();
    // A mask that is mixed or has no type bits says nothing useful, so it counts as no answer and
    // the analysis below gets its turn.
    if (const std::optional<TypeRefMask> mask = AstHelpers::GetExpressionType(value_, table);
        mask && !mask->IsMixed() && mask->HasTypeBits())
        return *mask;
    std::shared_ptr<const TypeRefContext> context;
    TypeRefMask analysed;
    // The analysed mask indexes the analysis context's own table. It has to be carried over into
    // `table` before it is returned, since the same bits could stand for other types there.
    if (TryAnalyseType(context, analysed) && context)
        return table.AddToContext(*context, analysed);
    return TypeRefMask::Mixed();
}

bool ConstantNode::TryGetValue(tables::ConstantValue& value) const {
    // Without a value expression the result is false and `value` stays untouched.
    return value_ && controlflow::analysis::ExpressionValue::TryGetValue(value_, value);
}

bool ConstantNode::TryAnalyseType(std::shared_ptr<const TypeRefContext>& context, TypeRefMask& mask) const {
    // Both outputs are cleared first, so a constant without a value leaves a null context and an
    // empty mask. They may be filled and the result still be false, when the mask turns out mixed
    // or empty; callers must go by the return value.
    context = nullptr;
    mask = TypeRefMask();
    if (!value_)
        return false;
    // No routine's walk visits a constant's initializer: it is typed alone,
    // over the tables of the file's project.
    const project::IProject* project = AstHelpers::GetProject(value_->ContainingSourceUnit());
    // A source unit without a project is still typed, only with null tables.
    return controlflow::analysis::RoutineAnalysisHooks::TryTypeExpression(
               *value_, project ? project->Tables() : nullptr, context, mask) &&
           mask.HasTypeBits() && !mask.IsMixed();
}

// Class constants.

ClassConstantNode::ClassConstantNode(const syntax::ast::ClassConstantDecl* declaration, const TypeNode* parent)
    : ConstantNode(parent, declaration, syntax::QualifiedName(syntax::Name(declaration->Name().Value())),
                   declaration->NameSpan(), declaration->Initializer(),
                   doccomments::DocCommentExtensions::GetPHPDoc(
                       NodeCast<syntax::ast::ConstDeclList>(declaration->ContainingElement()))),
      list_(NodeCast<syntax::ast::ConstDeclList>(declaration->ContainingElement())) {}

syntax::PhpMemberAttributes ClassConstantNode::MemberAttributes() const {
    // `private const X = 1;` yields Private together with Static. Static is added in every case,
    // as class constants are reached through the class, and a constant without a list counts as
    // public.
    return (list_ ? list_->Modifiers() : syntax::PhpMemberAttributes::Public) | syntax::PhpMemberAttributes::Static;
}

int32_t ClassConstantNode::CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                               std::u16string& message) const {
    if (!list_)
        return ConstantNode::CheckTargetPlatform(target, version, message);
    // The check works on the whole list, so constants declared in one statement get the same
    // answer.
    return CheckListDeprecation(list_, version, message);
}

const tables::ITableType* ClassConstantNode::MemberOf() const {
    return &ParentType(Parent());
}

const syntax::ast::TypeRef* ClassConstantNode::DeclaredType() const {
    // The type is written once for the statement: in `const int A = 1, B = 2;` both constants find
    // `int` here. It feeds the second step of KnownType and GetType.
    return list_ ? list_->Type() : nullptr;
}

// Enum cases.

EnumCaseNode::EnumCaseNode(const syntax::ast::EnumCaseDecl* declaration, const TypeNode* parent)
    : ConstantNode(parent, declaration, syntax::QualifiedName(declaration->Name().Name()), declaration->Name().Span(),
                   declaration->Value(), doccomments::DocCommentExtensions::GetPHPDoc(declaration)) {}

const tables::ITableType* EnumCaseNode::MemberOf() const {
    return &ParentType(Parent());
}

typeref::TypeRefMask EnumCaseNode::GetType(TypeRefContext& table, const typeref::ICallSiteContext* callSite) const {
    // A case is an instance of its enum, whatever its backing value: for `case Hearts = 'H';` in
    // `Suit` the type is `Suit`, not string. Doc tags and the value expression are therefore not
    // looked at.
    return TypeNode::ClassTypeMask(table, ParentType(Parent()).QualifiedName(), &TypeContext(), callSite);
}

// The backing value's type is not the type of the case, so no analysis is run. The outputs are
// still cleared, which keeps the contract of the base method for a value that is absent.
bool EnumCaseNode::TryAnalyseType(std::shared_ptr<const TypeRefContext>& context, TypeRefMask& mask) const {
    context = nullptr;
    mask = TypeRefMask();
    return false;
}

} // namespace quorvale::php::nodes
