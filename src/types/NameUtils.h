// Building, shortening and comparing PHP names against a naming context, and
// a few variable-name idioms.
#pragma once

#include "syntax/AliasTable.h"
#include "syntax/Name.h"
#include "syntax/NamingContext.h"
#include "syntax/QualifiedName.h"
#include "syntax/VariableName.h"
#include "types/QualifiedNameSpec.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {
class Expression;
class ItemUse;
class LangElement;
class NamespaceDecl;
class TypeDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::syntax {
class SourceUnit;
}

namespace quorvale::php::doccomments {
class TypeVarDescTag;
}

namespace quorvale::php::nodes {
class INodeWithQualifiedName;
}

namespace quorvale::php::controlflow {

/// Stateless; every operation is safe on any thread. Naming contexts are only
/// read.
class NameUtils {
public:
    NameUtils() = delete;

    /// The well-known class, function and method names that checks elsewhere
    /// compare against, built once on first use. Simple class and function
    /// names have no parts and are not fully qualified; the namespaced class
    /// names are fully qualified.
    class SpecialNames {
    public:
        SpecialNames() = delete;

        /// The routine that stands for a file's global code, "{main}".
        static const syntax::QualifiedName& MainRoutine();
        static const syntax::QualifiedName& StdClass();
        static const syntax::QualifiedName& Generator();
        static const syntax::QualifiedName& Collection();
        static const syntax::QualifiedName& ArrayAccess();
        static const syntax::QualifiedName& Attribute();
        static const syntax::QualifiedName& SplObjectStorage();
        static const syntax::QualifiedName& Iterator();
        static const syntax::QualifiedName& IteratorAggregate();
        static const syntax::QualifiedName& Traversable();
        static const syntax::QualifiedName& Closure();
        static const syntax::QualifiedName& Exception();
        static const syntax::QualifiedName& Throwable();
        static const syntax::QualifiedName& SimpleXMLElement();
        static const syntax::QualifiedName& ArrayObject();
        static const syntax::QualifiedName& Stringable();
        static const syntax::QualifiedName& WP_Error();

        static const syntax::QualifiedName& ClassAlias();
        static const syntax::QualifiedName& IsA();
        static const syntax::QualifiedName& Extract();
        static const syntax::QualifiedName& Define();
        static const syntax::QualifiedName& Defined();
        static const syntax::QualifiedName& Constant();
        static const syntax::QualifiedName& ArrayMap();
        static const syntax::QualifiedName& Compact();
        static const syntax::QualifiedName& ArrayMultisort();
        static const syntax::QualifiedName& FunctionExists();
        static const syntax::QualifiedName& JsonDecode();
        static const syntax::QualifiedName& JsonValidate();
        static const syntax::QualifiedName& PropertyExists();
        static const syntax::QualifiedName& MethodExists();
        static const syntax::QualifiedName& ClassExists();
        static const syntax::QualifiedName& InterfaceExists();
        static const syntax::QualifiedName& TraitExists();

        /// FFI\CData
        static const syntax::QualifiedName& FfiCData();
        /// Illuminate\Support\Collection
        static const syntax::QualifiedName& IlluminateCollection();
        /// Illuminate\Support\Traits\Macroable
        static const syntax::QualifiedName& IlluminateMacroable();
        /// PHPUnit\Framework\Attributes\DataProvider
        static const syntax::QualifiedName& PhpUnitDataProvider();
        /// Pest\TestSuite
        static const syntax::QualifiedName& PestTestSuite();

        static const syntax::Name& OffsetGet();
        static const syntax::Name& OffsetSet();
        static const syntax::Name& Current();
        static const syntax::Name& GetIterator();
        static const syntax::Name& ToString();
        static const syntax::Name& Bind();
    };

    /// `name` inside the namespace of `ns` (its parts, when it has a name with
    /// at least one part); not fully qualified.
    static syntax::QualifiedName MakeQualifiedName(const syntax::Name& name, const syntax::ast::NamespaceDecl* ns);

    /// The class name of a PHPDoc type text with the text kept as it was written
    /// when it carries generic arguments or a signature ("<" or "("); the
    /// name is resolved through the context's type aliases.
    static nodes::typeref::QualifiedNameSpec MakeQualifiedNameSpec(std::u16string_view text,
                                                                   const syntax::NamingContext* context);

    /// No context, or one with neither a current namespace nor aliases.
    static bool IsEmpty(const syntax::NamingContext* context) noexcept;

    /// `$GLOBALS['name']`: true with the key when it is a string literal.
    static bool TryGetGlobalVarName(const syntax::ast::ItemUse* itemUse, syntax::VariableName& name);
    /// The variable a doc tag names: its own variable, or the key of a
    /// description that begins with `$GLOBALS['key']`.
    static bool TryResolveVarName(const doccomments::TypeVarDescTag* tag, syntax::VariableName& name);
    /// An item of `$GLOBALS` (not of a member access).
    static bool IsGlobalVar(const syntax::ast::ItemUse* itemUse) noexcept;
    /// `$name` itself, not a member access; the name compared exactly.
    static bool IsDirectVarUse(const syntax::ast::Expression* expression, std::u16string_view name) noexcept;

    /// The context in force at `element`: of the nearest namespace declaration
    /// above it, else of its file, else an empty one.
    static const syntax::NamingContext& GetNamingContext(const syntax::ast::LangElement* element);
    static const syntax::NamingContext& GetNamingContext(const syntax::ast::NamespaceDecl* ns,
                                                         const syntax::SourceUnit* sourceUnit);
    /// A missing `type` fails with an argument-null error naming "type".
    static const syntax::NamingContext& GetNamingContext(const syntax::ast::TypeDecl* type);

    /// The context of a declaration node: of its type declaration when it has
    /// one (shared with the tree, valid while the node's tree lives), else a
    /// new context of its name's namespace without aliases; null for a node
    /// without either.
    static std::shared_ptr<const syntax::NamingContext> CreateNamingContext(const nodes::INodeWithQualifiedName* node);

    /// `name` as written at a place with `context`: as short as the aliases
    /// and the current namespace allow, else fully qualified with a leading
    /// "\"; in an empty context the name's own text.
    static std::u16string ToShortString(const syntax::QualifiedName& name, syntax::AliasKind kind,
                                        const syntax::NamingContext* context);
    /// The short form of `name` under `context`. True with `mustQualify` set
    /// when the name is unchanged because an alias would capture its short
    /// form; false when only the fully qualified form names it. Functions and
    /// constants follow their own rules (`TryGetShortFunctionOrConstantName`).
    static bool TryGetShortName(const syntax::QualifiedName& name, const syntax::NamingContext* context,
                                syntax::AliasKind kind, syntax::QualifiedName& shortName, bool& mustQualify);
    /// The short form of a function or constant name (`kind` Function or
    /// Constant) as PHP resolves it: an alias of the kind for exactly the name
    /// first, then a namespace alias for a name inside it, then the current
    /// namespace, where an unqualified global name is found by PHP's fallback.
    static bool TryGetShortFunctionOrConstantName(const syntax::QualifiedName& name,
                                                  const syntax::NamingContext& context, syntax::AliasKind kind,
                                                  syntax::QualifiedName& shortName, bool& mustQualify);
    /// The short form of `name` through one alias: the alias itself for its
    /// target, the alias and the rest for a name inside the target.
    static bool TryGetShortName(const syntax::QualifiedName& name, const syntax::AliasTable::Entry& alias,
                                syntax::QualifiedName& shortName);

    /// The first segment (first part, else the simple name) equals `first`
    /// ignoring case.
    static bool StartsWith(const syntax::QualifiedName& name, const syntax::Name& first) noexcept;
    /// The name's segments begin with the prefix's; an empty simple name of
    /// the prefix (a namespace) matches on its parts alone.
    static bool StartsWith(const syntax::QualifiedName& name, const syntax::QualifiedName& prefix) noexcept;
    /// Texts equal ignoring case; an empty name equals only an empty text.
    static bool Equals(const syntax::Name& name, std::u16string_view text) noexcept;
    /// Each part followed by "\", then the simple name; never a leading "\".
    static std::u16string& AppendQualifiedName(std::u16string& builder, const syntax::QualifiedName& name);
};

} // namespace quorvale::php::controlflow
