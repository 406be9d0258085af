#include "types/ExpectedRoutineDocType.h"

#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Declarations.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/NodeInterfaces.h"

namespace quorvale::php::controlflow::analysis::helpers {

namespace {

using doccomments::DocCommentExtensions;
using IDocBlock = php::ast::docblock::IDocBlock;
using typeref::TypeContextExtensions;

template <class Tag>
bool HasTag(const IDocBlock* block) {
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (dynamic_cast<const Tag*>(entry))
            return true;
    return false;
}

// A context that shares the lifetime of the tables' declaration it stands for.
std::shared_ptr<const nodes::typeref::ITypeContext>
ContextOf(const std::shared_ptr<const nodes::tables::ITableType>& type) {
    return std::shared_ptr<const nodes::typeref::ITypeContext>(type, type.get());
}

const syntax::NamingContext* NamingOf(const IDocBlock* block) {
    const auto* element = dynamic_cast<const syntax::ast::LangElement*>(block);
    return element ? &NameUtils::GetNamingContext(element) : nullptr;
}

} // namespace

bool ExpectedRoutineDocType::Satisfies(const IDocBlock* block, int32_t kind) {
    if (!block)
        return false;
    switch (kind) {
    case ParametersKind:
        return HasTag<doccomments::ParamTag>(block);
    case ReturnKind:
        return HasTag<doccomments::ReturnTag>(block);
    default:
        return !DocCommentExtensions::IsInheritDoc(block);
    }
}

ExpectedRoutineDocType ExpectedRoutineDocType::Resolve(const nodes::typeref::ICallSiteContext* callSite,
                                                       const IDocBlock* block) {
    ExpectedRoutineDocType value;
    value.docBlock_ = block;
    if (const auto* element = dynamic_cast<const syntax::ast::LangElement*>(block))
        value.typeContext_ = std::make_shared<TypeContextExtensions::TypeContext>(element);
    else
        value.typeContext_ = std::shared_ptr<const nodes::typeref::ITypeContext>(std::shared_ptr<void>(),
                                                                                 &TypeContextExtensions::EmptyGlobal());
    value.callSite_ = callSite;
    return value;
}

ExpectedRoutineDocType ExpectedRoutineDocType::Resolve(const nodes::typeref::ICallSiteContext* callSite,
                                                       const syntax::ast::FunctionDecl* function) {
    const IDocBlock* block = function ? DocCommentExtensions::GetPHPDoc(function) : nullptr;
    if (!block)
        return {};
    ExpectedRoutineDocType value;
    value.docBlock_ = block;
    value.typeContext_ = std::make_shared<TypeContextExtensions::TypeContext>(function);
    value.callSite_ = callSite;
    return value;
}

ExpectedRoutineDocType ExpectedRoutineDocType::Resolve(const nodes::typeref::ICallSiteContext* callSite,
                                                       const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                       const syntax::ast::MethodDecl* method, int32_t kind) {
    if (!method)
        return {};
    const IDocBlock* own = DocCommentExtensions::GetPHPDoc(method);
    bool isPrivate =
        (method->Modifiers() & syntax::PhpMemberAttributes::Private) == syntax::PhpMemberAttributes::Private;
    if (isPrivate || method->Name().IsConstructName() || Satisfies(own, kind)) {
        ExpectedRoutineDocType value;
        value.docBlock_ = own;
        value.typeContext_ = std::make_shared<TypeContextExtensions::TypeContext>(method);
        value.callSite_ = callSite;
        return value;
    }
    const auto* type = syntax::ast::LookupContainingElement<syntax::ast::TypeDecl>(method->ContainingElement());
    if (!tables || !type)
        return {};
    std::shared_ptr<ClassRefGraph> graph = ClassRefGraph::Get(tables);
    ClassRefNode& start = (*graph)[type->QualifiedName()];
    ClassRefGraph::BaseTypesEnumerator walk(*graph, start);
    // The start itself comes first: a method documented in the same class
    // under another declaration (a merged class) still counts.
    do {
        ClassRefNode* node = walk.Current();
        if (!node || !node->Declaration())
            continue;
        const std::shared_ptr<const nodes::tables::ITableType>& declaration = node->Declaration();
        std::shared_ptr<const nodes::tables::ITableFunction> found = declaration->GetMethod(method->Name());
        if (!found)
            continue;
        const nodes::IFunctionNode* functionNode = found->AsFunctionNode();
        const auto* withElement = functionNode ? functionNode->AsNodeWithElement() : nullptr;
        if (withElement) {
            if (withElement->Element() == method)
                continue;
            const IDocBlock* block = DocCommentExtensions::GetPHPDoc(withElement->Element());
            if (block && Satisfies(block, kind)) {
                ExpectedRoutineDocType value;
                value.docBlock_ = block;
                // Another file's tree is kept; the method's own tree holding
                // itself would never be freed.
                if (withElement->Element()->ContainingSourceUnit() != method->ContainingSourceUnit())
                    value.docBlockOwner_ = found;
                value.typeContext_ = ContextOf(declaration);
                value.callSite_ = callSite;
                return value;
            }
            continue;
        }
        ExpectedRoutineDocType value;
        value.fallback_ = found;
        value.typeContext_ = ContextOf(declaration);
        value.callSite_ = callSite;
        return value;
    } while (walk.MoveNext());
    return {};
}

bool ExpectedRoutineDocType::TryResolveParameterType(int32_t index, std::u16string_view name,
                                                     typeref::TypeRefContext& table,
                                                     nodes::typeref::TypeRefMask& mask) const {
    mask = nodes::typeref::TypeRefMask();
    if (IsEmpty())
        return false;
    const auto* block = dynamic_cast<const doccomments::DocBlock*>(docBlock_);
    if (const doccomments::ParamTag* tag = block ? PHPDoc::GetParamTag(block, index, name) : nullptr)
        if (!tag->TypeName().IsEmpty()) {
            mask = typeref::TypeRefMaskParser::GetTypeMask(table, tag->TypeName().View(), NamingOf(docBlock_),
                                                           typeContext_.get(), callSite_);
            return true;
        }
    if (fallback_) {
        mask = fallback_->GetExpectedParamType(table, index, callSite_);
        return true;
    }
    return false;
}

bool ExpectedRoutineDocType::TryResolveReturnType(typeref::TypeRefContext& table,
                                                  nodes::typeref::TypeRefMask& mask) const {
    mask = nodes::typeref::TypeRefMask();
    if (IsEmpty())
        return false;
    if (const doccomments::ReturnTag* tag = DocCommentExtensions::GetReturn(docBlock_)) {
        if (tag->TypeName().IsEmpty())
            return false;
        mask = typeref::TypeRefMaskParser::GetTypeMask(table, tag->TypeName().View(), NamingOf(docBlock_),
                                                       typeContext_.get(), callSite_);
        return true;
    }
    if (fallback_) {
        mask = fallback_->GetReturnType(table, callSite_, nodes::typeref::AnalysisContext());
        return true;
    }
    return false;
}

} // namespace quorvale::php::controlflow::analysis::helpers
