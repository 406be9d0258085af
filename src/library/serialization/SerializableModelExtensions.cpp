/*
 * Converts syntax and type nodes into the plain model objects that stubs are stored as.
 * Serializing a type drives the work: it fills in the type's own data, then passes its methods,
 * fields and constants to the overloads for each kind and collects the results. Helpers turn type
 * masks, doc tags and positions into text, and an absent or empty value generally becomes an unset
 * optional, so that the model records only what is known. Class names from doc comments are
 * usually translated against the declaring code, because the stub is read without its namespace
 * and imports. Functions and types outside a class carry a path with a line, while methods carry
 * only a line anchor.
 */
#include "library/serialization/SerializableModelExtensions.h"

#include <algorithm>

#include "nodes/AstHelpers.h"
#include "nodes/BaseFunctionNode.h"
#include "nodes/ConstantNode.h"
#include "nodes/NodeHelpers.h"
#include "nodes/PhpDocFieldNode.h"
#include "nodes/PhpDocMethodNode.h"
#include "nodes/ProjectExtension.h"
#include "nodes/StringExtension.h"
#include "nodes/TypeNode.h"
#include "nodes/projection/SourceUnitMapping.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Statements.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/SplitStringExtension.h"
#include "types/BoundClassRefNode.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/MixinClassRefNode.h"
#include "types/PHPDoc.h"
#include "types/PathUtils.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/MemberQueryFlags.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TypeHintValue.h"

namespace quorvale::php::library::serialization {

namespace {

namespace mm = manual::model;
using controlflow::typeref::TypeRefContext;
using nodes::TypeHintSources;

std::optional<std::u16string> NonEmpty(std::u16string text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

/// Type text of a mask as stubs store it: anonymous classes as object,
/// shapes shown; none for mixed and for no type.
std::optional<std::u16string> StoredTypeText(const TypeRefContext& table, nodes::typeref::TypeRefMask mask) {
    // Mixed says nothing a reader wouldn't assume, so it is stored like a missing type. NonEmpty
    // below also covers a mask that has type bits but prints as empty text.
    if (mask.IsMixed() || !mask.HasTypeBits())
        return std::nullopt;
    TypeRefContext::ToStringProperties props;
    props.AnonymousAsObject = true;
    props.ShowStructure = true;
    return NonEmpty(table.ToString(mask, props, 3));
}

// Only the first reference is considered: when that one is empty the result is none, even if later
// ones have text.
std::optional<std::u16string> FirstSeeAlso(const nodes::INode& node) {
    if (const nodes::INodeWithSeeAlso* see = node.AsNodeWithSeeAlso()) {
        const auto all = see->SeeAlso();
        if (!all.empty() && !all.front().IsEmpty())
            return all.front().ToU16String();
    }
    return std::nullopt;
}

// The text goes through AsLocalizedString, so a summary that is blank or consists only of the
// inherit marker counts as no summary.
std::optional<mm::LocalizedString> SummaryOf(const nodes::INode& node) {
    text::SharedString summary;
    if (const nodes::IHasSummary* has = node.AsHasSummary(); has && has->TryGetSummary(summary))
        return SerializableModelExtensions::AsLocalizedString(summary.View());
    return std::nullopt;
}

std::u16string LineNumberAnchor(int32_t line) {
    const std::string number = std::to_string(line);
    return u"#" + std::u16string(number.begin(), number.end());
}

/// The line of a node in its file, as "#" and the number; none outside a file.
std::optional<std::u16string> LineAnchor(const nodes::INode& node) {
    // Only syntax-based nodes have a position to look up; any other implementation of the
    // interface gets no anchor.
    const auto* ast = dynamic_cast<const nodes::BaseAstNode*>(&node);
    int32_t line = 0, column = 0;
    if (!ast || !nodes::NodeHelpers::TryGetPosition(ast, line, column))
        return std::nullopt;
    return LineNumberAnchor(line);
}

/// The `@method` node behind a function node, also when the node presents
/// it under another name (a trait method in the using class).
const nodes::PhpDocMethodNode* DocMethodOf(const nodes::IFunctionNode& function) {
    // The direct cast comes first, for a node that is itself the tag's method; otherwise the node
    // may name the doc-comment node it stands for. A null there passes through the cast as null.
    if (const auto* own = dynamic_cast<const nodes::PhpDocMethodNode*>(&function))
        return own;
    return dynamic_cast<const nodes::PhpDocMethodNode*>(function.AsFromDocComment());
}

/// The line of a `@method` tag in the file of its declaring type.
std::optional<std::u16string> TagLineAnchor(const nodes::PhpDocMethodNode& method) {
    // The tag's span is an offset in the source of the type that declares it, so the line must be
    // resolved in that type's unit. The null check on the root has to precede the call that uses
    // it.
    const nodes::BaseAstNode* type = method.DeclaringType();
    const syntax::ast::GlobalCode* root = type ? type->GlobalCode() : nullptr;
    int32_t line = 0, column = 0;
    if (!root ||
        !nodes::SourceUnitMapping::TryGetPosition(method.Tag().Span(), root->ContainingSourceUnit(), line, column))
        return std::nullopt;
    return LineNumberAnchor(line);
}

/// The return type a stub keeps of a `@method` tag: a `with...` builder
/// method of a trait returns the calling type even when its text says less.
std::optional<std::u16string> DocMethodReturnType(const nodes::PhpDocMethodNode& method) {
    // A tag can be flagged as returning static without naming a type; the flag then supplies the
    // text. With neither, the text starts out empty.
    const doccomments::MethodTag& tag = method.Tag();
    std::u16string text = tag.Has(doccomments::MethodTag::ReturnsStatic) && tag.TypeName().IsEmpty()
                              ? std::u16string(u"static")
                              : tag.TypeName().ToU16String();
    // Names are resolved as seen from the declaring type; when the translation yields nothing, the
    // written text is kept.
    if (method.DeclaringType() && !text.empty())
        text = nodes::BaseAstNode::TranslatePHPDocTypeNames(*method.DeclaringType(), text).value_or(text);
    // Static is added in front of the documented type instead of replacing it: `Foo` becomes
    // `static|Foo`, an empty text becomes `static`, and a text that already mentions static is
    // left alone.
    if (method.IsWellKnownReturningStatic() && text.find(u"static") == std::u16string::npos)
        text = text.empty() ? std::u16string(u"static") : u"static|" + text;
    return NonEmpty(std::move(text));
}

/// An assertion or self-out tag as one annotation line, its class names
/// made fully qualified: the stub is read back outside the file's namespace
/// and imports.
std::u16string AssertionAnnotation(const nodes::BaseFunctionNode& function, const doccomments::TypeVarDescTag& tag) {
    // The type may start with the modifiers `!` and `=`, in that order, which aren't part of a
    // class name. For `!=Foo` the prefix length is 2, so only `Foo` is translated and `!=` is put
    // back in front of the result.
    std::u16string_view type = tag.TypeName().View();
    std::size_t prefix = 0;
    if (prefix < type.size() && type[prefix] == u'!')
        ++prefix;
    if (prefix < type.size() && type[prefix] == u'=')
        ++prefix;
    std::u16string result(u"@");
    result.append(tag.Name().View());
    if (!type.empty()) {
        result.append(u" ").append(type.substr(0, prefix));
        const std::u16string_view rest = type.substr(prefix);
        result.append(nodes::BaseAstNode::TranslatePHPDocTypeNames(function, rest).value_or(std::u16string(rest)));
    }
    // The variable name is stored without its dollar sign, which is added here; a tag without a
    // variable ends after the type.
    if (tag.HasVariable() && !tag.VariableName().IsNull())
        result.append(u" $").append(tag.VariableName().View());
    return result;
}

/// The assertion and self-out tags of the routine's own doc block, then its
/// purity; none without either.
std::optional<std::vector<std::u16string>> RoutineAnnotations(const nodes::BaseFunctionNode& function) {
    std::vector<std::u16string> annotations;
    // The flag spares routines without such tags the walk through their doc block. A missing block
    // leaves the loop with nothing to visit. The static cast relies on both tested tag classes
    // deriving from TypeVarDescTag, so a tag class added to the test must do so too.
    if (function.ExtraFlagsValue() & nodes::BaseFunctionNode::AssertOrSelfOut) {
        const auto* block = doccomments::DocCommentExtensions::GetPHPDoc(function.Element());
        for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
            if (dynamic_cast<const doccomments::AssertTag*>(entry) ||
                dynamic_cast<const doccomments::SelfOutTag*>(entry))
                annotations.push_back(
                    AssertionAnnotation(function, static_cast<const doccomments::TypeVarDescTag&>(*entry)));
    }
    // Purity has three states: true and false each add their own line, and an unset value adds
    // none.
    if (const std::optional<bool> pure = function.IsPureValue())
        annotations.emplace_back(*pure ? u"@pure" : u"@phpstan-impure");
    if (annotations.empty())
        return std::nullopt;
    return annotations;
}

/// A declared return type resolved and printed; in a trait, the trait
/// itself is the using class and prints as "static".
std::optional<std::u16string> ResolvedReturnType(const nodes::IFunctionNode& function) {
    // The mask is a set of bits that index into this table, so it means nothing without it; both
    // must be used together until the text is printed.
    TypeRefContext table;
    nodes::typeref::TypeRefMask mask = function.GetReturnType(table, nullptr, nodes::typeref::AnalysisContext{});
    const nodes::tables::ITableTypeMember* member = function.AsTypeMember();
    const nodes::tables::ITableType* trait = member ? member->MemberOf() : nullptr;
    // Only a trait needs its own name replaced. Mixed has no separate trait entry to single out,
    // and StoredTypeText turns it into none.
    if (!trait || !trait->IsTrait() || mask.IsMixed())
        return StoredTypeText(table, mask);
    // Collects the bits of those class entries that name the trait, since bit n of the mask stands
    // for table entry n. With the trait at index 0 and null at index 2 the mask is 101 in binary,
    // own is 001 and the rest 100, which gives `static|null`.
    uint64_t own = 0;
    for (auto it = table.GetTypes(mask, table.ObjectsMask()).begin(); it != std::default_sentinel; ++it)
        if ((*it).IsClassKind() && (*it).QualifiedName() == trait->QualifiedName())
            own |= uint64_t{1} << it.Index();
    if (own == 0)
        return StoredTypeText(table, mask);
    const nodes::typeref::TypeRefMask rest(mask.Value & ~own);
    // The trait was the only type, so nothing is left to print after `static`.
    if (!rest.HasTypeBits())
        return std::u16string(u"static");
    const std::optional<std::u16string> others = StoredTypeText(table, rest);
    return others ? u"static|" + *others : std::u16string(u"static");
}

// A minimal environment that carries only a default-constructed id, used to ask a node about its
// platform state without reference to a particular PHP environment.
class AnyEnvironment final : public nodes::environments::IPhpEnvironment {
public:
    const nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    nodes::environments::PhpEnvironmentId id_;
};

/// Deprecated from any version, with the reason as message.
std::optional<mm::CompatibilityInfo> Deprecation(const nodes::INode& node) {
    const nodes::INodePlatform* platform = node.AsPlatform();
    if (!platform)
        return std::nullopt;
    // One instance serves every call; it is never modified, and C++ initialises it once even with
    // several threads.
    static const AnyEnvironment environment;
    std::u16string version, message;
    // Only the result 5 leads to an entry; any other result is reported as not deprecated.
    if (platform->CheckTargetPlatform(environment, version, message) != 5)
        return std::nullopt;
    mm::CompatibilityInfo info;
    // The reported version isn't used: the star marks the node as deprecated whatever the version
    // is, and the message is added only when there is one.
    info.DeprecatedFrom = u"*";
    if (!message.empty())
        info.Message = std::move(message);
    return info;
}

} // namespace

std::optional<mm::LocalizedString> SerializableModelExtensions::AsLocalizedString(std::u16string_view text,
                                                                                  std::u16string_view language) {
    // Trimming first makes a text of whitespace count as empty and lets the marker match despite
    // surrounding blanks. The marker must be the whole text; a summary that merely contains it is
    // kept. The characters are copied only when the entry is added below.
    text = ::php::kestrune::language::nodes::StringExtension::Trim(text);
    if (text.empty() || text == u"{@inheritDoc}")
        return std::nullopt;
    mm::LocalizedString result;
    result.Entries.emplace_back(std::u16string(language), std::u16string(text));
    return result;
}

std::optional<std::vector<std::u16string>>
SerializableModelExtensions::GetTypeArgumentsName(nodes::typeref::TypeAliasRefs entries) {
    // The list mixes template parameters with type aliases. Only the templates are taken here, in
    // their order; Serialize for a type reads the same list again for the aliases.
    std::vector<std::u16string> names;
    for (const auto& entry : entries)
        if (entry && entry->IsTemplate())
            names.emplace_back(entry->Name().View());
    if (names.empty())
        return std::nullopt;
    return names;
}

std::optional<std::vector<std::u16string>>
SerializableModelExtensions::GetTypeInterfacesName(const nodes::TypeNode& type) {
    std::vector<std::u16string> names;
    // The declaration is passed along so that each interface name is reduced in the context of the
    // type that implements it.
    for (const auto& implemented : type.Implements())
        names.push_back(controlflow::typeref::helpers::TypeHelpers::ReduceTypeSpec(implemented, &type.Declaration()));
    if (names.empty())
        return std::nullopt;
    return names;
}

std::optional<std::vector<std::u16string>>
SerializableModelExtensions::GetTypeMixinsName(const nodes::TypeNode& type, const nodes::project::IProject* project) {
    if (!project)
        return std::nullopt;
    // Holding the shared pointer for the whole method keeps the graph alive, and with it the node
    // reference taken from it and the mixin nodes read below.
    const std::shared_ptr<controlflow::ClassRefGraph> graph = nodes::ProjectExtension::GetClassRefGraph(project);
    controlflow::ClassRefNode& node = (*graph)[type.QualifiedName()];
    std::vector<controlflow::MixinClassRefNode> mixins;
    type.CollectMixins(mixins, *graph, node, node);
    std::vector<std::u16string> names;
    for (const controlflow::MixinClassRefNode& mixin : mixins) {
        if (!mixin.Node)
            continue;
        std::u16string name = mixin.Node->QualifiedName().ToString();
        // A bound node has type arguments, which are appended in angle brackets with commas and no
        // spaces, as in `\Foo<int,string>`. The masks belong to the bound node's own context, so
        // they must be printed with that one.
        if (const controlflow::BoundClassRefNode* bound = mixin.Node->AsBound()) {
            name += u'<';
            bool first = true;
            for (const nodes::typeref::TypeRefMask argument : bound->TypeArgumentMasks()) {
                if (!first)
                    name += u',';
                first = false;
                // Mixed and an empty mask are written out by name, as mixed and void, so that each
                // argument keeps its position; skipping one would shift those after it.
                if (argument.IsMixed())
                    name += controlflow::PHPDoc::MixedTypeName;
                else if (!argument.HasTypeBits())
                    name += nodes::typeref::TypeRefMask::VoidTypeName;
                else
                    name += bound->Context().ToString(argument);
            }
            name += u'>';
        }
        names.push_back(std::move(name));
    }
    if (names.empty())
        return std::nullopt;
    return names;
}

std::optional<std::u16string> SerializableModelExtensions::GetRelativeUri(const nodes::BaseAstNode& node) {
    const syntax::ast::GlobalCode* root = node.GlobalCode();
    // The unit may be null at this point. Its use further down relies on a project being found
    // only for an actual unit.
    const syntax::SourceUnit* unit = root ? root->ContainingSourceUnit() : nullptr;
    const nodes::project::IProject* project = nodes::AstHelpers::GetProject(unit);
    if (!project)
        return std::nullopt;
    const text::SharedString folder = project->ProjectDir();
    std::u16string relative;
    // The folder is tested first, since an empty one can't serve as a base. IsSubPath also fills
    // in `relative`, and the ordinal comparison makes letter case count.
    if (folder.IsEmpty() ||
        !controlflow::PathUtils::IsSubPath(folder.View(), unit->FilePath(), relative, text::StringComparison::Ordinal))
        return std::nullopt;
    int32_t line = 0, column = 0;
    nodes::NodeHelpers::TryGetPosition(&node, line, column);
    while (!relative.empty() && (relative.front() == u'/' || relative.front() == u'\\'))
        relative.erase(0, 1);
    return relative + LineNumberAnchor(line);
}

// Changes the members in place but leaves the type's own URI alone. The prefix is added again on
// each call, so call it once per model.
void SerializableModelExtensions::PrefixModelUri(mm::Type& type, std::u16string_view prefix) {
    if (prefix.empty())
        return;
    auto apply = [&](mm::Member& member) {
        // Anchors such as `#12` refer to a line in the type's file and must stay as they are. With
        // the prefix `lib`, `src/A.php#12` becomes `lib/src/A.php#12`; the slash is added here, so
        // the prefix should not end in one.
        if (member.Uri && !member.Uri->empty() && member.Uri->front() != u'#')
            member.Uri = std::u16string(prefix) + u"/" + *member.Uri;
    };
    if (type.Methods)
        for (mm::Function& method : *type.Methods)
            apply(method);
    if (type.ConstantsAndProperties)
        for (mm::ConstantOrProperty& member : *type.ConstantsAndProperties)
            apply(member);
}

std::optional<std::vector<mm::FunctionParameter>>
SerializableModelExtensions::GetFunctionParametersModel(const nodes::IFunctionNode& function) {
    const int32_t count = function.ParamsCount();
    if (count <= 0)
        return std::nullopt;
    // Documented parameter types can be read only from this base class; for other function nodes
    // the pointer is null and Type stays unset.
    const auto* source = dynamic_cast<const nodes::BaseFunctionNode*>(&function);
    // The types written in a `@method` tag's parameter list are its declared ones.
    const TypeHintSources declaredTypes = DocMethodOf(function) ? TypeHintSources::PhpDoc : TypeHintSources::TypeHint;
    std::vector<mm::FunctionParameter> parameters;
    parameters.reserve(static_cast<std::size_t>(count));
    for (int32_t index = 0; index < count; ++index) {
        mm::FunctionParameter& parameter = parameters.emplace_back();
        parameter.Name = function.GetParameterName(index).ToU16String();
        const nodes::TypeHintValue hint = function.GetParameterType(index, declaredTypes);
        if (hint.TypeHint() || !hint.TypeText().IsEmpty())
            parameter.TypeHint = hint.ToString();
        // A null value means that the parameter has no default, which differs from a default with
        // empty text. Only the exact text `array()` is shortened to `[]`.
        if (const text::SharedString value = function.GetParameterInitValue(index); !value.IsNull())
            parameter.InitialValue = value.View() == u"array()" ? std::u16string(u"[]") : value.ToU16String();
        parameter.IsByRef = function.IsParamByRef(index);
        parameter.IsVariadic = function.IsParamVariadic(index);
        parameter.Summary = AsLocalizedString(function.GetParameterSummary(index).View());
        if (source) {
            const std::optional<std::u16string_view> documented = source->GetParamDocType(index);
            // A documented mixed adds nothing to the declaration and is skipped. Other types are
            // translated first, so that the comparison below sees the final names.
            if (documented && !documented->empty() && *documented != u"mixed")
                parameter.Type = nodes::BaseAstNode::TranslatePHPDocTypeNames(*source, documented);
        }
        // Type is kept only where it says more than the hint. If both come out as `int`, only the
        // hint remains; if there is no hint, Type stays.
        if (parameter.Type && parameter.Type == parameter.TypeHint)
            parameter.Type.reset();
    }
    return parameters;
}

mm::Function SerializableModelExtensions::Serialize(const nodes::IFunctionNode& function) {
    mm::Function entry;
    entry.Name = function.Name().ToU16String();
    entry.Summary = SummaryOf(function);
    // Methods from an `@method` tag take this shorter path and return early, because their data
    // comes from the tag: no throws, annotations, separate return hint or deprecation are filled
    // in. The attributes are read through AsTypeMember without a check, so such a function must
    // belong to a type.
    if (const nodes::PhpDocMethodNode* documented = DocMethodOf(function)) {
        entry.ReturnType = DocMethodReturnType(*documented);
        entry.Parameters = GetFunctionParametersModel(function);
        entry.Attributes =
            AsMemberAttributes(function.AsTypeMember()->MemberAttributes()) | mm::MemberAttributes::IsFromDocBlock;
        entry.Uri = TagLineAnchor(*documented);
        return entry;
    }
    entry.ReturnSummary = AsLocalizedString(function.ReturnSummary().View());
    entry.Parameters = GetFunctionParametersModel(function);
    entry.TypeArguments = GetTypeArgumentsName(function.TypeArguments());
    entry.Compatibility = Deprecation(function);
    // The declared hint is stored separately from ReturnType, and it is needed again below as the
    // last source for that type.
    const nodes::TypeHintValue declared = function.GetReturnType(TypeHintSources::TypeHint);
    if (declared.TypeHint() || !declared.TypeText().IsEmpty())
        entry.ReturnTypeHint = declared.ToString();
    const auto* source = dynamic_cast<const nodes::BaseAstNode*>(&function);
    const nodes::TypeHintValue documented = function.GetReturnType(TypeHintSources::PhpDoc);
    // The order sets the priority: a documented type wins, then static, then a function that never
    // returns, and only then the type resolved from the declaration. With none of these,
    // ReturnType stays unset. A function that isn't a syntax node has no context for translating
    // names, so its documented text is copied unchanged.
    if (!documented.TypeText().IsEmpty()) {
        entry.ReturnType = source ? nodes::BaseAstNode::TranslatePHPDocTypeNames(*source, documented.TypeText().View())
                                  : std::optional<std::u16string>(documented.TypeText().ToU16String());
    } else if (function.ReturnsStatic()) {
        entry.ReturnType = u"static";
    } else if ((function.NoReturnFlags() & nodes::NoReturnFlags::NeverReturnsMask) != nodes::NoReturnFlags::None) {
        entry.ReturnType = u"never";
    } else if (declared.TypeHint()) {
        entry.ReturnType = ResolvedReturnType(function);
    }
    if (const nodes::INodeWithThrows* throws = function.AsNodeWithThrows()) {
        std::vector<std::pair<std::u16string, std::optional<mm::LocalizedString>>> list;
        for (const auto& [type, description] : throws->Exceptions())
            list.emplace_back(type.ToU16String(), AsLocalizedString(description.View()));
        if (!list.empty())
            entry.Throws = std::move(list);
    }
    // A member lives in its type's file, so a line anchor is enough for it; a free function needs
    // the path as well. The internal and ignored marks come from the node's kind and are added to
    // the member attributes, not substituted for them.
    if (const nodes::tables::ITableTypeMember* member = function.AsTypeMember()) {
        entry.Uri = LineAnchor(function);
        entry.Attributes = AsMemberAttributes(member->MemberAttributes());
        if ((function.Kind() & nodes::NodeKind::IsInternal) != nodes::NodeKind::Unknown)
            entry.Attributes |= mm::MemberAttributes::IsInternal;
        if ((function.Kind() & nodes::NodeKind::IsIgnored) != nodes::NodeKind::Unknown)
            entry.Attributes |= mm::MemberAttributes::IsIgnored;
        // Covers functions that come from a doc comment without being backed by an `@method` node,
        // as those have already returned above.
        if (function.AsFromDocComment())
            entry.Attributes |= mm::MemberAttributes::IsFromDocBlock;
    } else if (source) {
        entry.Uri = GetRelativeUri(*source);
    }
    if (const auto* routine = dynamic_cast<const nodes::BaseFunctionNode*>(&function))
        entry.Annotations = RoutineAnnotations(*routine);
    return entry;
}

mm::ConstantOrProperty SerializableModelExtensions::Serialize(const nodes::ConstantNode& constant) {
    mm::ConstantOrProperty entry;
    entry.Name = constant.Name().ToU16String();
    // A null value means that the value isn't known and leaves the field unset; an empty string is
    // a known value and is stored.
    if (const text::SharedString value = constant.KnownValue(); !value.IsNull())
        entry.Value = value.ToU16String();
    entry.Attributes = mm::MemberAttributes::IsConstant;
    entry.Summary = SummaryOf(constant);
    TypeRefContext table;
    entry.Type = StoredTypeText(table, constant.GetType(table, nullptr));
    entry.SeeAlso = FirstSeeAlso(constant);
    // Only a constant within a type gets an anchor here; a global one is left without a URI.
    if (constant.AsTypeMember())
        entry.Uri = LineAnchor(constant);
    return entry;
}

mm::ConstantOrProperty SerializableModelExtensions::Serialize(const nodes::IFieldNode& field) {
    mm::ConstantOrProperty entry;
    entry.Name = field.Name().ToU16String();
    entry.Attributes = AsMemberAttributes(field.MemberAttributes()) | mm::MemberAttributes::IsProperty;
    entry.Summary = SummaryOf(field);
    // A documented field returns early with the type text given by its node, without resolving it
    // through a table and without a reference. Its attributes already include the property mark.
    if (field.AsFromDocComment()) {
        entry.Attributes |= mm::MemberAttributes::IsFromDocBlock;
        if (const auto* documented = dynamic_cast<const nodes::PhpDocFieldNode*>(&field))
            if (const text::SharedString type = documented->KnownType(); !type.IsEmpty())
                entry.Type = type.ToU16String();
        return entry;
    }
    TypeRefContext table;
    entry.Type = StoredTypeText(table, field.GetExpectedType(table, nullptr, 1));
    entry.SeeAlso = FirstSeeAlso(field);
    return entry;
}

// The cleanup callback is optional and receives each finished method by value, so it may change or
// rebuild it before it is stored. Null members are skipped, and lists that stay empty are left
// unset.
mm::Type SerializableModelExtensions::Serialize(const nodes::TypeNode& type, FunctionCleanup cleanup) {
    using controlflow::typeref::helpers::TypeHelpers;
    mm::Type entry;
    entry.Name = type.Name().ToU16String();
    entry.Attributes = AsMemberAttributes(type.Declaration().MemberAttributes());
    entry.Summary = SummaryOf(type);
    entry.TypeArguments = GetTypeArgumentsName(type.TypeArguments());
    if (type.BaseClassName().HasValue())
        entry.BaseClass = NonEmpty(TypeHelpers::ReduceTypeSpec(type.BaseClassName(), &type.Declaration()));
    entry.Interfaces = GetTypeInterfacesName(type);
    const syntax::ast::GlobalCode* root = type.GlobalCode();
    entry.Mixins =
        GetTypeMixinsName(type, nodes::AstHelpers::GetProject(root ? root->ContainingSourceUnit() : nullptr));
    entry.Uri = GetRelativeUri(type);
    entry.SeeAlso = FirstSeeAlso(type);

    // The same selection is used for methods, fields and constants, so that the three queries
    // cover the same range of members.
    constexpr auto ownMembers = nodes::MemberQueryFlags::Declared | nodes::MemberQueryFlags::PhpDoc;
    std::vector<mm::Function> methods;
    for (const auto& method : type.GetMethods(ownMembers)) {
        if (!method)
            continue;
        mm::Function serialized = Serialize(*method);
        methods.push_back(cleanup ? cleanup(std::move(serialized)) : std::move(serialized));
    }
    if (!methods.empty())
        entry.Methods = std::move(methods);

    std::vector<mm::ConstantOrProperty> members;
    for (const auto& field : type.GetFields(ownMembers)) {
        if (!field)
            continue;
        // Fields whose two lowest attribute bits equal 1 are left out, except in traits: a value
        // of 5 gives 5 & 3 = 1 and is skipped, while 6 gives 2 and is kept.
        if ((static_cast<int32_t>(field->MemberAttributes()) & 3) == 1 && !type.IsTrait())
            continue;
        // Ignored or internal fields are dropped altogether, unlike methods, which are stored with
        // a mark for the same kinds.
        if ((field->Kind() & (nodes::NodeKind::IsIgnored | nodes::NodeKind::IsInternal)) != nodes::NodeKind::Unknown)
            continue;
        members.push_back(Serialize(*field));
    }
    // Constants follow the fields in the same list and are told apart by their attributes. The
    // cast skips null entries and other kinds of constant.
    for (const auto& constant : type.GetConstants(ownMembers))
        if (const auto* node = dynamic_cast<const nodes::ConstantNode*>(constant.get()))
            members.push_back(Serialize(*node));
    if (!members.empty())
        entry.ConstantsAndProperties = std::move(members);

    // A vector of pairs keeps the aliases in the order in which their names first appear.
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> aliases;
    for (const auto& alias : type.TypeArguments()) {
        const auto* typeRef = dynamic_cast<const nodes::typeref::TypeAliasRef::TypeRef*>(alias.get());
        // Template parameters are already stored as type arguments, so only real aliases go on.
        if (!typeRef || typeRef->IsTemplate())
            continue;
        std::u16string text;
        // An imported alias is recorded by its name in the source type, as in `Id from \App\User`,
        // while the local name remains the key. An alias with neither an import nor a type text is
        // skipped.
        if (typeRef->IsImported()) {
            text = typeRef->ImportedAliasName().ToU16String() + u" from " +
                   TypeHelpers::ReduceTypeSpec(typeRef->ImportedFrom().ToString(), &type.Declaration());
        } else if (!typeRef->TypeSpec().Text().empty()) {
            text = std::u16string(typeRef->TypeSpec().Text());
        } else {
            continue;
        }
        const std::u16string name(alias->Name().View());
        // A repeated name replaces the earlier text but keeps its place: A, B, then A again gives
        // the new A followed by B.
        auto existing = std::find_if(aliases.begin(), aliases.end(), [&](const auto& e) { return e.first == name; });
        if (existing != aliases.end())
            existing->second = std::move(text);
        else
            aliases.emplace_back(name, std::move(text));
    }
    if (!aliases.empty())
        entry.TypeAliases = std::move(aliases);

    // The trait uses are gathered first and printed as one piece of PHP code, so their adaptation
    // rules need no model of their own.
    std::vector<syntax::ast::TraitsUse*> traitUses;
    for (syntax::ast::TypeMemberDecl* member : type.Declaration().Members())
        if (auto* use = dynamic_cast<syntax::ast::TraitsUse*>(member))
            traitUses.push_back(use);
    if (!traitUses.empty())
        entry.TraitUses = NonEmpty(syntax::printer::CodeGeneratorExtensions::GenerateCode(traitUses));

    entry.Compatibility = Deprecation(type);
    syntax::QualifiedName accessor;
    // The accessor is written by the call and is valid only when it succeeds, hence the read
    // inside the condition.
    if (type.TryGetFacadeAccessor(accessor))
        entry.FacadeAccessor = accessor.ToString();
    return entry;
}

} // namespace quorvale::php::library::serialization
