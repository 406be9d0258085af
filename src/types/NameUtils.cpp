#include "types/NameUtils.h"

#include "parser/CodeSourceUnit.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/PHPDoc.h"
#include "types/nodes/NodeInterfaces.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace quorvale::php::controlflow {

using syntax::Alias;
using syntax::AliasKind;
using syntax::AliasTable;
using syntax::Name;
using syntax::NamingContext;
using syntax::QualifiedName;
using syntax::VariableName;
namespace ast = syntax::ast;

namespace {

Name Immortal(std::u16string_view text) {
    return Name(text::SharedString::MakeImmortal(text));
}

QualifiedName Simple(std::u16string_view text) {
    return QualifiedName(Immortal(text), Name::EmptyNames(), false);
}

// The last text is the simple name.
QualifiedName Namespaced(std::initializer_list<std::u16string_view> texts) {
    std::vector<Name> parts;
    for (auto it = texts.begin(); it + 1 != texts.end(); ++it)
        parts.push_back(Immortal(*it));
    return QualifiedName(Immortal(*(texts.end() - 1)), std::move(parts), true);
}

struct SpecialNameTable {
    QualifiedName MainRoutine = Simple(u"{main}");
    QualifiedName StdClass = Simple(u"stdClass");
    QualifiedName Generator = Simple(u"Generator");
    QualifiedName Collection = Simple(u"Collection");
    QualifiedName ArrayAccess = Simple(u"ArrayAccess");
    QualifiedName Attribute = Simple(u"Attribute");
    QualifiedName SplObjectStorage = Simple(u"SplObjectStorage");
    QualifiedName Iterator = Simple(u"Iterator");
    QualifiedName IteratorAggregate = Simple(u"IteratorAggregate");
    QualifiedName Traversable = Simple(u"Traversable");
    QualifiedName Closure = Simple(u"Closure");
    QualifiedName Exception = Simple(u"Exception");
    QualifiedName Throwable = Simple(u"Throwable");
    QualifiedName SimpleXMLElement = Simple(u"SimpleXMLElement");
    QualifiedName ArrayObject = Simple(u"ArrayObject");
    QualifiedName Stringable = Simple(u"Stringable");
    QualifiedName WP_Error = Simple(u"WP_Error");
    QualifiedName ClassAlias = Simple(u"class_alias");
    QualifiedName IsA = Simple(u"is_a");
    QualifiedName Extract = Simple(u"extract");
    QualifiedName Define = Simple(u"define");
    QualifiedName Defined = Simple(u"defined");
    QualifiedName Constant = Simple(u"constant");
    QualifiedName ArrayMap = Simple(u"array_map");
    QualifiedName Compact = Simple(u"compact");
    QualifiedName ArrayMultisort = Simple(u"array_multisort");
    QualifiedName FunctionExists = Simple(u"function_exists");
    QualifiedName JsonDecode = Simple(u"json_decode");
    QualifiedName JsonValidate = Simple(u"json_validate");
    QualifiedName PropertyExists = Simple(u"property_exists");
    QualifiedName MethodExists = Simple(u"method_exists");
    QualifiedName ClassExists = Simple(u"class_exists");
    QualifiedName InterfaceExists = Simple(u"interface_exists");
    QualifiedName TraitExists = Simple(u"trait_exists");
    QualifiedName FfiCData = Namespaced({u"FFI", u"CData"});
    QualifiedName IlluminateCollection = Namespaced({u"Illuminate", u"Support", u"Collection"});
    QualifiedName IlluminateMacroable = Namespaced({u"Illuminate", u"Support", u"Traits", u"Macroable"});
    QualifiedName PhpUnitDataProvider = Namespaced({u"PHPUnit", u"Framework", u"Attributes", u"DataProvider"});
    QualifiedName PestTestSuite = Namespaced({u"Pest", u"TestSuite"});
    Name OffsetGet = Immortal(u"offsetGet");
    Name OffsetSet = Immortal(u"offsetSet");
    Name Current = Immortal(u"current");
    Name GetIterator = Immortal(u"getIterator");
    Name ToString = Immortal(u"__toString");
    Name Bind = Immortal(u"bind");
};

const SpecialNameTable& Special() {
    static const SpecialNameTable table;
    return table;
}

const NamingContext& EmptyContext() {
    // Shared: callers only read a context, and an empty one has nothing to read.
    static const NamingContext empty;
    return empty;
}

// The segment at `index`: a part, then the simple name, then nothing.
const Name* SegmentAt(const QualifiedName& name, std::size_t index) noexcept {
    std::span<const Name> parts = name.Namespaces();
    if (index < parts.size())
        return &parts[index];
    if (index == parts.size())
        return &name.Name();
    return nullptr;
}

const Name& FirstSegment(const QualifiedName& name) noexcept {
    std::span<const Name> parts = name.Namespaces();
    return parts.empty() ? name.Name() : parts.front();
}

bool SameName(const Name& a, const Name& b) noexcept {
    return a.GetHashCode() == b.GetHashCode() && text::EqualsIgnoreCase(a.View(), b.View());
}

// Class names, and the keyword types with their dashes («non-empty-list»).
bool IsNameCharacter(char16_t c) noexcept {
    return c == u'\\' || c == u'_' || c == u'-' || text::IsLetter(c) || text::IsDecimalDigit(c);
}

} // namespace

#define QV_SPECIAL_NAME(Type, Field)                                                                                   \
    const Type& NameUtils::SpecialNames::Field() {                                                                     \
        return Special().Field;                                                                                        \
    }
QV_SPECIAL_NAME(QualifiedName, MainRoutine)
QV_SPECIAL_NAME(QualifiedName, StdClass)
QV_SPECIAL_NAME(QualifiedName, Generator)
QV_SPECIAL_NAME(QualifiedName, Collection)
QV_SPECIAL_NAME(QualifiedName, ArrayAccess)
QV_SPECIAL_NAME(QualifiedName, Attribute)
QV_SPECIAL_NAME(QualifiedName, SplObjectStorage)
QV_SPECIAL_NAME(QualifiedName, Iterator)
QV_SPECIAL_NAME(QualifiedName, IteratorAggregate)
QV_SPECIAL_NAME(QualifiedName, Traversable)
QV_SPECIAL_NAME(QualifiedName, Closure)
QV_SPECIAL_NAME(QualifiedName, Exception)
QV_SPECIAL_NAME(QualifiedName, Throwable)
QV_SPECIAL_NAME(QualifiedName, SimpleXMLElement)
QV_SPECIAL_NAME(QualifiedName, ArrayObject)
QV_SPECIAL_NAME(QualifiedName, Stringable)
QV_SPECIAL_NAME(QualifiedName, WP_Error)
QV_SPECIAL_NAME(QualifiedName, ClassAlias)
QV_SPECIAL_NAME(QualifiedName, IsA)
QV_SPECIAL_NAME(QualifiedName, Extract)
QV_SPECIAL_NAME(QualifiedName, Define)
QV_SPECIAL_NAME(QualifiedName, Defined)
QV_SPECIAL_NAME(QualifiedName, Constant)
QV_SPECIAL_NAME(QualifiedName, ArrayMap)
QV_SPECIAL_NAME(QualifiedName, Compact)
QV_SPECIAL_NAME(QualifiedName, ArrayMultisort)
QV_SPECIAL_NAME(QualifiedName, FunctionExists)
QV_SPECIAL_NAME(QualifiedName, JsonDecode)
QV_SPECIAL_NAME(QualifiedName, JsonValidate)
QV_SPECIAL_NAME(QualifiedName, PropertyExists)
QV_SPECIAL_NAME(QualifiedName, MethodExists)
QV_SPECIAL_NAME(QualifiedName, ClassExists)
QV_SPECIAL_NAME(QualifiedName, InterfaceExists)
QV_SPECIAL_NAME(QualifiedName, TraitExists)
QV_SPECIAL_NAME(QualifiedName, FfiCData)
QV_SPECIAL_NAME(QualifiedName, IlluminateCollection)
QV_SPECIAL_NAME(QualifiedName, IlluminateMacroable)
QV_SPECIAL_NAME(QualifiedName, PhpUnitDataProvider)
QV_SPECIAL_NAME(QualifiedName, PestTestSuite)
QV_SPECIAL_NAME(Name, OffsetGet)
QV_SPECIAL_NAME(Name, OffsetSet)
QV_SPECIAL_NAME(Name, Current)
QV_SPECIAL_NAME(Name, GetIterator)
QV_SPECIAL_NAME(Name, ToString)
QV_SPECIAL_NAME(Name, Bind)
#undef QV_SPECIAL_NAME

QualifiedName NameUtils::MakeQualifiedName(const Name& name, const ast::NamespaceDecl* ns) {
    if (ns && ns->QualifiedName().HasValue()) {
        const QualifiedName::NameArray& parts = ns->QualifiedName().QualifiedName().NamespacesArray();
        if (parts && !parts->empty())
            return QualifiedName(name, parts, false);
    }
    return QualifiedName(name, Name::EmptyNames(), false);
}

nodes::typeref::QualifiedNameSpec NameUtils::MakeQualifiedNameSpec(std::u16string_view text,
                                                                   const NamingContext* context) {
    if (text.empty())
        return {};
    QualifiedName name;
    nodes::typeref::TypeSpec nameSpec;
    if (text.find_first_of(u"<(") == std::u16string_view::npos) {
        name = QualifiedName::Parse(text, false);
    } else {
        std::size_t start = text.find_first_not_of(u'(');
        if (start == std::u16string_view::npos)
            start = text.size();
        std::size_t end = start;
        while (end < text.size() && IsNameCharacter(text[end]))
            ++end;
        name = QualifiedName::Parse(text.substr(start, end - start), false);
        nameSpec = nodes::typeref::TypeSpec(text);
    }
    if (!IsEmpty(context) && !PHPDoc::IsReservedTypeName(name)) {
        QualifiedName translated;
        QualifiedName::TryTranslateAlias(name, AliasKind::Type, context->Aliases(), context->CurrentNamespace(),
                                         translated);
        name = std::move(translated);
    }
    return nodes::typeref::QualifiedNameSpec(std::move(name), std::move(nameSpec));
}

bool NameUtils::IsEmpty(const NamingContext* context) noexcept {
    return !context || (!context->CurrentNamespace() && (!context->Aliases() || context->Aliases()->empty()));
}

bool NameUtils::TryGetGlobalVarName(const ast::ItemUse* itemUse, VariableName& name) {
    if (itemUse && IsGlobalVar(itemUse)) {
        const ast::Expression* index = itemUse->Index();
        if (index && index->Operation() == ast::Operations::StringLiteral) {
            name = VariableName(static_cast<const ast::StringLiteral*>(index)->ToString());
            return true;
        }
    }
    name = VariableName();
    return false;
}

bool NameUtils::TryResolveVarName(const doccomments::TypeVarDescTag* tag, VariableName& name) {
    name = VariableName();
    if (!tag)
        return false;
    if (!tag->VariableName().IsNull()) {
        name = VariableName(tag->VariableName());
        return !name.View().empty();
    }
    constexpr std::u16string_view prefix = u"$GLOBALS[";
    std::u16string_view description = tag->Text().View();
    if (description.size() <= prefix.size() || description.substr(0, prefix.size()) != prefix)
        return false;
    std::u16string_view key = description.substr(prefix.size());
    std::size_t close = key.find(u']');
    if (close == 0 || close == std::u16string_view::npos)
        return false;
    key = text::TrimWhiteSpace(key.substr(0, close));
    if (key.size() > 2 && (key.front() == u'\'' || key.front() == u'"') && key.back() == key.front())
        name = VariableName(key.substr(1, key.size() - 2));
    return !name.View().empty();
}

bool NameUtils::IsGlobalVar(const ast::ItemUse* itemUse) noexcept {
    return itemUse && !itemUse->IsMemberOf() && IsDirectVarUse(itemUse->Array(), u"GLOBALS");
}

bool NameUtils::IsDirectVarUse(const ast::Expression* expression, std::u16string_view name) noexcept {
    if (!expression || expression->Operation() != ast::Operations::DirectVarUse)
        return false;
    const auto* use = static_cast<const ast::DirectVarUse*>(expression);
    return !use->IsMemberOf() && use->Variable().View() == name;
}

const NamingContext& NameUtils::GetNamingContext(const ast::LangElement* element) {
    for (const ast::LangElement* at = element; at; at = at->ContainingElement()) {
        if (const auto* ns = ast::NodeCast<ast::NamespaceDecl>(at))
            return GetNamingContext(ns, nullptr);
        if (const auto* root = ast::NodeCast<ast::GlobalCode>(at))
            return GetNamingContext(nullptr, root->SourceUnit());
    }
    return EmptyContext();
}

const NamingContext& NameUtils::GetNamingContext(const ast::NamespaceDecl* ns, const syntax::SourceUnit* sourceUnit) {
    if (ns && ns->Naming())
        return *ns->Naming();
    // Every parsed unit is a code unit, the one kind that keeps its context.
    if (const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(sourceUnit))
        return unit->Naming();
    return EmptyContext();
}

const NamingContext& NameUtils::GetNamingContext(const ast::TypeDecl* type) {
    if (!type)
        throw ArgumentNullException("type");
    return GetNamingContext(ast::LookupContainingElement<ast::NamespaceDecl>(type), type->ContainingSourceUnit());
}

std::shared_ptr<const NamingContext> NameUtils::CreateNamingContext(const nodes::INodeWithQualifiedName* node) {
    if (!node)
        return nullptr;
    if (const nodes::INodeWithElement* withElement = node->AsNodeWithElement()) {
        if (const auto* type = ast::NodeCast<ast::TypeDecl>(withElement->Element()))
            return std::shared_ptr<const NamingContext>(std::shared_ptr<const void>(), &GetNamingContext(type));
    }
    const QualifiedName::NameArray& parts = node->QualifiedName().NamespacesArray();
    if (!parts || parts->empty())
        return nullptr;
    return std::make_shared<const NamingContext>(QualifiedName(Name::EmptyBaseName(), parts, true));
}

std::u16string NameUtils::ToShortString(const QualifiedName& name, AliasKind kind, const NamingContext* context) {
    if (IsEmpty(context))
        return name.ToString();
    QualifiedName shortName;
    bool mustQualify = false;
    if (TryGetShortName(name, context, kind, shortName, mustQualify) && !mustQualify)
        return shortName.ToString();
    std::u16string result = u"\\";
    AppendQualifiedName(result, name);
    return result;
}

// A function or constant name as PHP reads a call or a constant use: an
// unqualified name through the aliases of its own kind, else in the current
// namespace with the global name as fallback; the first segment of a
// qualified name through the namespace aliases, else in the current
// namespace (no fallback).
bool NameUtils::TryGetShortFunctionOrConstantName(const QualifiedName& name, const NamingContext& context,
                                                  AliasKind kind, QualifiedName& shortName, bool& mustQualify) {
    const AliasTable* aliases = context.Aliases();
    if (aliases) {
        for (const AliasTable::Entry& entry : *aliases) {
            if (entry.first.Kind == kind && entry.second == name) {
                shortName = QualifiedName(entry.first.Name, Name::EmptyNames(), false);
                return true;
            }
        }
        for (const AliasTable::Entry& entry : *aliases) {
            if (entry.first.Kind == AliasKind::Type && name.Namespaces().size() > entry.second.Namespaces().size() &&
                StartsWith(name, entry.second) && TryGetShortName(name, entry, shortName))
                return true;
        }
    }
    shortName = name;
    const std::optional<QualifiedName>& ns = context.CurrentNamespace();
    QualifiedName relative = name;
    if (ns && StartsWith(name, *ns)) {
        std::span<const Name> parts = name.Namespaces();
        const std::size_t drop = std::min(ns->Namespaces().size(), parts.size());
        relative = QualifiedName(
            name.Name(), std::vector<Name>(parts.begin() + static_cast<std::ptrdiff_t>(drop), parts.end()), false);
    } else if (ns && !name.Namespaces().empty()) {
        return false;
    }
    // What the short form's first segment would be read through first.
    const bool captured =
        aliases && (relative.IsSimpleName() ? aliases->contains(Alias(relative.Name(), kind))
                                            : aliases->contains(Alias(FirstSegment(relative), AliasKind::Type)));
    if (captured) {
        mustQualify = true;
        return true;
    }
    shortName = QualifiedName(relative.Name(), relative.NamespacesArray(), false);
    return true;
}

bool NameUtils::TryGetShortName(const QualifiedName& name, const NamingContext* context, AliasKind kind,
                                QualifiedName& shortName, bool& mustQualify) {
    shortName = name;
    mustQualify = false;
    if (IsEmpty(context))
        return false;
    if (kind != AliasKind::Type)
        return TryGetShortFunctionOrConstantName(name, *context, kind, shortName, mustQualify);
    if (name.IsSimpleName() && (name.Name().IsReservedClassName() || PHPDoc::IsKnownType(name.Name().View())))
        return true;
    const AliasTable* aliases = context->Aliases();
    if (aliases) {
        for (const AliasTable::Entry& entry : *aliases) {
            if (entry.first.Kind != kind)
                continue;
            if (TryGetShortName(name, entry, shortName))
                return true;
            if (StartsWith(name, entry.first.Name)) {
                // Written short, the alias would capture the name.
                shortName = name;
                mustQualify = true;
                return true;
            }
        }
    }
    shortName = name;
    const std::optional<QualifiedName>& ns = context->CurrentNamespace();
    if (!ns)
        return true;
    if (!StartsWith(name, *ns))
        return false;
    std::span<const Name> parts = name.Namespaces();
    std::size_t drop = std::min(ns->Namespaces().size(), parts.size());
    QualifiedName relative(name.Name(),
                           std::vector<Name>(parts.begin() + static_cast<std::ptrdiff_t>(drop), parts.end()), false);
    // Inside the namespace the short form's first segment is looked up among
    // the aliases before the namespace applies: an alias of that name would
    // read it as something else.
    if (aliases && aliases->contains(Alias(FirstSegment(relative), kind))) {
        mustQualify = true;
        return true;
    }
    shortName = std::move(relative);
    return true;
}

bool NameUtils::TryGetShortName(const QualifiedName& name, const AliasTable::Entry& alias, QualifiedName& shortName) {
    const QualifiedName& target = alias.second;
    if (name == target) {
        shortName = QualifiedName(alias.first.Name, Name::EmptyNames(), false);
        return true;
    }
    if (StartsWith(name, target)) {
        std::span<const Name> parts = name.Namespaces();
        std::vector<Name> shortParts;
        shortParts.reserve(parts.size() - target.Namespaces().size());
        shortParts.push_back(alias.first.Name);
        shortParts.insert(shortParts.end(), parts.begin() + static_cast<std::ptrdiff_t>(target.Namespaces().size() + 1),
                          parts.end());
        shortName = QualifiedName(name.Name(), std::move(shortParts), false);
        return true;
    }
    shortName = QualifiedName();
    return false;
}

bool NameUtils::StartsWith(const QualifiedName& name, const Name& first) noexcept {
    return SameName(FirstSegment(name), first);
}

bool NameUtils::StartsWith(const QualifiedName& name, const QualifiedName& prefix) noexcept {
    if (!name.NamespacesArray() || name.Namespaces().size() < prefix.Namespaces().size())
        return false;
    const std::size_t count = prefix.Namespaces().size();
    for (std::size_t i = 0; i <= count; ++i) {
        const Name* expected = SegmentAt(prefix, i);
        if (!expected || expected->View().empty())
            continue;
        const Name* actual = SegmentAt(name, i);
        if (!actual || !SameName(*actual, *expected))
            return false;
    }
    return true;
}

bool NameUtils::Equals(const Name& name, std::u16string_view text) noexcept {
    if (name.View().empty())
        return text.empty();
    return text::EqualsIgnoreCase(name.View(), text);
}

std::u16string& NameUtils::AppendQualifiedName(std::u16string& builder, const QualifiedName& name) {
    for (const Name& part : name.Namespaces()) {
        builder += part.View();
        builder += u'\\';
    }
    builder += name.Name().View();
    return builder;
}

} // namespace quorvale::php::controlflow
