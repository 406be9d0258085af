// Setting up and finishing a parsed unit, reading its records back, and
// questions about syntax elements: define calls, zero values, constant-like
// expression types, parameter tags and polyfill guards.
#pragma once

#include "nodes/CodeComments.h"
#include "nodes/ConstantDeclarationInfo.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/ITextProjection.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/QualifiedName.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "types/TypeRefMask.h"
#include "types/nodes/ConstantValue.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {
class PHPDocBlock;
}
namespace quorvale::php::doccomments {
class ParamTag;
class TypeAliasTag;
} // namespace quorvale::php::doccomments
namespace quorvale::php::ast::docblock {
class IDocBlock;
}
namespace quorvale::php::controlflow::analysis::errors {
class ErrorSink;
}
namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}
namespace quorvale::php::nodes::typeref {
class ITypeContext;
}

namespace quorvale::php::controlflow::analysis {
class RoutineBase;
}

namespace quorvale::php::nodes {

class GlobalCodeNode;

class AstSourceUnit;
class PhpNodesFactory;

class AstHelpers {
public:
    AstHelpers() = delete;

    /// Language features of a unit made without a project: every level bit
    /// from PHP 5.4 to PHP 8.4.
    static constexpr syntax::LanguageFeatures DefaultFeatures = syntax::LanguageFeatures::PhpLevel84;

    /// A unit over the text and its factory with every option flag set.
    static void CreateUnit(std::u16string text, std::u16string path, controlflow::analysis::errors::ErrorSink* errors,
                           std::unique_ptr<AstSourceUnit>& unit, std::unique_ptr<PhpNodesFactory>& factory,
                           syntax::LanguageFeatures features = DefaultFeatures);
    /// Moves the factory's records (each list cut to its size) and the node
    /// span factory into the unit.
    static void FinalizeSourceUnitProperties(SemanticSourceUnit& unit, std::shared_ptr<const project::IProject> project,
                                             PhpNodesFactory* factory);
    /// The type-alias entries of the file's global doc blocks (the blocks
    /// are read as PHPDoc, in the naming context of their place, and kept
    /// by the unit).
    static std::vector<const doccomments::TypeAliasTag*>
    CollectGlobalTypeAliases(SemanticSourceUnit& unit, std::span<syntax::PHPDocBlock* const> docBlocks);

    /// PHP code (one expression followed by ";") at a file position, parsed
    /// into `arena`; null when it is not a single expression. Doc blocks use
    /// it for the expressions of their trace tags.
    static syntax::ast::Expression* ParseExpression(syntax::ast::NodeArena& arena, std::u16string_view code,
                                                    int32_t position);

    /// The unit's project; null without one and for a null unit. The unit
    /// does not own it: it stays valid while the project's owner holds it.
    static const project::IProject* GetProject(const syntax::SourceUnit* unit);
    /// The file path of the unit that holds the element.
    static bool TryResolveFilePath(const syntax::ast::LangElement* element, std::u16string_view& path);
    /// The unit's node span factory, once the unit is finished; null before and for a null unit.
    static const INodeSpanFactory* TryGetNodeSpanFactory(const syntax::SourceUnit* unit);
    /// The artifacts that map a unit projected from another document (a
    /// Blade template) back to it; null for a unit of a plain PHP text.
    static std::shared_ptr<const quorvale::languageserver::projection::ProjectionMappingList>
    TryGetProjectionMapping(const syntax::SourceUnit* unit);

    static bool HasStrictTypes(const syntax::SourceUnit* unit);
    static const std::shared_ptr<const CodeComments>& GetCodeComments(const syntax::SourceUnit* unit);
    static const std::vector<syntax::ast::TypeDecl*>& GetDeclaredTypes(const syntax::ast::GlobalCode* root);
    static const std::vector<syntax::ast::FunctionDecl*>& GetDeclaredFunctions(const syntax::ast::GlobalCode* root);
    static const std::vector<ConstantDeclarationInfo>& GetDeclaredConstants(const syntax::ast::GlobalCode* root);
    static const std::vector<syntax::ast::LambdaFunctionExpr*>&
    GetLambdaExpressions(const syntax::ast::GlobalCode* root);

    /// The first method of that name (ignoring case); null when none.
    static syntax::ast::MethodDecl* LookupMethod(const syntax::ast::TypeDecl* type, std::u16string_view name);
    static syntax::ast::MethodDecl* LookupConstructMethod(const syntax::ast::TypeDecl* type) {
        return LookupMethod(type, u"__construct");
    }
    /// The first property of that name (compared as variable names are, by
    /// ordinal), declared in a property list or with hooks: a `FieldDecl` or a
    /// `PropertyDecl`; null when none.
    static const syntax::ast::LangElement* LookupField(const syntax::ast::TypeDecl* type, std::u16string_view name);
    /// The root declaration node of the routine's file; null when the routine
    /// stands in no parsed file.
    static const GlobalCodeNode* GetFileInfo(const controlflow::analysis::RoutineBase& routine);
    /// The type text of the block's "var" tag; none without a block or such a tag.
    static std::optional<std::u16string_view> GetTypeFromVarTag(const php::ast::docblock::IDocBlock* block);

    /// A `define` call with a constant name (no "::", a valid name) and its value.
    static bool IsDefineCall(const syntax::ast::Expression* expression, syntax::QualifiedName& name,
                             syntax::Span& nameSpan, syntax::ast::Expression*& value);
    /// A call of "func_num_args", "func_get_args" or "func_get_arg" (ignoring
    /// case) without a namespace, or with a global fallback without one.
    static bool IsFuncArgsCall(const syntax::TranslatedQualifiedName& name);
    /// 0, 0.0, "", "0", false and null.
    static bool IsZeroNumber(const syntax::ast::Expression* expression);
    static bool IsNullable(const syntax::ast::TypeRef* type);

    /// The PHP type name of a constant-like expression, or none.
    static std::optional<std::u16string_view> GetExpressionTypeName(const syntax::ast::Expression* expression);
    /// The mask of a constant-like expression in the table; none for others.
    /// A `new` expression resolves its class in the type context; a class it
    /// cannot name is an object with its subclasses.
    static std::optional<typeref::TypeRefMask> GetExpressionType(const syntax::ast::Expression* expression,
                                                                 controlflow::typeref::TypeRefContext& context,
                                                                 const typeref::ITypeContext* typeContext = nullptr);

    /// The PHP text of a constant value: NULL, TRUE, FALSE, the decimal digits
    /// of an integer, the shortest round-trip form of a double, a string as
    /// a double-quoted literal.
    static std::u16string ValueToString(const tables::ConstantValue& value);
    /// The quote of a string literal: its wrapper's opening quote, else the
    /// first character of its source text; none otherwise.
    static std::optional<char16_t> StringQuoteCharacter(const syntax::ast::Expression* literal);

    /// The condition of the `if` branch that holds the element.
    static bool TryResolveDeclarationCondition(const syntax::ast::LangElement* element,
                                               syntax::ast::Expression*& condition);
    static bool IsFunctionPolyfillCondition(const syntax::ast::Expression* condition,
                                            const syntax::QualifiedName& function);
    static bool IsClassPolyfillCondition(const syntax::ast::Expression* condition,
                                         const syntax::QualifiedName& className);

    /// The parameter tag of the name, else the single tag without a name.
    static const doccomments::ParamTag* GetParamTag(const php::ast::docblock::IDocBlock* block,
                                                    std::u16string_view parameterName);
    /// The tag of the parameter at the index: a tool-specific spelling first,
    /// then "param", then a tag without a name at the same position.
    static const doccomments::ParamTag* GetParamTag(const php::ast::docblock::IDocBlock* block,
                                                    syntax::ast::NodeArray<syntax::ast::FormalParam> parameters,
                                                    int32_t index);
};

/// Marks a node whose `class` keyword or magic constant was written in
/// another letter case.
class InvalidLetterCasingFlag {
public:
    InvalidLetterCasingFlag() = delete;
    static void SetInvalidLetterCasingFlag(syntax::ast::LangElement* node);
    static bool HasInvalidLetterCasingFlag(const syntax::ast::LangElement* node);
};

} // namespace quorvale::php::nodes
