/*
 * Turns static tables of superglobals, magic methods and keywords into nodes. Builtins creates the
 * variables and magic methods once, on first request, inside one private LibraryNode, and the
 * accessors hand out references to its lists. Keywords need no library: EnumerateLanguageKeywords
 * makes a new list on each call, and GlobalKeywords keeps one for sharing. GetFunctions differs in
 * that it creates its nodes in the library the caller passes, so that library must outlive the raw
 * pointers it returns.
 */
#include "library/nodes/ManualNodes.h"

#include "library/nodes/LibraryFunctionNode.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/PhpManualDocRefProvider.h"
#include "library/resources/PhpManual.h"

#include <mutex>
#include <optional>

namespace quorvale::php::library {

using nodes::IKeywordContext;
using nodes::KeywordScopeKind;
using resources::PhpManual;
using text::SharedString;

namespace {

constexpr std::u16string_view Books[] = {
    u"default", u"bc",        u"ctype",     u"mail",      u"fpm",      u"apache",     u"dba",       u"calendar",
    u"curl",    u"dom",       u"exif",      u"ffi",       u"fileinfo", u"filesystem", u"filter",    u"ftp",
    u"gettext", u"hash",      u"hrtime",    u"iconv",     u"image",    u"imap",       u"info",      u"intl",
    u"json",    u"ldap",      u"libxml",    u"mbstring",  u"mcrypt",   u"mysql",      u"mysqli",    u"network",
    u"openssl", u"password",  u"pcre",      u"pdo",       u"phar",     u"random",     u"readline",  u"reflection",
    u"spl",     u"session",   u"simplexml", u"soap",      u"sockets",  u"sodium",     u"sqlite3",   u"sqlsrv",
    u"stream",  u"tokenizer", u"url",       u"xlswriter", u"xml",      u"xmlreader",  u"xmlwriter", u"xsl",
    u"zip",     u"zlib",
};

// One superglobal. Name has no dollar sign and must equal the node's name exactly, because
// BuiltinNodesLocation finds the row again by comparing the two. Summary is a function rather than
// a text, so filling the table reads no manual text.
struct SuperglobalRow {
    std::u16string_view Name;
    std::optional<std::u16string_view> Available;
    std::optional<std::u16string_view> DeprecatedFrom;
    SharedString (*Summary)();
};

// The version columns are independent: HTTP_RAW_POST_DATA passes "4-5" as its available range and
// "5.6" as its deprecation start, while _POST passes "4.1-*" and no deprecation.
constexpr SuperglobalRow SuperglobalRows[] = {
    {u"_COOKIE", std::nullopt, std::nullopt, &PhpManual::reserved_variables_cookie},
    {u"_ENV", std::nullopt, std::nullopt, &PhpManual::reserved_variables_env},
    {u"_FILES", std::nullopt, std::nullopt, &PhpManual::reserved_variables_files},
    {u"_GET", std::nullopt, std::nullopt, &PhpManual::reserved_variables_get},
    {u"GLOBALS", std::nullopt, std::nullopt, &PhpManual::reserved_variables_globals},
    {u"HTTP_RAW_POST_DATA", u"4-5", u"5.6", &PhpManual::reserved_variables_httprawpostdata},
    {u"_POST", u"4.1-*", std::nullopt, &PhpManual::reserved_variables_post},
    {u"_REQUEST", std::nullopt, std::nullopt, &PhpManual::reserved_variables_request},
    {u"_SERVER", u"4.1-*", std::nullopt, &PhpManual::reserved_variables_server},
    {u"_SESSION", u"4.1-*", std::nullopt, &PhpManual::reserved_variables_session},
};

// A missing Type means the parameter is untyped, as with "args" of __call.
struct ParamRow {
    std::u16string_view Name;
    std::optional<std::u16string_view> Type;
};

// Params does not own its elements. The lists in MagicMethodRows refer to arrays that live as long
// as that namespace-scope table; a row filled from a shorter-lived list would be left dangling.
struct MagicMethodRow {
    std::u16string_view Name;
    std::initializer_list<ParamRow> Params;
    std::optional<std::u16string_view> ReturnType;
    std::optional<std::u16string_view> Available;
    // Null when the method has no summary; SummaryOf turns that into an empty callback.
    SharedString (*Summary)();
};

const MagicMethodRow MagicMethodRows[] = {
    {u"__construct", {}, std::nullopt, std::nullopt, nullptr},
    {u"__destruct", {}, std::nullopt, std::nullopt, &PhpManual::method_destruct},
    {u"__sleep", {}, std::nullopt, std::nullopt, nullptr},
    {u"__wakeup", {}, std::nullopt, std::nullopt, nullptr},
    {u"__toString", {}, std::nullopt, std::nullopt, &PhpManual::magic_method_tostring},
    {u"__invoke", {}, std::nullopt, std::nullopt, &PhpManual::magic_method_invoke},
    {u"__call",
     {{u"method", u"string"}, {u"args", std::nullopt}},
     std::nullopt,
     std::nullopt,
     &PhpManual::magic_method_call},
    {u"__callStatic", {{u"method", u"string"}, {u"args", std::nullopt}}, std::nullopt, std::nullopt, nullptr},
    {u"__set",
     {{u"name", u"string"}, {u"value", std::nullopt}},
     std::nullopt,
     std::nullopt,
     &PhpManual::magic_method_set},
    {u"__get", {{u"name", u"string"}}, std::nullopt, std::nullopt, &PhpManual::magic_method_get},
    {u"__isset", {{u"name", u"string"}}, std::nullopt, std::nullopt, &PhpManual::magic_method_isset},
    {u"__unset", {{u"name", u"string"}}, std::nullopt, std::nullopt, &PhpManual::magic_method_unset},
    {u"__clone", {}, std::nullopt, std::nullopt, &PhpManual::magic_method_clone},
    {u"__serialize", {}, u"array", u"7.4-*", nullptr},
    {u"__unserialize", {{u"data", u"array"}}, std::nullopt, u"7.4-*", nullptr},
};

// Copies the view into an owned string, as the node constructors expect. A missing value stays
// missing and does not become an empty text.
std::optional<std::u16string> Optional(std::optional<std::u16string_view> text) {
    return text ? std::optional<std::u16string>(std::u16string(*text)) : std::nullopt;
}

std::function<SharedString()> SummaryOf(SharedString (*summary)()) {
    return summary ? std::function<SharedString()>(summary) : std::function<SharedString()>();
}

// Builds the parameters in a local vector, then places them in the library's arena, since the
// returned span must outlive this call. Names and types go through the library's GetOrAdd, so this
// has to run before the string table is freed.
std::span<const ParameterNode> MakeParameters(LibraryNode& library, std::initializer_list<ParamRow> rows) {
    std::vector<ParameterNode> parameters;
    for (const ParamRow& row : rows) {
        ParameterNode parameter;
        parameter.Name = library.GetOrAdd(row.Name);
        if (row.Type)
            parameter.Type = library.GetOrAdd(*row.Type);
        parameters.push_back(std::move(parameter));
    }
    return library.Arena().NewArray(parameters);
}

// Superglobals link to their page of the reserved variables; the other
// built-in nodes have no page.
class BuiltinNodesLocation final : public DefaultLibraryNodeLocation {
public:
    // Clears uri first, so a caller that ignores the result sees no stale link. The scan is
    // case-sensitive: "_GET" finds its row and returns true, whereas "argv" is a variable without
    // a row and ends in false.
    bool TryGetHelpUri(const nodes::INode& node, SharedString& uri) const override {
        uri = {};
        if (node.AsVariable())
            for (const SuperglobalRow& row : SuperglobalRows)
                if (node.Name().View() == row.Name) {
                    uri = SharedString::Make(PhpManualDocRefProvider::GetAutoGlobalVarHelpUrl(row.Name));
                    return true;
                }
        return false;
    }
};

// The built-in variables and magic methods belong to no book; this node
// owns their storage and answers their help links.
struct BuiltinNodes {
    std::shared_ptr<LibraryNode> Holder;
    nodes::NodeList<nodes::IVariableNode> Console;
    nodes::NodeList<nodes::IVariableNode> Superglobals;
    nodes::NodeList<nodes::IFunctionNode> MagicMethods;
};

// Safe to call from several threads: the first caller builds the lists while others wait in
// call_once, and later calls only read. The lists are not changed after that, so references to
// them stay usable for the life of the program.
const BuiltinNodes& Builtins() {
    static std::once_flag once;
    static BuiltinNodes built;
    std::call_once(once, [] {
        // The holder comes first because each node below takes it as parent and is allocated
        // through it.
        built.Holder = std::make_shared<LibraryNode>(u"builtin", u"en", std::make_shared<BuiltinNodesLocation>());
        LibraryNode& holder = *built.Holder;
        built.Console.push_back(holder.Share<nodes::IVariableNode>(
            holder.New<BuiltinVariableNode>(u"argv", u"string[]", SummaryOf(&PhpManual::reserved_variables_argv),
                                            &holder, std::nullopt, std::nullopt)));
        built.Console.push_back(holder.Share<nodes::IVariableNode>(holder.New<BuiltinVariableNode>(
            u"argc", u"int", SummaryOf(&PhpManual::reserved_variables_argc), &holder, std::nullopt, std::nullopt)));
        for (const SuperglobalRow& row : SuperglobalRows)
            built.Superglobals.push_back(holder.Share<nodes::IVariableNode>(
                holder.New<BuiltinVariableNode>(row.Name, u"array", SummaryOf(row.Summary), &holder,
                                                Optional(row.Available), Optional(row.DeprecatedFrom))));
        for (const MagicMethodRow& row : MagicMethodRows)
            built.MagicMethods.push_back(holder.Share<nodes::IFunctionNode>(holder.New<LibraryFunctionNode>(
                row.Name, SummaryOf(row.Summary), Optional(row.ReturnType), nullptr, Optional(row.Available),
                std::nullopt, &holder, MakeParameters(holder, row.Params))));
        // Must stay after the loops: MakeParameters still adds names and types through the holder
        // while the magic methods are built.
        holder.FreeStringTable();
    });
    return built;
}

// Tells whether the scope is the body of something callable. A scope kind not listed here counts
// as no routine, so a new callable kind has to be added or the statement keywords vanish inside it
// when it sits in a type.
bool IsRoutine(KeywordScopeKind scope) {
    switch (scope) {
    case KeywordScopeKind::Function:
    case KeywordScopeKind::Method:
    case KeywordScopeKind::PropertyHook:
    case KeywordScopeKind::Closure:
    case KeywordScopeKind::ArrowFunction:
        return true;
    default:
        return false;
    }
}

// For keywords that stay in the list but apply nowhere, such as "void". This is the opposite of a
// null rule.
bool Never(const IKeywordContext&) {
    return false;
}
// Between the members of a type, the scope kind is still GlobalCode; inside a method it is Method,
// and the rule fails.
bool MemberLevel(const IKeywordContext& c) {
    return c.HasEnclosingType() && c.ScopeKind() == KeywordScopeKind::GlobalCode;
}
// Outside a type this accepts every scope, even None. Inside one it needs a routine: "return" is
// refused between members (GlobalCode) but accepted in a method.
bool StatementLevel(const IKeywordContext& c) {
    return !c.HasEnclosingType() || IsRoutine(c.ScopeKind());
}
// Stricter than StatementLevel: a function body outside any type fails here, because its scope is
// Function.
bool TopLevel(const IKeywordContext& c) {
    return !c.HasEnclosingType() && c.ScopeKind() == KeywordScopeKind::GlobalCode;
}
// Covers both static members and static variables in a routine; only code outside types and
// routines is refused.
bool StaticRule(const IKeywordContext& c) {
    return c.HasEnclosingType() || IsRoutine(c.ScopeKind());
}
// Ignores the enclosing type on purpose of the two keywords using it: "const" and "use" pass at
// the top level and also directly in a type body.
bool GlobalScope(const IKeywordContext& c) {
    return c.ScopeKind() == KeywordScopeKind::GlobalCode;
}
// Refuses only a context with neither a scope nor an enclosing type.
bool AnyContext(const IKeywordContext& c) {
    return c.ScopeKind() != KeywordScopeKind::None || c.HasEnclosingType();
}
// Like MemberLevel, but also accepts the scope None within a type.
bool TraitAdaptation(const IKeywordContext& c) {
    return c.HasEnclosingType() &&
           (c.ScopeKind() == KeywordScopeKind::None || c.ScopeKind() == KeywordScopeKind::GlobalCode);
}

using Rule = bool (*)(const IKeywordContext&);

struct KeywordRow {
    std::u16string_view Name;
    Rule Applicable; // null: always
};

// The order here is the order of the keyword list. Each rule sees only the enclosing type and the
// scope kind, so it narrows the choice without checking the surrounding syntax.
constexpr KeywordRow KeywordRows[] = {
    {u"public", nullptr},
    {u"private", nullptr},
    {u"protected", nullptr},
    {u"abstract", nullptr},
    {u"final", nullptr},
    {u"static", &StaticRule},
    {u"readonly", &MemberLevel},
    {u"const", &GlobalScope},
    {u"var", &MemberLevel},
    {u"global", &StatementLevel},
    {u"callable", nullptr},
    {u"iterable", nullptr},
    {u"yield", &StatementLevel},
    {u"from", &StatementLevel},
    {u"new", &StatementLevel},
    {u"implements", nullptr},
    {u"extends", nullptr},
    {u"break", &StatementLevel},
    {u"continue", &StatementLevel},
    {u"default", &StatementLevel},
    {u"case", nullptr},
    {u"goto", &StatementLevel},
    {u"namespace", nullptr},
    {u"use", &GlobalScope},
    {u"as", &AnyContext},
    {u"and", &StatementLevel},
    {u"or", &StatementLevel},
    {u"xor", &StatementLevel},
    {u"for", &StatementLevel},
    {u"endfor", &StatementLevel},
    {u"if", &StatementLevel},
    {u"else", &StatementLevel},
    {u"elseif", &StatementLevel},
    {u"endif", &StatementLevel},
    {u"foreach", &StatementLevel},
    {u"endforeach", &StatementLevel},
    {u"switch", &StatementLevel},
    {u"match", &StatementLevel},
    {u"endswitch", &StatementLevel},
    {u"while", &StatementLevel},
    {u"endwhile", &StatementLevel},
    {u"do", &StatementLevel},
    {u"return", &StatementLevel},
    {u"instanceof", &StatementLevel},
    {u"insteadof", &TraitAdaptation},
    {u"clone", &StatementLevel},
    {u"int", nullptr},
    {u"bool", nullptr},
    {u"float", nullptr},
    {u"string", nullptr},
    {u"object", nullptr},
    {u"mixed", nullptr},
    {u"void", &Never},
    {u"array", &Never},
    {u"resource", &Never},
    {u"false", &Never},
    {u"function", nullptr},
    {u"fn", &StatementLevel},
    {u"class", &TopLevel},
    {u"interface", &TopLevel},
    {u"trait", &TopLevel},
    {u"enum", &TopLevel},
    {u"try", &StatementLevel},
    {u"catch", &StatementLevel},
    {u"throw", &StatementLevel},
    {u"finally", &StatementLevel},
};

// A snippet with two stops: the parameters first, then the body, prefilled with "null". The
// selected text, if any, is inserted before the semicolon.
constexpr std::u16string_view FnSnippet = u"fn($1) => ${2:null}$TM_SELECTED_TEXT;";

} // namespace

const nodes::NodeList<nodes::IVariableNode>& ManualNodes::ConsoleAppGlobalVariables() {
    return Builtins().Console;
}

const nodes::NodeList<nodes::IVariableNode>& ManualNodes::Superglobals() {
    return Builtins().Superglobals;
}

const nodes::NodeList<nodes::IFunctionNode>& ManualNodes::MagicMethods() {
    return Builtins().MagicMethods;
}

// Returns new nodes on each call; use GlobalKeywords for the shared list. A null rule becomes an
// empty predicate, and "fn" alone gets a snippet.
nodes::NodeList<nodes::IKeywordNode> ManualNodes::EnumerateLanguageKeywords() {
    nodes::NodeList<nodes::IKeywordNode> keywords;
    keywords.reserve(std::size(KeywordRows));
    for (const KeywordRow& row : KeywordRows)
        keywords.push_back(std::make_shared<const CommonKeywordNode>(
            SharedString::MakeImmortal(row.Name),
            row.Applicable ? CommonKeywordNode::Predicate(row.Applicable) : CommonKeywordNode::Predicate(),
            row.Name == u"fn" ? SharedString::MakeImmortal(FnSnippet) : SharedString()));
    return keywords;
}

// Filled once under call_once, so the reference can be kept and read from any thread.
const nodes::NodeList<nodes::IKeywordNode>& ManualNodes::GlobalKeywords() {
    static std::once_flag once;
    static nodes::NodeList<nodes::IKeywordNode> keywords;
    std::call_once(once, [] { keywords = EnumerateLanguageKeywords(); });
    return keywords;
}

// Returns the include family and then "clone". Nothing is cached: a second call with the same
// library creates a second set of nodes in it.
std::vector<const nodes::IFunctionNode*> ManualNodes::GetFunctions(LibraryNode& library) {
    struct Row {
        std::u16string_view Name;
        SharedString (*Summary)();
    };
    static constexpr Row Rows[] = {
        {u"include", &PhpManual::function_include},
        {u"include_once", &PhpManual::function_include_once},
        {u"require", &PhpManual::function_require},
        {u"require_once", &PhpManual::function_require_once},
    };
    std::vector<const nodes::IFunctionNode*> functions;
    for (const Row& row : Rows)
        functions.push_back(library.New<LibraryFunctionNode>(row.Name, SummaryOf(row.Summary), std::nullopt, nullptr,
                                                             std::nullopt, std::nullopt, &library,
                                                             MakeParameters(library, {{u"path", u"string"}})));
    // Built apart from the rows above because it takes two parameters and one has a default, which
    // ParamRow cannot express.
    std::vector<ParameterNode> cloneParameters(2);
    cloneParameters[0].Name = library.GetOrAdd(u"object");
    cloneParameters[0].Type = library.GetOrAdd(u"object");
    cloneParameters[1].Name = library.GetOrAdd(u"withProperties");
    cloneParameters[1].Type = library.GetOrAdd(u"array");
    // A default that the manual does not spell out.
    cloneParameters[1].InitialValue = SharedString::Make(u"");
    functions.push_back(library.New<LibraryFunctionNode>(u"clone", SummaryOf(&PhpManual::function_clone), std::nullopt,
                                                         nullptr, std::nullopt, std::nullopt, &library,
                                                         library.Arena().NewArray(cloneParameters)));
    return functions;
}

// The span covers a static table, so it never expires, and keeps the table's order with "default"
// first.
std::span<const std::u16string_view> ManualNodes::DefaultBooks() {
    return Books;
}

} // namespace quorvale::php::library
