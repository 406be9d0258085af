/*
 * Answers questions about a routine from its syntax element, its doc comment and, for methods, the
 * base types. Most answers start from the routine's element and branch on its node kind, with a
 * null or unexpected element leading to a null, false or block-only result. The lookup of a global
 * variable's type goes furthest: it reads the routine's own comment first and then walks the class
 * graph.
 */
#include "types/RoutineHelpers.h"

#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/RoutineAnalysisStatus.h"
#include "types/SemanticUtils.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Statements.h"
#include "text/Unicode.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;

std::shared_ptr<const ILocalsTable> RoutineHelpers::GetLocalsTable(const IRoutine& routine) {
    // TryGet is used so that merely asking does not create a status on the element.
    RoutineAnalysisStatus* status = RoutineAnalysisStatus::TryGet(routine.Element());
    return status ? status->Table.Load() : nullptr;
}

const php::ast::docblock::IDocBlock* RoutineHelpers::GetContainingRoutinePHPDoc(const LangElement* element) {
    // The walk starts at the element itself and stops at the first routine. A closure inside a
    // documented method therefore answers with its own block, not the method's.
    for (; element; element = element->ContainingElement())
        if (NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element) || NodeCast<LambdaFunctionExpr>(element) ||
            NodeCast<PropertyHookDecl>(element))
            return syntax::PHPDocBlockHelper::GetPHPDoc(element);
    return nullptr;
}

bool RoutineHelpers::IsConstructor(const IRoutine& routine) {
    const auto* method = NodeCast<MethodDecl>(routine.Element());
    if (!method)
        return false;
    if (method->Name().IsConstructName())
        return true;
    // From here on only the PHP 4 style counts: in the global namespace, class Foo with a
    // non-static method foo() has a constructor, while the same class inside a namespace does not.
    const auto* type = NodeCast<NamedTypeDecl>(method->ContainingElement());
    if (!type || type->ContainingNamespace() || routine.IsStatic() ||
        !text::EqualsIgnoreCase(method->Name().View(), type->Name().Name().View()))
        return false;
    // A `__construct` anywhere in the class takes the role from the method named like the class.
    // Only the class's own members are searched, not inherited ones.
    for (const TypeMemberDecl* member : type->Members())
        if (const auto* other = NodeCast<MethodDecl>(member); other && other->Name().IsConstructName())
            return false;
    return true;
}

bool RoutineHelpers::IsDestructor(const IRoutine& routine) {
    const auto* method = NodeCast<MethodDecl>(routine.Element());
    return method && method->Name().IsDestructName();
}

const TypeRef* RoutineHelpers::DeclaredReturnType(const IRoutine& routine) {
    const LangElement* element = routine.Element();
    if (const auto* function = NodeCast<FunctionDecl>(element))
        return function->ReturnType();
    if (const auto* method = NodeCast<MethodDecl>(element))
        return method->ReturnType();
    if (const auto* lambda = NodeCast<LambdaFunctionExpr>(element))
        return lambda->ReturnType();
    // Property hooks and global code end here, as does a missing element.
    return nullptr;
}

bool RoutineHelpers::NeverReturns(const IRoutine& routine) {
    // A declared type settles the question alone: with `: int` the attribute and the doc block are
    // not consulted.
    if (const TypeRef* declared = DeclaredReturnType(routine))
        return helpers::SemanticUtils::NeverReturns(declared);
    const LangElement* element = routine.Element();
    if (!element || NodeCast<GlobalCode>(element))
        return false;
    return helpers::SemanticUtils::NeverReturns(AstExtensions::GetAttributes(*element)) ||
           helpers::SemanticUtils::NeverReturns(syntax::PHPDocBlockHelper::GetPHPDoc(element));
}

// Only the method branch uses `tables` and `kind`; functions and other elements are resolved
// without them.
helpers::ExpectedRoutineDocType
RoutineHelpers::GetRoutineDocType(const IRoutine& routine, const std::shared_ptr<const nodes::tables::ITables>& tables,
                                  int32_t kind) {
    const LangElement* element = routine.Element();
    if (const auto* method = NodeCast<MethodDecl>(element))
        return helpers::ExpectedRoutineDocType::Resolve(nullptr, tables, method, kind);
    if (const auto* function = NodeCast<FunctionDecl>(element))
        return helpers::ExpectedRoutineDocType::Resolve(nullptr, function);
    return helpers::ExpectedRoutineDocType::Resolve(nullptr, element ? syntax::PHPDocBlockHelper::GetPHPDoc(element)
                                                                     : nullptr);
}

namespace {

/// The mask of a usable `@global` tag for `name` in the doc comment of `element`.
bool TryGetGlobalTagType(const syntax::ast::LangElement* element, std::u16string_view name,
                         const nodes::typeref::ITypeContext* typeContext, typeref::TypeRefContext& context,
                         nodes::typeref::TypeRefMask& mask) {
    const auto* block = dynamic_cast<const doccomments::DocBlock*>(syntax::PHPDocBlockHelper::GetPHPDoc(element));
    const doccomments::GlobalTag* tag = PHPDoc::GetGlobalTag(block, name);
    // A tag without a type counts as no tag, so the caller goes on looking in the base types.
    if (!tag || tag->TypeName().IsEmpty())
        return false;
    // Names in the tag are resolved in the naming context of the element that carries it, so a
    // base method's comment is read with the names of its own surroundings, not those of the
    // overriding method.
    mask = typeref::TypeRefMaskParser::GetTypeMask(context, tag->TypeName().View(),
                                                   &NameUtils::GetNamingContext(element), typeContext);
    return true;
}

} // namespace

bool RoutineHelpers::TryGetGlobalVarType(const IRoutine& routine, std::u16string_view name,
                                         const std::shared_ptr<const nodes::tables::ITables>& tables,
                                         typeref::TypeRefContext& context, nodes::typeref::TypeRefMask& mask) {
    mask = {};
    if (routine.Element() && TryGetGlobalTagType(routine.Element(), name, &routine, context, mask))
        return true;
    const auto* method = syntax::ast::NodeCast<syntax::ast::MethodDecl>(routine.Element());
    // Private methods and `__construct` take no documentation from base types, and without tables
    // there is no graph to walk.
    if (!method || !tables ||
        (method->Modifiers() & syntax::PhpMemberAttributes::Private) == syntax::PhpMemberAttributes::Private ||
        method->Name().IsConstructName())
        return false;
    const auto* type = syntax::ast::LookupContainingElement<syntax::ast::TypeDecl>(method->ContainingElement());
    if (!type)
        return false;
    // The enumerator is built on the graph itself, so this local pointer keeps the graph alive
    // during the walk.
    std::shared_ptr<ClassRefGraph> graph = ClassRefGraph::Get(tables);
    ClassRefGraph::BaseTypesEnumerator walk(*graph, (*graph)[type->QualifiedName()]);
    while (walk.MoveNext()) {
        const auto& declaration = walk.Current()->Declaration();
        // A base type without a declaration is passed over, and the walk goes on to the next one.
        if (!declaration)
            continue;
        const auto found = declaration->GetMethod(method->Name());
        const nodes::IFunctionNode* function = found ? found->AsFunctionNode() : nullptr;
        const auto* withElement = function ? function->AsNodeWithElement() : nullptr;
        // The method's own comment was already read above, so it is skipped if the walk meets the
        // method again. The first base method with a usable tag ends the search, and its declaring
        // type serves as the type context.
        if (withElement && withElement->Element() != method &&
            TryGetGlobalTagType(withElement->Element(), name, declaration.get(), context, mask))
            return true;
    }
    mask = {};
    return false;
}

} // namespace quorvale::php::controlflow::analysis
