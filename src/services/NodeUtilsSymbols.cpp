/*
 * Turns declarations, references, spans and tokens into the values the language server protocol
 * sends: outlines, symbol entries, locations and ranges. An outline starts in GetDocumentSymbols,
 * which converts nodes one by one and then nests functions and constants by their ranges. A
 * location joins an address from TryGetUri or a file path with a range, and that range goes
 * through the projection when the document is open and over the unit's own lines when it is not.
 * The functions keep no state between calls; the remaining ones look up the node or token at an
 * offset and match names against a search query.
 */
#include "services/NodeUtils.h"

#include "nodes/BaseAstNode.h"
#include "nodes/ClassConstantNode.h"
#include "nodes/ConstantNode.h"
#include "nodes/FieldNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/MethodNode.h"
#include "nodes/PharNodeSpan.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/TypeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/SourceUnitMapping.h"
#include "nodes/projection/TextMapping.h"
#include "services/PathUtils2.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TokensExtension.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/Lexer.h"
#include "syntax/lexer/TokensBuffer.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/LineBreaks.h"
#include "text/Unicode.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <algorithm>

namespace quorvale::languageserver::utils {

namespace ast = php::syntax::ast;
namespace nodes = php::nodes;
using php::syntax::Span;
using Kind = protocol::NodeKind;

namespace {

// A strict order, by line and then by character: (3, 9) comes before (4, 0), and equal positions
// are not before each other. The sort of functions relies on this, as does the half-open range
// test in AddDocumentSymbol.
bool Before(protocol::Position a, protocol::Position b) noexcept {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

// Null when the node has no root or its source unit is of another kind, so callers have to test
// the result.
const nodes::SemanticSourceUnit* UnitOf(const nodes::BaseAstNode& node) {
    const ast::GlobalCode* root = node.GlobalCode();
    return root ? dynamic_cast<const nodes::SemanticSourceUnit*>(root->SourceUnit()) : nullptr;
}

// The projection interface is what marks the unit of an open document. A null unit counts as not
// open.
bool IsOpenUnit(const php::syntax::SourceUnit* unit) {
    return dynamic_cast<const projection::ITextProjection*>(unit) != nullptr;
}

// A span of the unit's text as a range of the document it shows: through the
// projection of an open document, else over the unit's own lines.
protocol::Range MapSpan(const nodes::SemanticSourceUnit& unit, Span span) {
    // An invalid span becomes the default range, which AddDocumentSymbol recognises through
    // IsDefault and never nests anything into.
    if (!span.IsValid())
        return protocol::Range();
    if (IsOpenUnit(&unit)) {
        text::LineRange range;
        nodes::SourceUnitMapping::TryMapToSource(&unit, span, range);
        return ProtocolSpanUtils::ToProtocol(range);
    }
    return ProtocolSpanUtils::ToRange(span, unit.LineBreaks());
}

std::u16string DocumentSymbolName(const nodes::INode& node) {
    std::u16string name;
    // The qualified name is preferred, so a symbol in a namespace shows its full name; the plain
    // name serves when there is none or it is empty.
    if (const auto* qualified = node.AsNodeWithQualifiedName())
        name = qualified->QualifiedName().ToString();
    if (name.empty())
        name = std::u16string(node.Name().View());
    // The second test keeps the IsTypeMember bit in its mask, so a function outside a type matches
    // and a method does not: function foo shows as `foo()`, method bar as `bar`.
    const Kind kind = node.Kind();
    if ((kind & Kind::TypeMask) == Kind::Variable)
        name.insert(0, u"$");
    else if ((kind & (Kind::TypeMask | Kind::IsTypeMember)) == Kind::Function)
        name += u"()";
    // The protocol does not accept a symbol with an empty name.
    if (name.empty())
        name = u"_";
    return name;
}

std::optional<std::u16string> DocumentSymbolDetails(const nodes::INode& node) {
    // Members are answered with their visibility before the node is looked at as a type.
    if (const auto* member = dynamic_cast<const nodes::tables::ITableTypeMember*>(&node))
        return std::u16string(php::syntax::SyntaxFacts::VisibilityString(member->MemberAttributes()));
    // The first match is the one shown, so a type that reports both abstract and final would read
    // as abstract. A plain class has no detail.
    if (const auto* type = node.AsType()) {
        if (type->IsInterface())
            return u"interface";
        if (type->IsTrait())
            return u"trait";
        if (type->IsEnum())
            return u"enum";
        if (type->IsAbstract())
            return u"abstract";
        if (type->IsFinal())
            return u"final";
    }
    return std::nullopt;
}

// The name of a method, function or type declaration; the whole span of any
// other declaration.
Span HeaderSpan(const nodes::BaseAstNode& node) {
    const ast::LangElement* element = node.Element();
    if (!element)
        return Span::Invalid();
    if (ast::NodeCast<ast::MethodDecl>(element) || ast::NodeCast<ast::FunctionDecl>(element) ||
        ast::NodeCast<ast::NamedTypeDecl>(element))
        return ProtocolSpanUtils::ElementNameSpan(element);
    // An anonymous type has no name to select, so its selection range stays the default one.
    if (ast::NodeCast<ast::AnonymousTypeDecl>(element))
        return Span::Invalid();
    return element->Span();
}

// Declared ahead because the two functions call each other: a type's symbol collects its members
// through AddChildren, which builds each member's symbol here.
protocol::DocumentSymbol ToDocumentSymbol(const nodes::BaseAstNode& node, const nodes::SemanticSourceUnit& unit);

// A template because the lists of methods, fields and constants hold different node types. Members
// without a valid span are left out, as they have no place in the text to show.
template <class List>
void AddChildren(const List& members, const nodes::SemanticSourceUnit& unit,
                 std::vector<protocol::DocumentSymbol>& children) {
    for (const auto& member : members)
        if (member && member->Span().IsValid())
            children.push_back(ToDocumentSymbol(*member, unit));
}

protocol::DocumentSymbol ToDocumentSymbol(const nodes::BaseAstNode& node, const nodes::SemanticSourceUnit& unit) {
    protocol::DocumentSymbol symbol;
    symbol.name = DocumentSymbolName(node);
    symbol.detail = DocumentSymbolDetails(node);
    symbol.kind = NodeUtils::GetSymbolKind(node);
    symbol.selectionRange = MapSpan(unit, HeaderSpan(node));
    // Combined with the selection range because the protocol requires the full range to contain
    // it.
    symbol.range = protocol::Range::Combine(symbol.selectionRange, MapSpan(unit, node.Span()));
    // A type lists what it declares itself: members taken from traits live
    // in other files, and those of doc comments are no declarations.
    if (const auto* type = dynamic_cast<const nodes::TypeNode*>(&node)) {
        // Children appear as methods, then fields, then constants, not in source order. A type
        // gets a list even when it is empty, while other symbols have none until something is
        // nested in them.
        std::vector<protocol::DocumentSymbol> children;
        AddChildren(type->MethodsFromDecls(), unit, children);
        AddChildren(type->FieldsFromDecls(), unit, children);
        AddChildren(type->ClassConstantsFromDecls(), unit, children);
        symbol.children = std::move(children);
    }
    return symbol;
}

// Into the first symbol whose (non-empty) range holds the symbol's start,
// recursively; else appended.
void AddDocumentSymbol(std::vector<protocol::DocumentSymbol>& list, protocol::DocumentSymbol symbol) {
    // target points into the tree at the list being searched. Nothing is inserted into that list
    // before the loop ends, so neither the pointer nor the iterator is invalidated on the way
    // down.
    std::vector<protocol::DocumentSymbol>* target = &list;
    for (;;) {
        // The end of a range is outside it, so a symbol that starts exactly where another ends
        // becomes its sibling. Each pass goes one level deeper, until no symbol in the list holds
        // the start.
        auto holder = std::find_if(target->begin(), target->end(), [&](const protocol::DocumentSymbol& other) {
            return !other.range.IsDefault() && !Before(symbol.range.Start, other.range.Start) &&
                   Before(symbol.range.Start, other.range.End);
        });
        if (holder == target->end())
            break;
        // Functions and constants come without a child list, so the first symbol nested in one
        // creates it.
        if (!holder->children)
            holder->children.emplace();
        target = &*holder->children;
    }
    target->push_back(std::move(symbol));
}

} // namespace

// Types come first, then functions, then constants, because a symbol can be nested only into one
// that is already in the tree. Types are appended at the top level without a search for a holder,
// even when declared inside a function.
std::vector<protocol::DocumentSymbol> NodeUtils::GetDocumentSymbols(const nodes::GlobalCodeNode& file) {
    std::vector<protocol::DocumentSymbol> symbols;
    const auto* unit = dynamic_cast<const nodes::SemanticSourceUnit*>(file.Root().SourceUnit());
    if (!unit)
        return symbols;
    for (const auto& type : file.Types())
        if (type && !type->IsAnonymous() && type->Span().IsValid())
            symbols.push_back(ToDocumentSymbol(*type, *unit));
    std::vector<protocol::DocumentSymbol> functions;
    for (const auto& function : file.Functions())
        if (function && function->Span().IsValid())
            functions.push_back(ToDocumentSymbol(*function, *unit));
    std::stable_sort(functions.begin(), functions.end(),
                     [](const protocol::DocumentSymbol& a, const protocol::DocumentSymbol& b) {
                         return Before(a.range.Start, b.range.Start);
                     });
    for (protocol::DocumentSymbol& function : functions)
        AddDocumentSymbol(symbols, std::move(function));
    // Constants go last, when every type and function that could hold them is in place.
    for (const auto& constant : file.Constants())
        if (constant && constant->Span().IsValid())
            AddDocumentSymbol(symbols, ToDocumentSymbol(*constant, *unit));
    return symbols;
}

// Goes from the general view of a node to the special one: a method is first a function and a
// field first a variable, so the narrower test sits inside the wider.
protocol::SymbolKind NodeUtils::GetSymbolKind(const INode& node) {
    if (const auto* type = node.AsType()) {
        if (type->IsInterface())
            return protocol::SymbolKind::Interface;
        if (type->IsEnum())
            return protocol::SymbolKind::Enum;
        // The protocol has no kind for traits; Struct keeps them apart from classes in the editor.
        if (type->IsTrait())
            return protocol::SymbolKind::Struct;
        return protocol::SymbolKind::Class;
    }
    if (node.AsFunction())
        return node.AsMethod() ? protocol::SymbolKind::Method : protocol::SymbolKind::Function;
    if (node.AsVariable())
        return node.AsField() ? protocol::SymbolKind::Field : protocol::SymbolKind::Variable;
    if (node.AsConstant())
        return protocol::SymbolKind::Constant;
    if (node.AsKeyword())
        return protocol::SymbolKind::Key;
    // All bits of Namespace have to be set; sharing some of them with another kind is not enough.
    return (node.Kind() & Kind::Namespace) == Kind::Namespace ? protocol::SymbolKind::Namespace
                                                              : protocol::SymbolKind::Null;
}

bool NodeUtils::IsQueryMatch(const INode& node, std::u16string_view query) {
    return IsQueryMatch(node.Name().View(), query);
}

// The query's letters must occur in the name in the same order, with gaps allowed. Both `gu` and
// `gU` match `getUser`, but `gU` does not match `gaugur`, which has no capital U. An empty query
// matches every name.
bool NodeUtils::IsQueryMatch(std::u16string_view name, std::u16string_view query) {
    std::size_t at = 0;
    for (char16_t wanted : query) {
        // An upper-case letter asks for itself; anything else for either case.
        const bool exact = text::IsUpper(wanted);
        const char16_t folded = text::ToUpperSimple(wanted);
        // Taking the earliest fitting letter is enough, because it leaves the longest rest of the
        // name for the letters that follow.
        while (at < name.size() && !(exact ? name[at] == wanted : text::ToUpperSimple(name[at]) == folded))
            ++at;
        if (at == name.size())
            return false;
        // Steps past the letter just used, so one letter cannot serve twice: `aa` does not match
        // `na`.
        ++at;
    }
    return true;
}

bool NodeUtils::IsDeprecated(const INode& node, const nodes::environments::IPhpEnvironment& platform,
                             std::u16string& version, std::u16string& message) {
    // Cleared before the first return, so a node without platform data does not leave the caller
    // with strings from an earlier call.
    version.clear();
    message.clear();
    const nodes::INodePlatform* checked = node.AsPlatform();
    if (!checked)
        return false;
    const int32_t result = checked->CheckTargetPlatform(platform, version, message);
    return result == 2 || result == 3 || result == 5;
}

// platform may be null; the entry then carries no deprecation tag, whatever the node declares.
protocol::SymbolInformation NodeUtils::ToSymbolInformation(const INode& node,
                                                           const nodes::environments::IPhpEnvironment* platform) {
    protocol::SymbolInformation symbol;
    std::optional<std::u16string> container;
    if (const auto* member = dynamic_cast<const nodes::tables::ITableTypeMember*>(&node))
        if (const auto* type = member->MemberOf())
            container = type->QualifiedName().ToString();
    std::u16string display(node.Name().View());
    if ((node.Kind() & Kind::Variable) != Kind::Unknown)
        display.insert(0, u"$");
    // Members are shown with their type: method add of `App\Cart` is named `App\Cart::add`, with
    // `App\Cart` as the container. Other nodes keep their short name and have no container.
    symbol.Name = container ? *container + u"::" + display : display;
    symbol.Kind = GetSymbolKind(node);
    symbol.Location = ToLocation(node);
    symbol.ContainerName = container;
    std::u16string version;
    std::u16string message;
    if (platform && IsDeprecated(node, *platform, version, message))
        symbol.Tags = std::vector<protocol::SymbolTag>{protocol::SymbolTag::Deprecated};
    return symbol;
}

// Picks one of four forms of address: the file of a parsed node without a span reference, a manual
// page for a built-in, a phar entry, or an ordinary file. An empty file name or help address gives
// no result, so a returned address has something behind its scheme.
std::optional<std::u16string> NodeUtils::TryGetUri(const INode& node) {
    try {
        const nodes::INodeWithSpan* withSpan = node.AsNodeWithSpan();
        std::shared_ptr<const nodes::INodeSpan> span = withSpan ? withSpan->NodeSpan() : nullptr;
        const auto* source = dynamic_cast<const nodes::BaseAstNode*>(&node);
        if (!span && source) {
            // A parsed declaration without a span reference is still in its file.
            std::u16string file(source->FileName().View());
            if (file.empty())
                return std::nullopt;
            return PathUtils2::ToUri(file);
        }
        if (!span || span->IsPseudoCode()) {
            // A built-in declaration opens its manual page.
            const nodes::INodeWithHelp* help = node.AsNodeWithHelp();
            std::u16string url = help ? std::u16string(help->F1HelpUrl().View()) : std::u16string();
            for (std::u16string_view scheme : {std::u16string_view(u"https://"), std::u16string_view(u"http://")})
                if (url.starts_with(scheme)) {
                    url.erase(0, scheme.size());
                    break;
                }
            if (url.empty())
                return std::nullopt;
            if (!url.ends_with(u".php"))
                url += u".php";
            return u"phpmanual://" + url;
        }
        std::u16string file(span->FileName().View());
        if (file.empty())
            return std::nullopt;
        if (dynamic_cast<const nodes::PharNodeSpan*>(span.get())) {
            std::replace(file.begin(), file.end(), u'\\', u'/');
            return u"phar://" + file;
        }
        return PathUtils2::ToUri(file);
    } catch (const std::exception&) {
        // A malformed path or address: the declaration has no location.
        return std::nullopt;
    }
}

protocol::Location NodeUtils::ToLocation(const INode& node, bool useNameSpan) {
    protocol::Location location;
    std::optional<std::u16string> uri = TryGetUri(node);
    // Without an address the location stays empty, and no range is worked out for it.
    if (!uri || uri->empty())
        return location;
    const auto* source = dynamic_cast<const nodes::BaseAstNode*>(&node);
    const nodes::SemanticSourceUnit* unit = source ? UnitOf(*source) : nullptr;
    if (unit && IsOpenUnit(unit)) {
        // An open entry of an archive comes as "file:///phar:/...".
        constexpr std::u16string_view pharInFile = u"file:///phar:/";
        if (uri->starts_with(pharInFile) && uri->size() > pharInFile.size() && (*uri)[pharInFile.size()] != u'/')
            *uri = u"phar:///" + uri->substr(pharInFile.size());
        // When the name is not wanted or has no valid span, the whole declaration is used instead.
        Span span = useNameSpan ? ProtocolSpanUtils::ElementNameSpan(source->Element()) : Span::Invalid();
        if (!span.IsValid())
            span = source->Span();
        text::LineRange range;
        // In an open document a range that cannot be mapped voids the whole location, so callers
        // do not get an address that points at a wrong place.
        if (!span.IsValid() || !nodes::SourceUnitMapping::TryMapToSource(unit, span, range))
            return protocol::Location();
        location.Uri = std::move(uri);
        location.Range = ProtocolSpanUtils::ToProtocol(range);
        return location;
    }
    // Nodes outside open documents take the range ToRange gives for the node, whatever useNameSpan
    // says.
    location.Uri = std::move(uri);
    location.Range = ProtocolSpanUtils::ToRange(node);
    return location;
}

// Answers for open documents only. location is reset first, so after a false result it is empty
// and not left over from before.
bool NodeUtils::TryGetLocation(const ast::LangElement& element, protocol::Location& location) {
    location = protocol::Location();
    const php::syntax::SourceUnit* unit = element.ContainingSourceUnit();
    const auto* semantic = dynamic_cast<const nodes::SemanticSourceUnit*>(unit);
    if (!semantic || !IsOpenUnit(unit))
        return false;
    location.Uri = PathUtils2::ToUri(semantic->FilePath());
    location.Range = MapSpan(*semantic, element.Span());
    return true;
}

// Throws when the reference has no file or its file has no semantic unit; callers that may hold
// such references must check first.
protocol::Range NodeUtils::GetRange(const NodeReference& reference) {
    const nodes::GlobalCodeNode* file = reference.File().get();
    const auto* unit =
        file ? dynamic_cast<const nodes::SemanticSourceUnit*>(file->Root().ContainingSourceUnit()) : nullptr;
    if (!unit)
        throw ArgumentException("reference", "The reference is not in a parsed file");
    // A closed file's references (a search over the workspace finds them)
    // take the lines of the text the file was parsed from.
    return MapSpan(*unit, reference.Span());
}

std::vector<protocol::Location> NodeUtils::ToLocation(const std::vector<NodeReference>& references) {
    std::vector<protocol::Location> locations;
    locations.reserve(references.size());
    for (const NodeReference& reference : references) {
        protocol::Location location;
        // GetRange has to run before the address is built: it throws for a reference without a
        // file, which the next line would otherwise dereference. One such reference ends the whole
        // conversion.
        location.Range = GetRange(reference);
        location.Uri = PathUtils2::ToUri(reference.File()->Root().ContainingSourceUnit()->FilePath());
        locations.push_back(std::move(location));
    }
    return locations;
}

protocol::Location NodeUtils::ToLocation(const nodes::SemanticSourceUnit& unit, Span span,
                                         const projection::ITextProjection* mapping) {
    protocol::Location location;
    location.Uri = PathUtils2::ToUri(unit.FilePath());
    // Unlike the overload for nodes, an invalid span here still gives an address, with the default
    // range.
    if (!span.IsValid())
        return location;
    // A mapping passed by the caller takes precedence over the unit's own way of finding lines.
    if (mapping)
        location.Range = ProtocolSpanUtils::ToProtocol(projection::TextMapping(*mapping).MapToSourceRange(span, false));
    else
        location.Range = MapSpan(unit, span);
    return location;
}

// Returns the element with the shortest span around the offset, or null when none covers it. A
// negative offset is an error and throws.
ast::LangElement* NodeUtils::GetNodeAtPosition(ast::LangElement& root, int32_t offset) {
    if (offset < 0)
        throw ArgumentOutOfRangeException("start");
    ast::LangElement* innermost = nullptr;
    for (ast::LangElement* element : php::syntax::query::QueryExtensions::ElementsAtPosition(&root, offset)) {
        const Span span = element->Span();
        // The end is exclusive: a span from 10 to 20 covers offset 10 but not 20.
        if (!span.IsValid() || span.Start() > offset || offset >= span.End())
            continue;
        // With `<=`, the later of two elements with equal spans wins: given spans 0 to 50, 10 to
        // 20 and again 10 to 20, the third is returned.
        if (!innermost || span.Length() <= innermost->Span().Length())
            innermost = element;
    }
    return innermost;
}

// Works on bare text without a buffer, so it lexes from the beginning on each call. Eval code has
// no opening tag, hence the lexer starts in scripting state for it and in the initial state
// otherwise.
std::optional<protocol::custom::ResolveTokenResult> NodeUtils::ResolveToken(std::u16string_view source, bool isEval,
                                                                            protocol::Position position) {
    using php::syntax::Tokens;
    const auto lines = php::syntax::LineBreaks::Create(source);
    const int32_t offset = ProtocolSpanUtils::GetPos(position, *lines);
    php::syntax::Lexer lexer(
        source, {}, nullptr,
        php::syntax::LanguageFeatures::PhpLevel85 | php::syntax::LanguageFeatures::AllowShortOpenTag, {}, 0,
        isEval ? php::syntax::LexicalStates::ST_IN_SCRIPTING : php::syntax::LexicalStates::INITIAL);
    for (Tokens token = lexer.GetNextToken(); token != Tokens::END; token = lexer.GetNextToken()) {
        const Span span = lexer.TokenPosition();
        // A token that ends at the offset is accepted, so between two tokens the left one wins:
        // with tokens 0 to 5 and 5 to 6, offset 5 gives the first. The overload on a buffer gives
        // the second.
        if (span.End() < offset)
            continue;
        if (span.Start() > offset)
            return std::nullopt;
        int32_t line = 0;
        lines->TryGetLineAtPosition(span.Start(), line);
        return protocol::custom::ResolveTokenResult(token, php::syntax::TokensExtension::GetTokenCategory(token, lexer),
                                                    protocol::RangeSpan{span.Start(), span.Length()}, line);
    }
    return std::nullopt;
}

std::optional<protocol::custom::ResolveTokenResult>
NodeUtils::ResolveToken(php::codesense::parser::TokensBuffer& tokens, int32_t offset) {
    if (offset < 0)
        return std::nullopt;
    // Lexes as far as the offset, then looks the token up.
    for (int32_t index = tokens.FindTokenIndex(offset);; ++index) {
        const php::codesense::parser::TokenInfo token = tokens[index];
        if (token.Token == php::syntax::Tokens::END || !token.Span.IsValid() || token.Span.Start() > offset)
            return std::nullopt;
        if (offset < token.Span.End())
            return protocol::custom::ResolveTokenResult(
                token.Token, token.Category, protocol::RangeSpan{token.Span.Start(), token.Span.Length()}, token.Line);
    }
}

} // namespace quorvale::languageserver::utils
