/*
 * Presents a method declaration as a node, combining the written declaration with facts from its
 * type and the project. Modifiers, naming context and type context depend on the declaring type,
 * which the constructor finds once. The documentation block is resolved through the project's
 * tables at first request and then kept. Whether the method returns static is decided from the
 * declared type, then the documented type, then a tag.
 */
#include "nodes/MethodNode.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/SemanticSourceUnit.h"
#include "phpdoc/DocCommentExtensions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "types/ExpectedRoutineDocType.h"
#include "types/NameUtils.h"
#include "types/ReturnsStaticTag.h"
#include "types/SemanticUtils.h"
#include "types/TypeContextExtensions.h"

namespace quorvale::php::nodes {

namespace {

using namespace syntax::ast;

// The parser keeps `self` as written under the name it resolves to.
bool IsReserved(const TypeRef* type, ReservedTypeRef::ReservedType kind) {
    // Each pass strips one wrapper. For a nullable self the loop goes from the nullable to its
    // target, then through the translated name to the text as written, which is the reserved type
    // compared with the kind. Another kind of reference, or no type, gives false.
    while (type) {
        if (const auto* reserved = NodeCast<ReservedTypeRef>(type))
            return reserved->Type() == kind;
        if (const auto* nullable = NodeCast<NullableTypeRef>(type))
            type = nullable->TargetType();
        else if (const auto* translated = NodeCast<TranslatedTypeRef>(type))
            type = translated->AsWritten();
        else
            return false;
    }
    return false;
}

} // namespace

// A parent that is no table type leaves memberOf_ null, which the methods below check before use.
// The declaration is held by reference, so its tree must outlive the node.
MethodNode::MethodNode(const MethodDecl& declaration, const BaseAstNode* parent)
    : BaseFunctionNode(parent, declaration), declaration_(declaration),
      qualifiedName_(syntax::QualifiedName(declaration.Name())),
      memberOf_(dynamic_cast<const tables::ITableType*>(parent)),
      typeDeclaration_(LookupContainingElement<TypeDecl>(declaration.ContainingElement())) {}

syntax::PhpMemberAttributes MethodNode::MemberAttributes() const {
    syntax::PhpMemberAttributes attributes = declaration_.Modifiers();
    // Interface methods count as abstract even though the modifier isn't written on them.
    if (memberOf_ && memberOf_->IsInterface())
        attributes = attributes | syntax::PhpMemberAttributes::Abstract;
    return attributes;
}

// The result is computed once, even with several threads asking, and a null result is kept as
// well.
const php::ast::docblock::IDocBlock* MethodNode::PHPDocBlock() const {
    std::call_once(docOnce_, [this] {
        std::shared_ptr<const tables::ITables> tables;
        const syntax::ast::GlobalCode* root = GlobalCode();
        // The tables stay null when the root is missing, its unit is no semantic unit, or the unit
        // has no project; the resolution then runs without them.
        if (const auto* unit = root ? dynamic_cast<const SemanticSourceUnit*>(root->ContainingSourceUnit()) : nullptr)
            if (std::shared_ptr<const project::IProject> project = unit->Project())
                tables = project->Tables();
        using controlflow::analysis::helpers::ExpectedRoutineDocType;
        ExpectedRoutineDocType resolved =
            ExpectedRoutineDocType::Resolve(nullptr, tables, &declaration_, ExpectedRoutineDocType::WholeKind);
        // Without the project's hierarchy the method keeps its own block.
        effectiveDoc_ =
            resolved.DocBlock() ? resolved.DocBlock() : doccomments::DocCommentExtensions::GetPHPDoc(&declaration_);
        // An inherited block can live in another file's tree, so its owner is stored beside the
        // pointer. The fallback block comes from this method's own declaration and needs none.
        if (resolved.DocBlock())
            effectiveDocOwner_ = resolved.DocBlockOwner();
    });
    return effectiveDoc_;
}

bool MethodNode::ReturnsStaticByTypeRef() const {
    const TypeRef* declared = declaration_.ReturnType();
    // Self counts only without a body: an abstract method declared to return self gives true, the
    // same method with a body gives false.
    return IsReserved(declared, ReservedTypeRef::ReservedType::Static) ||
           (!declaration_.Body() && IsReserved(declared, ReservedTypeRef::ReservedType::Self));
}

bool MethodNode::ReturnsStatic() const {
    if (ReturnsStaticByTypeRef())
        return true;
    // The comparison is exact, so a documented type such as static|null doesn't match here and the
    // answer is left to the tag check below.
    if (std::optional<std::u16string_view> documented = DocumentedReturnType())
        if (*documented == u"static" || *documented == u"$this")
            return true;
    return controlflow::analysis::helpers::ReturnsStaticTag::Has(&declaration_);
}

NodeArray<FormalParam> MethodNode::Parameters() const {
    return declaration_.Signature().Parameters;
}

const TypeRef* MethodNode::DeclaredReturnType() const {
    return declaration_.ReturnType();
}

bool MethodNode::HasBody() const {
    return declaration_.Body() != nullptr;
}

const syntax::NamingContext& MethodNode::Naming() const {
    // The declaring type's context comes first; the method's own declaration serves only when no
    // enclosing type was found.
    if (typeDeclaration_)
        return controlflow::NameUtils::GetNamingContext(typeDeclaration_);
    return controlflow::NameUtils::GetNamingContext(&declaration_);
}

// Returns a reference, so a method without a table type gets the shared empty global context
// instead of null.
const typeref::ITypeContext& MethodNode::DeclaringTypeContext() const {
    if (memberOf_)
        return *memberOf_;
    return controlflow::typeref::TypeContextExtensions::EmptyGlobal();
}

bool MethodNode::CanBeOverridenRoutine() const {
    return controlflow::analysis::helpers::SemanticUtils::CanBeOverriden(this);
}

} // namespace quorvale::php::nodes
