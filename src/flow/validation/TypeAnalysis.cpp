/*
 * Checks one type declaration against its parent, interfaces and traits, and hands the reports to
 * the sink only when the whole type is done. Names are resolved through the class graph or the
 * tables; parents of the wrong kind are reported here, while usable ones go to an OverloadHelper
 * along with the type's own members. The helper writes to the same pending list, from which a
 * later trait may withdraw a report, so nothing is sent before the helper has finished. It
 * receives bases first, then own members, then traits.
 */
#include "flow/validation/TypeAnalysis.h"

#include "flow/validation/OverloadHelper.h"
#include "nodes/FieldNode.h"
#include "nodes/MethodNode.h"
#include "nodes/TypeNode.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"

namespace quorvale::php::nodes::validation {

namespace {

using controlflow::analysis::errors::Err;
using controlflow::analysis::errors::UnknownTypeError;
using syntax::ast::TypeRef;

/// The name as the code writes it.
std::u16string WrittenName(const TypeRef& reference) {
    // A translated reference may carry no written form; it then falls through to its own text.
    if (auto* translated = dynamic_cast<const syntax::ast::TranslatedTypeRef*>(&reference))
        if (translated->AsWritten())
            return translated->AsWritten()->ToString();
    return reference.ToString();
}

/// The resolved class name of a reference to a class; none for the others.
std::optional<syntax::QualifiedName> ClassNameOf(const TypeRef* reference) {
    // A null reference fails both casts and gives no name, just like a reference that is not to a
    // class.
    if (auto* plain = dynamic_cast<const syntax::ast::ClassTypeRef*>(reference))
        return plain->ClassName();
    if (auto* translated = dynamic_cast<const syntax::ast::TranslatedTypeRef*>(reference))
        return translated->ClassName();
    return std::nullopt;
}

} // namespace

TypeAnalysis::TypeAnalysis(std::shared_ptr<const tables::ITables> tables, bool reportUnknown,
                           controlflow::analysis::helpers::ICommonErrorSink* errorSink)
    : tables_(std::move(tables)), reportUnknown_(reportUnknown), errorSink_(errorSink) {
    if (!errorSink)
        throw ArgumentNullException("errorSink");
    graph_ = controlflow::ClassRefGraph::Get(tables_);
}

// Queues the report without touching the sink. Analyse clears the queue when it starts and when it
// ends, so only reports added during a run are delivered.
void TypeAnalysis::OnError(CommonError error) {
    pending_.push_back(std::move(error));
}

void TypeAnalysis::ReportUnknown(const TypeRef& reference) {
    pending_.push_back(UnknownTypeError(reference.Span(), &reference, WrittenName(reference)));
}

void TypeAnalysis::Analyse(const TypeNode& type) {
    pending_.clear();
    const std::shared_ptr<controlflow::ClassRefGraph>& graph = graph_;
    {
        // The helper holds a pointer to the pending list, so its scope closes before the reports
        // are moved out below.
        OverloadHelper helper(graph.get(), &type, &pending_);
        const syntax::ast::TypeDecl& declaration = type.Declaration();

        for (const TypeRef* reference : declaration.Interfaces()) {
            std::optional<syntax::QualifiedName> name = ClassNameOf(reference);
            if (!name)
                continue;
            controlflow::ClassRefNode& node = (*graph)[*name];
            // The helper learns of the missing interface even when unknown names are not reported,
            // because its picture of the inherited members is then incomplete.
            if (!node.Declaration()) {
                if (reportUnknown_)
                    ReportUnknown(*reference);
                helper.MarkUnresolvedBase();
            } else if (node.Declaration()->IsInterface()) {
                helper.AddBase(node, reference);
            } else {
                // A class or trait in the interface list is reported and not added as a base, so
                // its members take no part in the override checks.
                pending_.push_back(CommonError(Err::NotInterface(), reference->Span(), WrittenName(*reference)));
            }
        }

        if (type.IsEnum()) {
            // The implicit members of every enum are implemented by PHP itself.
            static const syntax::QualifiedName unitEnum = syntax::QualifiedName::Parse(u"UnitEnum", true);
            static const syntax::QualifiedName backedEnum = syntax::QualifiedName::Parse(u"BackedEnum", true);
            // Every enum gets the UnitEnum members, and one with a backing type gets those of
            // BackedEnum too: `enum Suit` adds one set, `enum Suit: string` adds both.
            helper.AddBaseMembers((*graph)[unitEnum].Declaration(), true);
            if (syntax::ast::AstExtensions::GetEnumBackingType(declaration))
                helper.AddBaseMembers((*graph)[backedEnum].Declaration(), true);
        }

        if (auto* base = dynamic_cast<const TypeRef*>(declaration.BaseClass())) {
            std::optional<syntax::QualifiedName> name = ClassNameOf(base);
            // For `class A extends A` the name would resolve to the type itself. Testing this
            // before the graph lookup keeps a type from becoming its own base, and the report is
            // made whatever reportUnknown_ says.
            if (name && *name == type.QualifiedName()) {
                helper.MarkUnresolvedBase();
                ReportUnknown(*base);
            } else if (name) {
                controlflow::ClassRefNode& node = (*graph)[*name];
                const auto& baseDeclaration = node.Declaration();
                const std::u16string typeName = type.QualifiedName().ToString();
                if (!baseDeclaration) {
                    helper.MarkUnresolvedBase();
                    if (reportUnknown_)
                        ReportUnknown(*base);
                } else if (baseDeclaration->IsFinal() && !type.IsInterface()) {
                    // The branches exclude each other, so a parent yields at most one of these
                    // reports, and one that is reported here is not added as a base.
                    pending_.push_back(CommonError(Err::ParentFinalClass(), base->Span(),
                                                   baseDeclaration->QualifiedName().ToString()));
                } else if (baseDeclaration->IsTrait()) {
                    pending_.push_back(CommonError(Err::ParentTrait(), base->Span(),
                                                   {typeName, baseDeclaration->QualifiedName().ToString()}));
                } else if (baseDeclaration->IsInterface()) {
                    pending_.push_back(CommonError(Err::ParentInterface(), base->Span(),
                                                   {typeName, baseDeclaration->QualifiedName().ToString()}));
                } else {
                    helper.AddBase(node, base);
                }
            }
        }

        for (const auto& method : type.MethodsFromDecls())
            helper.AddImplementationMethod(type.Share<IMethodNode>(method.get()));
        for (const auto& field : type.FieldsFromDecls())
            helper.AddImplementationProperty(type.Share<IFieldNode>(field.get()));

        AnalyseTraitUses(type, helper);
        helper.AddTraitMembers();
        if (reportUnknown_)
            CheckPropertyTypes(type);
        helper.FinalizeDeclaration();
        helper.Dispose();
    }
    // The reports are moved into the sink in the order they were queued, and the emptied entries
    // are then dropped.
    for (CommonError& error : pending_)
        errorSink_->Add(std::move(error));
    pending_.clear();
}

// Traits are looked up in the tables and not in the class graph. An unknown one is reported if
// wanted and then skipped, without marking the base as unresolved.
void TypeAnalysis::AnalyseTraitUses(const TypeNode& type, OverloadHelper& helper) {
    const std::u16string typeName = type.QualifiedName().ToString();
    for (const syntax::ast::TraitsUse* use : type.TraitUses()) {
        for (const TypeRef* reference : use->TraitsList()) {
            std::optional<syntax::QualifiedName> name = ClassNameOf(reference);
            if (!name)
                continue;
            std::shared_ptr<const tables::ITableType> trait = tables_->GetClass(*name);
            if (!trait) {
                if (reportUnknown_)
                    ReportUnknown(*reference);
            } else if (!trait->IsTrait()) {
                pending_.push_back(
                    CommonError(Err::NotTrait(), reference->Span(), {typeName, WrittenName(*reference)}));
            } else {
                helper.CheckExtendsImplements(*trait, reference);
            }
        }
    }
}

// Unwraps a hint down to its class names and reports those the tables do not declare. `?Foo` leads
// to Foo, and in `Foo|Bar` each unknown member gets its own report. A null hint means that no type
// was written. reportUnknown_ is not tested here because Analyse starts these checks only when it
// is on.
void TypeAnalysis::CheckTypeHint(const TypeRef* type) {
    if (!type)
        return;
    if (auto* nullable = dynamic_cast<const syntax::ast::NullableTypeRef*>(type)) {
        CheckTypeHint(nullable->TargetType());
        return;
    }
    if (auto* multiple = dynamic_cast<const syntax::ast::MultipleTypeRef*>(type)) {
        for (const TypeRef* member : multiple->MultipleTypes())
            CheckTypeHint(member);
        return;
    }
    if (dynamic_cast<const syntax::ast::TranslatedTypeRef*>(type) == nullptr &&
        dynamic_cast<const syntax::ast::ClassTypeRef*>(type) == nullptr)
        return;
    std::optional<syntax::QualifiedName> name = ClassNameOf(type);
    if (name && !DeclaresClass(*tables_, *name))
        ReportUnknown(*type);
}

// Covers property types only, including those of promoted constructor parameters. For
// `__construct(private Foo $a, Bar $b)` Foo is checked and Bar is passed over.
void TypeAnalysis::CheckPropertyTypes(const TypeNode& type) {
    for (const syntax::ast::TypeMemberDecl* member : type.Declaration().Members()) {
        if (auto* list = dynamic_cast<const syntax::ast::FieldDeclList*>(member)) {
            // The type belongs to the whole list, so `public Foo $a, $b;` gives one report for an
            // unknown Foo, not two.
            CheckTypeHint(list->Type());
        } else if (auto* property = dynamic_cast<const syntax::ast::PropertyDecl*>(member)) {
            CheckTypeHint(property->Type());
        } else if (auto* method = dynamic_cast<const syntax::ast::MethodDecl*>(member)) {
            for (const syntax::ast::FormalParam* parameter : method->Signature().Parameters)
                if (parameter && parameter->IsConstructorProperty())
                    CheckTypeHint(parameter->TypeHint());
        }
    }
}

} // namespace quorvale::php::nodes::validation
