/*
 * Supplies the enum members that PHP defines itself, as library nodes made on request and not
 * stored. CreateIfAppliable puts the extension at the front of a type's chain, and queries then
 * reach it through GetMethods, GetFields or the two lookups by name. These depend on
 * TryResolveBackingType to tell a backed enum from a pure one, and on the factory from
 * SemanticModelHooks to make the nodes. While no factory is set, no member is offered.
 */
#include "nodes/TypeNodeEnum.h"

#include "nodes/BaseAstNode.h"
#include "nodes/SemanticModelHooks.h"
#include "nodes/TypeNode.h"
#include "syntax/ast/AstExtensions.h"
#include "text/Exceptions.h"

namespace quorvale::php::nodes {

namespace {

// Manual-model member attributes: final and read-only for the properties,
// static and final for the methods.
constexpr int32_t FieldAttributes = 8196;
constexpr int32_t MethodAttributes = 20;

// Parsed on the first call and shared from then on; the language makes the initialisation of a
// local static thread-safe.
const syntax::QualifiedName& BackedEnumName() {
    static const syntax::QualifiedName name = syntax::QualifiedName::Parse(u"BackedEnum", false);
    return name;
}

// Type texts here are written without the leading backslash of a fully qualified name: `\App\Suit`
// becomes `App\Suit`.
std::u16string NameText(const syntax::QualifiedName& name) {
    std::u16string text = name.ToString();
    if (!text.empty() && text.front() == u'\\')
        text.erase(0, 1);
    return text;
}

// The downcast is unchecked. It holds because this function is passed only by the overloads that
// take a BaseAstNode, so a node of another kind must come with its own keepAlive.
std::shared_ptr<const void> SourceFileOwner(const BaseNode& node) {
    return static_cast<const BaseAstNode&>(node).LifetimeOwner();
}

} // namespace

TypeNodeEnum::TypeNodeEnum(const BaseAstNode& node, std::unique_ptr<const TypeNodeExtension> next)
    : TypeNodeEnum(static_cast<const BaseNode&>(node), &SourceFileOwner, std::move(next)) {}

TypeNodeEnum::TypeNodeEnum(const BaseNode& node, KeepAlive keepAlive, std::unique_ptr<const TypeNodeExtension> next)
    : TypeNodeExtension(std::move(next)), node_(node), keepAlive_(keepAlive) {
    // Type() dereferences AsType() without a check, so a node that is no type has to be refused
    // here.
    if (!node.AsType())
        throw ArgumentNullException("node");
}

void TypeNodeEnum::CreateIfAppliable(const BaseAstNode& node, std::unique_ptr<const TypeNodeExtension>& head) {
    CreateIfAppliable(static_cast<const BaseNode&>(node), &SourceFileOwner, head);
}

void TypeNodeEnum::CreateIfAppliable(const BaseNode& node, KeepAlive keepAlive,
                                     std::unique_ptr<const TypeNodeExtension>& head) {
    const tables::ITableType* type = node.AsType();
    // The old chain moves into the new extension before `head` is assigned, so earlier extensions
    // stay reachable through Next(). For a node that is no enum, `head` is left untouched.
    if (type && type->IsEnum())
        head = std::make_unique<TypeNodeEnum>(node, keepAlive, std::move(head));
}

const tables::ITableType& TypeNodeEnum::Type() const {
    return *node_.AsType();
}

bool TypeNodeEnum::TryResolveBackingType(const tables::ITableType& type, std::u16string& backingType) {
    // Cleared first, so each false result leaves the text empty; CreateMethod ignores the result
    // and relies on that.
    backingType.clear();
    // A source enum is decided by its declaration alone: without a written type it counts as pure,
    // and its interfaces are not searched.
    if (const auto* source = dynamic_cast<const TypeNode*>(&type)) {
        const syntax::ast::TypeRef* written = syntax::ast::AstExtensions::GetEnumBackingType(source->Declaration());
        if (written)
            backingType = written->ToString();
        return !backingType.empty();
    }
    for (const typeref::QualifiedNameSpec& entry : type.Implements()) {
        const syntax::QualifiedName& name = entry.QualifiedName();
        // The last part of the name must match and the name must be simple, so an interface called
        // BackedEnum inside a namespace is passed over.
        if (!(name.Name() == BackedEnumName().Name()) || !name.IsSimpleName())
            continue;
        // The argument is cut from the written text: in `BackedEnum<int>` the brackets are at 10
        // and 14, so three characters from 11 give `int`. Without both brackets, or with nothing
        // between them, the enum counts as pure; the first matching entry settles the answer.
        const std::u16string_view typeText = entry.Written().Text();
        const std::size_t open = typeText.find(u'<');
        const std::size_t close = open == std::u16string_view::npos ? open : typeText.find(u'>', open + 1);
        if (close == std::u16string_view::npos)
            return false;
        backingType = std::u16string(typeText.substr(open + 1, close - open - 1));
        return !backingType.empty();
    }
    return false;
}

std::shared_ptr<const IFieldNode> TypeNodeEnum::CreateField(std::u16string_view name, bool withBackingType) const {
    const ISemanticModelFactory* factory = SemanticModelHooks::Factory();
    if (!factory)
        return nullptr;
    // Stays unset when a backing type is asked for but none resolves, which differs from passing
    // an empty text.
    std::optional<std::u16string> typeText;
    if (withBackingType) {
        std::u16string backing;
        if (TryResolveBackingType(Type(), backing))
            typeText = std::move(backing);
    } else {
        typeText = u"string";
    }
    // The owner is fetched anew for each member and handed over with the raw node pointer; a null
    // keepAlive gives a null owner.
    return factory->CreateLibraryField(keepAlive_ ? keepAlive_(node_) : nullptr, &node_, name, FieldAttributes,
                                       std::move(typeText));
}

std::shared_ptr<const IMethodNode> TypeNodeEnum::CreateMethod(std::u16string_view name) const {
    const ISemanticModelFactory* factory = SemanticModelHooks::Factory();
    if (!factory)
        return nullptr;
    // For an enum Suit, `cases` returns `Suit[]`, `from` returns `Suit` and `tryFrom` returns
    // `Suit|null`.
    std::u16string returnType = NameText(Type().QualifiedName());
    std::vector<LibraryParameterSpec> parameters;
    if (name == u"cases") {
        returnType += u"[]";
    } else {
        // Both remaining methods take one `value` parameter of the backing type. GetMethods asks
        // for them only once that type has resolved, so the text is then not empty.
        std::u16string backing;
        TryResolveBackingType(Type(), backing);
        parameters.push_back({u"value", std::move(backing)});
        if (name == u"tryFrom")
            returnType += u"|null";
    }
    return factory->CreateLibraryMethod(keepAlive_ ? keepAlive_(node_) : nullptr, &node_, name, MethodAttributes,
                                        std::move(parameters), std::move(returnType));
}

// A pure enum has neither `value` nor `from` and `tryFrom`: PHP gives them
// to backed enums only.
NodeList<IMethodNode> TypeNodeEnum::GetMethods(MemberQueryFlags flags) const {
    NodeList<IMethodNode> list;
    if (!text::HasFlag(flags, MemberQueryFlags::Extensions))
        return list;
    std::u16string backing;
    if (TryResolveBackingType(Type(), backing))
        for (std::u16string_view name : {u"from", u"tryFrom"})
            if (auto method = CreateMethod(name))
                list.push_back(std::move(method));
    if (auto cases = CreateMethod(u"cases"))
        list.push_back(std::move(cases));
    return list;
}

NodeList<IFieldNode> TypeNodeEnum::GetFields(MemberQueryFlags flags) const {
    NodeList<IFieldNode> list;
    if (!text::HasFlag(flags, MemberQueryFlags::Extensions))
        return list;
    if (auto name = CreateField(u"name", false))
        list.push_back(std::move(name));
    std::u16string backing;
    if (TryResolveBackingType(Type(), backing))
        if (auto value = CreateField(u"value", true))
            list.push_back(std::move(value));
    return list;
}

// Searches the list GetMethods makes, so a pure enum finds only `cases`. The nodes are new on each
// call, so two lookups of one name give different objects.
std::shared_ptr<const tables::ITableFunction> TypeNodeEnum::TryGetMethod(const syntax::Name& name) const {
    for (const auto& method : GetMethods(MemberQueryFlags::All))
        if (method->MemberName() == name.View())
            return method;
    return nullptr;
}

// Takes no query flags, unlike GetFields, and makes just the field asked for; `value` is found
// only on a backed enum.
std::shared_ptr<const tables::ITableField> TypeNodeEnum::TryGetField(const syntax::VariableName& name) const {
    const std::u16string_view text = name.View();
    if (text == u"name")
        return CreateField(text, false);
    std::u16string backing;
    if (text == u"value" && TryResolveBackingType(Type(), backing))
        return CreateField(text, true);
    return nullptr;
}

} // namespace quorvale::php::nodes
