/*
 * Works out the doc summaries, modifier flags, initial values and expected types of PHP
 * properties, whether they come from a declaration list, a promoted constructor parameter, a
 * declaration with hooks or a doc comment tag. The shared type logic takes the native type, lets a
 * relation mapping replace it, then merges in the documented type; the kinds of property feed it
 * through overridden accessors for type, initializer, doc block and attributes. Promoted
 * parameters and doc comment properties skip that logic and compute their type themselves. The
 * nodes keep raw pointers to their parent and syntax elements, which must outlive them.
 */
#include "nodes/FieldNode.h"

#include "nodes/AstExtension.h"
#include "nodes/AstHelpers.h"
#include "nodes/ConstructorPropertyNode.h"
#include "nodes/FieldDeclNode.h"
#include "nodes/MemberListDeprecation.h"
#include "nodes/PhpDocFieldNode.h"
#include "nodes/PropertyNode.h"
#include "nodes/Routines.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/TypeNode.h"
#include "nodes/VariableNode.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/DocBlockEntriesEnumerator.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/PHPDoc.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::nodes {

using controlflow::typeref::TypeRefMaskParser;
using syntax::PhpMemberAttributes;
using syntax::ast::NodeCast;

namespace {

template <class Tag>
const Tag* FirstTag(const php::ast::docblock::IDocBlock* block) {
    return syntax::DocBlockExtensions::GetElementOfType<Tag>(block);
}

// Built once, on first use, and returned by reference, so asking for the keyword does not create a
// new string each time.
const text::SharedString& StaticKeyword() {
    static const text::SharedString keyword = text::SharedString::MakeImmortal(u"static");
    return keyword;
}

// Prints the expression back to code instead of slicing the source, so the layout may differ from
// what was written. No expression gives an empty string.
text::SharedString SourceText(const syntax::ast::Expression* expression) {
    if (!expression)
        return {};
    // The printer only reads the expression.
    return text::SharedString::Make(
        syntax::printer::CodeGeneratorExtensions::GenerateCode(const_cast<syntax::ast::Expression*>(expression)));
}

// The first `@var` tag's type that names this property or no variable.
std::u16string_view VarTagType(const php::ast::docblock::IDocBlock* block, std::u16string_view name) {
    // Properties of one declaration list share a doc block, so the name test keeps their types
    // apart: with a tag for a followed by one for b, a lookup for b skips the first and takes the
    // second. A tag without a variable name fits every property, and one without a type is passed
    // over. The result is a non-owning view.
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::VarTag*>(entry);
            tag && !tag->TypeName().IsEmpty() && (tag->VariableName().IsEmpty() || tag->VariableName() == name))
            return tag->TypeName().View();
    return {};
}

// The class graph of the project the type's file belongs to, or null.
std::shared_ptr<controlflow::ClassRefGraph> ProjectGraph(const TypeNode& type) {
    // Each step may come up empty: a file that belongs to no project, a project that is gone, or
    // one without tables. MergeTypes then leaves out its assignability test.
    const auto* unit = dynamic_cast<const ISourceUnitWithProject*>(type.Declaration().ContainingSourceUnit());
    std::shared_ptr<const project::IProject> project = unit ? unit->Project() : nullptr;
    if (!project)
        return nullptr;
    std::shared_ptr<const tables::ITables> tables = project->Tables();
    return tables ? controlflow::ClassRefGraph::Get(tables) : nullptr;
}

} // namespace

// Variables.

bool VariableNode::TryGetSummary(text::SharedString& summary) const {
    // Cleared first, so a caller that ignores a false result does not see an old summary.
    summary = {};
    const php::ast::docblock::IDocBlock* block = PHPDocBlock();
    if (!block)
        return false;
    std::u16string text = doccomments::DocCommentExtensions::GetSummary(block).value_or(std::u16string());
    const doccomments::TypeVarDescTag* tag = FirstTag<doccomments::VarTag>(block);
    // The fallback applies only when there is no @var tag at all; a @var tag with empty text still
    // hides a @staticvar tag.
    if (!tag)
        tag = FirstTag<doccomments::StaticVarTag>(block);
    if (tag && !tag->Text().IsEmpty()) {
        // The tag's text becomes a paragraph of its own after the summary: "Size." and "In bytes."
        // are joined by a blank line. The separator is left out when there is no summary, so the
        // text never starts with blank lines.
        if (!text.empty())
            text += u"\n\n";
        text += tag->Text().View();
    }
    if (text.empty())
        return false;
    summary = text::SharedString::Make(text);
    return true;
}

// Properties.

FieldNode::FieldNode(const TypeNode* parent, const syntax::ast::LangElement* element, syntax::Name name)
    : VariableNode(parent, element), declaringType_(parent), memberName_(std::move(name)) {}

const tables::ITableType* FieldNode::MemberOf() const {
    return declaringType_;
}

// Asks the virtual MemberAttributes rather than stored flags, so whatever a derived node adds is
// taken into account.
bool FieldNode::HasAttribute(PhpMemberAttributes attribute) const {
    return text::HasFlag(MemberAttributes(), attribute);
}

text::SharedString FieldNode::VariableKeyword() const {
    return HasAttribute(PhpMemberAttributes::Static) ? StaticKeyword() : text::SharedString();
}

text::SharedString FieldNode::InitialValue() const {
    return SourceText(Initializer());
}

std::u16string_view FieldNode::DocumentedType() const {
    return VarTagType(PHPDocBlock(), memberName_.View());
}

bool FieldNode::TryGetGetter(std::shared_ptr<const controlflow::analysis::IRoutine>& routine) const {
    // A plain property has no getter; the output is still reset so that no earlier routine is left
    // in it. PropertyNode overrides this for get hooks.
    routine = nullptr;
    return false;
}

// Picks the more precise of two types, or their union when neither clearly wins. The order of
// tests matters: an absent or mixed declared type is settled first, so the later comparisons work
// on a concrete one. Here "declared" can also be the type taken from a relation mapping.
typeref::TypeRefMask FieldNode::MergeTypes(TypeRefContext& table, TypeRefMask declared, TypeRefMask documented) const {
    if (!declared.HasTypeBits())
        return documented;
    // Mixed says nothing, so a concrete documented type replaces it: mixed with a documented int
    // gives int.
    if (declared.IsMixed())
        return documented.IsMixed() || !documented.HasTypeBits() ? TypeRefMask::Mixed() : documented;
    if (!documented.IsMixed() && documented.HasTypeBits()) {
        // A bare array has no useful element type, so array with a documented int[] gives int[].
        // If the declared element type is already known, the documented one must pass the
        // assignability test below.
        if (table.IsArray(declared) && table.IsArray(documented)) {
            const TypeRefMask element = table.GetElementType(declared);
            if (table.IsMixed(element) || !element.HasTypeBits())
                return documented;
        }
        // A documented type that fits inside the declared one narrows it: declared Animal with
        // documented Dog, a subclass, gives Dog. Without a graph the class relation cannot be
        // checked, and the union below is used.
        if (const auto graph = ProjectGraph(*declaringType_);
            graph && controlflow::typeref::helpers::TypeHelpers::IsAssignableFrom(declared, documented, table,
                                                                                  graph.get(), false))
            return documented;
    }
    // Reached for conflicting types, such as int against a documented string, which keep both. A
    // documented type without type bits adds no type here.
    return declared | documented;
}

typeref::TypeRefMask FieldNode::GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                                int32_t) const {
    TypeRefMask result;
    if (const syntax::ast::TypeRef* declared = DeclaredType())
        result = table.GetTypeMask(declared, declaringType_, callSite);
    // Doctrine's mapping attributes name the entities of a relation.
    syntax::QualifiedName oneToMany, manyToOne;
    // A mapping replaces the native type instead of merging with it. A to-many relation to Post
    // gives the collection class or an array of Post, while a to-one relation gives Post itself.
    // If both names are filled in, the second assignment wins.
    if (AstExtension::TryResolve_ORM(AttributesElement(), oneToMany, manyToOne)) {
        if (!oneToMany.Name().Value().IsEmpty())
            result = TypeNode::ClassTypeMask(table, AstExtension::DoctrineCollectionName(), declaringType_, callSite) |
                     table.GetArrayTypeMask(TypeNode::ClassTypeMask(table, oneToMany, declaringType_, callSite));
        if (!manyToOne.Name().Value().IsEmpty())
            result = TypeNode::ClassTypeMask(table, manyToOne, declaringType_, callSite);
    }
    // Merged after the mapping, so a doc comment can still refine or widen the type that came from
    // the attributes.
    if (const std::u16string_view documented = DocumentedType(); !documented.empty()) {
        const TypeRefMask mask =
            TypeRefMaskParser::GetTypeMask(table, documented, &declaringType_->Naming(), declaringType_, callSite)
                .WithHint(true);
        result = MergeTypes(table, result, mask);
    }
    // A null default does not make a type nullable by itself: null is added only when the type is
    // already nullable, and a mixed type is left as it is.
    if (const syntax::ast::Expression* initializer = Initializer();
        initializer && syntax::comparison::SemanticEqualityExtensions::IsNullConstant(initializer) &&
        !result.IsMixed() && table.IsNullable(result))
        result |= table.GetNullTypeMask();
    // When nothing above gave a type, a get hook's inferred type and the
    // project's dynamic properties (unless the flags' low byte is set) are
    // asked next; both need the flow analysis and the project tables, so
    // until then what the declaration says is all there is.
    return result;
}

// A property of a declaration list.

FieldDeclNode::FieldDeclNode(const syntax::ast::FieldDecl* field, const syntax::ast::FieldDeclList* list,
                             const TypeNode* parent)
    : FieldNode(parent, field, syntax::Name(field->Name().Value())), list_(list) {}

syntax::PhpMemberAttributes FieldDeclNode::MemberAttributes() const {
    // Starts from the list's modifiers, which hold for each property in it; the read-only flag is
    // worked out anew on each call.
    PhpMemberAttributes attributes = list_->Modifiers();
    // PHP makes every property of a read-only class read-only.
    if (FirstTag<doccomments::ReadOnlyTag>(PHPDocBlock()) || DeclaringType().IsReadOnly())
        attributes |= PhpMemberAttributes::ReadOnly;
    return attributes;
}

int32_t FieldDeclNode::CheckTargetPlatform(const environments::IPhpEnvironment&, std::u16string& version,
                                           std::u16string& message) const {
    return CheckListDeprecation(list_, version, message);
}

const php::ast::docblock::IDocBlock* FieldDeclNode::PHPDocBlock() const {
    return doccomments::DocCommentExtensions::GetPHPDoc(list_);
}

// Attributes are written once before the whole list, so a relation mapping applies to each
// property declared there.
const syntax::ast::LangElement* FieldDeclNode::AttributesElement() const {
    return list_;
}

const syntax::ast::TypeRef* FieldDeclNode::DeclaredType() const {
    return list_->Type();
}

const syntax::ast::Expression* FieldDeclNode::Initializer() const {
    // The cast needs no check because the constructor accepts only a FieldDecl as the element.
    return static_cast<const syntax::ast::FieldDecl*>(Element())->Initializer();
}

// A promoted constructor parameter.

ConstructorPropertyNode::ConstructorPropertyNode(const syntax::ast::FormalParam* parameter,
                                                 const syntax::ast::MethodDecl* constructor, const TypeNode* parent)
    : FieldNode(parent, parameter, syntax::Name(parameter->Name().Value())), parameter_(parameter),
      constructor_(constructor),
      attributes_(NodeCast<syntax::ast::FormalParamEx>(parameter) ? parameter->ConstructorPropertyFlags()
                                                                  : PhpMemberAttributes::Public) {
    // Needs the base part already built, since the doc block is read through it. Unlike in
    // FieldDeclNode, the flags are settled once here; a parameter that is not a FormalParamEx
    // starts out as public.
    if (parent->IsReadOnly() || FirstTag<doccomments::ReadOnlyTag>(PHPDocBlock()))
        attributes_ |= PhpMemberAttributes::ReadOnly;
}

const syntax::ast::TypeRef* ConstructorPropertyNode::DeclaredType() const {
    return parameter_->TypeHint();
}

const syntax::ast::Expression* ConstructorPropertyNode::Initializer() const {
    return parameter_->DefaultValue();
}

// Looks from the nearest source outwards: a @var tag on the parameter, a @param tag on the
// parameter, then the constructor's @param tag. A tag without a type does not end the search.
std::u16string_view ConstructorPropertyNode::DocTypeHint() const {
    const php::ast::docblock::IDocBlock* own = PHPDocBlock();
    if (const auto* tag = FirstTag<doccomments::VarTag>(own); tag && !tag->TypeName().IsEmpty())
        return tag->TypeName().View();
    const std::u16string_view name = parameter_->Name().View();
    if (const auto* tag = AstHelpers::GetParamTag(own, name); tag && !tag->TypeName().IsEmpty())
        return tag->TypeName().View();
    const auto* block =
        dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(constructor_));
    // Finds the parameter's position by identity, not by name: in a constructor taking $x and then
    // a promoted $y, $y has index 1. A parameter that is not in the signature ends with the index
    // equal to the count.
    const auto parameters = constructor_->Signature().Parameters;
    int32_t index = 0;
    while (index < static_cast<int32_t>(parameters.size()) && parameters[static_cast<size_t>(index)] != parameter_)
        ++index;
    if (const auto* tag = controlflow::PHPDoc::GetParamTag(block, index, name); tag && !tag->TypeName().IsEmpty())
        return tag->TypeName().View();
    return {};
}

typeref::TypeRefMask ConstructorPropertyNode::GetExpectedType(TypeRefContext& table,
                                                              const typeref::ICallSiteContext* callSite,
                                                              int32_t) const {
    // A documented type wins outright: it is not merged with the type hint, and relation mappings
    // are not consulted.
    if (const std::u16string_view documented = DocTypeHint(); !documented.empty())
        return TypeRefMaskParser::GetTypeMask(table, documented, &DeclaringType().Naming(), &DeclaringType(), callSite)
            .WithHint(true);
    return table.GetTypeMask(DeclaredType(), &DeclaringType(), callSite);
}

// A property with hooks.

PropertyNode::PropertyNode(const syntax::ast::PropertyDecl* declaration, const TypeNode* parent)
    : FieldNode(parent, declaration, syntax::Name(declaration->Name().Name().Value())), declaration_(declaration) {}

syntax::PhpMemberAttributes PropertyNode::MemberAttributes() const {
    // An interface only states that the property must exist, so its properties count as abstract
    // even without the modifier.
    PhpMemberAttributes attributes = declaration_->Modifiers();
    if (DeclaringType().IsInterface())
        attributes |= PhpMemberAttributes::Abstract;
    return attributes;
}

const syntax::ast::TypeRef* PropertyNode::DeclaredType() const {
    return declaration_->Type();
}

const syntax::ast::Expression* PropertyNode::Initializer() const {
    return declaration_->Initializer();
}

// The name is compared ignoring ASCII case, so "GET" is found too. Null entries are skipped, and
// null is returned when the property has no get hook.
const syntax::ast::PropertyHookDecl* PropertyNode::GetterHook() const {
    for (const syntax::ast::PropertyHookDecl* hook : declaration_->Hooks())
        if (hook && text::EqualsIgnoreAsciiCase(hook->Name().Name().View(), u"get"))
            return hook;
    return nullptr;
}

bool PropertyNode::TryGetGetter(std::shared_ptr<const controlflow::analysis::IRoutine>& routine) const {
    const syntax::ast::PropertyHookDecl* hook = GetterHook();
    // Assigned in both cases, so the output is null exactly when the result is false. Each
    // successful call creates a new routine object.
    routine =
        hook ? std::make_shared<const controlflow::analysis::PropertyHookRoutine>(*hook, &DeclaringType()) : nullptr;
    return routine != nullptr;
}

// A property of the doc comment.

PhpDocFieldNode::PhpDocFieldNode(const TypeNode* parent, const doccomments::PropertyTag* tag)
    : parent_(parent), tag_(tag), memberName_(tag->VariableName()) {}

bool PhpDocFieldNode::TryGetSummary(text::SharedString& summary) const {
    summary = tag_->Text();
    return !summary.IsEmpty();
}

// Such a property has no syntax element of its own, so its position is the tag's span, resolved
// against the file's global code. Without a semantic source unit, a root or a span factory there
// is no position, and null is returned.
std::shared_ptr<const INodeSpan> PhpDocFieldNode::NodeSpan() const {
    const auto* unit = dynamic_cast<const SemanticSourceUnit*>(parent_->Declaration().ContainingSourceUnit());
    const syntax::ast::GlobalCode* root = parent_->GlobalCode();
    if (!unit || !root || !unit->NodeSpanFactory())
        return nullptr;
    return unit->NodeSpanFactory()->CreateSpanRef(*root, tag_->Span());
}

syntax::PhpMemberAttributes PhpDocFieldNode::MemberAttributes() const {
    // Only the exact name "property-read" gives read-only; any other tag name, "property-write"
    // included, gives public.
    return tag_->Name() == u"property-read" ? PhpMemberAttributes::ReadOnly : PhpMemberAttributes::Public;
}

const tables::ITableType* PhpDocFieldNode::MemberOf() const {
    return parent_;
}

text::SharedString PhpDocFieldNode::VariableKeyword() const {
    static const text::SharedString keyword = text::SharedString::MakeImmortal(u"@property");
    return keyword;
}

text::SharedString PhpDocFieldNode::KnownType() const {
    // The type names are translated in the context of the declaring class; when the translation
    // yields nothing, the text is empty.
    return text::SharedString::Make(
        BaseAstNode::TranslatePHPDocTypeNames(*parent_, tag_->TypeName().View()).value_or(std::u16string()));
}

typeref::TypeRefMask PhpDocFieldNode::GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                                      int32_t) const {
    // The tag is the only source of the type, so there is nothing to merge; names are resolved
    // with the declaring class's naming.
    return TypeRefMaskParser::GetTypeMask(table, tag_->TypeName().View(), &parent_->Naming(), parent_, callSite);
}

} // namespace quorvale::php::nodes
