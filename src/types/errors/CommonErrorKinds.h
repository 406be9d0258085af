// The diagnostics that keep data beside their message, for the quick fixes
// of the editor services and refactoring. Each fixes its definition and
// builds its own arguments; the data travels with every copy of the error and
// is read back with `CommonError::DataAs<Kind>()`.
#pragma once

#include "syntax/QualifiedName.h"
#include "text/Span.h"
#include "types/errors/CommonError.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class Expression;
class LangElement;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {
class INode;
} // namespace quorvale::php::nodes

namespace quorvale::php::nodes::tables {
class ITableFunction;
class ITableType;
} // namespace quorvale::php::nodes::tables

namespace quorvale::php::controlflow::analysis::errors {

/// A class name nothing declares. The type reference is a node of the
/// reporting unit's tree, valid while that unit is held.
class UnknownTypeError : public CommonError {
public:
    struct Data : ErrorData {
        const syntax::ast::TypeRef* TypeRef = nullptr;
    };
    /// `name` is the qualified name as written ("\" between parts).
    UnknownTypeError(syntax::Span span, const syntax::ast::TypeRef* typeRef, std::u16string name);
};

/// A property no candidate type of the receiver declares.
class UnknownPropertyError : public CommonError {
public:
    struct Data : ErrorData {
        std::vector<std::u16string> CandidateTypes;
        std::u16string PropertyName;
    };
    UnknownPropertyError(syntax::Span span, std::vector<std::u16string> candidateTypes, std::u16string propertyName);
};

/// A property reached through a magic method; marks the property name.
class MagicMethodPropertyError : public CommonError {
public:
    struct Data : ErrorData {
        const syntax::ast::Expression* Receiver = nullptr;
        std::vector<std::u16string> CandidateTypes;
        std::u16string PropertyName;
        syntax::Span PropertyNameSpan;
        std::u16string ClassName;
        std::u16string MethodName;
        std::u16string TypeText;
    };
    MagicMethodPropertyError(const syntax::ast::Expression* receiver, std::vector<std::u16string> candidateTypes,
                             std::u16string propertyName, syntax::Span propertyNameSpan, std::u16string className,
                             std::u16string methodName, std::u16string typeText);
};

/// A class that leaves abstract methods unimplemented.
class UnimplementedAbstractMethodsError : public CommonError {
public:
    struct Data : ErrorData {
        std::shared_ptr<const nodes::tables::ITableType> Class;
        std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> Methods;
    };
    /// `methodTexts` are the texts of `methods`, one per method, in order.
    UnimplementedAbstractMethodsError(syntax::Span span, std::shared_ptr<const nodes::tables::ITableType> type,
                                      std::u16string className,
                                      std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> methods,
                                      const std::vector<std::u16string>& methodTexts);
};

/// A regular expression the pattern parser refused.
class PCREPatternError : public CommonError {
public:
    struct Data : ErrorData {
        std::u16string Message;
        std::optional<int32_t> Offset;
    };
    /// A missing message fails with an argument-null error naming "message".
    PCREPatternError(syntax::Span span, std::optional<std::u16string> message,
                     std::optional<int32_t> offset = std::nullopt);
};

/// A class whose name or file breaks the autoload mapping.
class PsrClassNameMissmatchError : public CommonError {
public:
    struct Data : ErrorData {
        syntax::QualifiedName DeclaredName;
        syntax::QualifiedName ExpectedName;
        std::u16string ExpectedPath;
    };
    PsrClassNameMissmatchError(syntax::Span span, syntax::QualifiedName declaredName,
                               syntax::QualifiedName expectedName, std::u16string expectedPath);
};

/// A use of a deprecated declaration.
class DeprecatedConstructError : public CommonError {
public:
    struct Data : ErrorData {
        std::shared_ptr<const nodes::INode> Declaration;
        /// The use that names it (a node of the reporting unit's tree, valid
        /// while that unit is held); none when not known.
        const syntax::ast::LangElement* Construct = nullptr;
    };
    DeprecatedConstructError(syntax::Span span, std::u16string kind, std::u16string name, std::u16string version,
                             std::shared_ptr<const nodes::INode> declaration,
                             const syntax::ast::LangElement* construct = nullptr);

    /// A routine as its deprecation shows it: "name($a,&$b,...$rest)" for a
    /// routine with a signature, its name alone for anything else.
    static std::u16string FunctionShortHeader(const nodes::INode& routine);
};

/// A call with more arguments than the callee accepts.
class TooManyArgsError : public CommonError {
public:
    struct Data : ErrorData {
        /// The surplus arguments; the error's own span when none was valid.
        syntax::Span SurplusSpan;
    };
    TooManyArgsError(syntax::Span span, std::u16string calleeName, int32_t given, int32_t accepted,
                     syntax::Span surplusSpan);
};

/// A parameter made nullable by its null default; marks the type hint.
class ImplicitlyNullableParameterError : public CommonError {
public:
    struct Data : ErrorData {
        syntax::Span DefaultValueSpan;
    };
    ImplicitlyNullableParameterError(syntax::Span typeHintSpan, std::u16string parameterName,
                                     syntax::Span defaultValueSpan);
};

/// One parenthesis of a pair that can go; both of a pair share the span of
/// the whole parenthesised expression, which the fix removing them needs.
class UnnecessaryParenthesesError : public CommonError {
public:
    struct Data : ErrorData {
        syntax::Span ExpressionSpan;
    };
    /// What both diagnostics of the pair around `expressionSpan` keep.
    static std::shared_ptr<const Data> Pair(syntax::Span expressionSpan);
    UnnecessaryParenthesesError(std::shared_ptr<const ErrorInfo> info, syntax::Span span,
                                std::shared_ptr<const Data> pair);
};

/// Kinds whose reporters choose the definition and arguments; the type alone
/// tells the quick fixes what they may offer.
#define QV_TAGGED_ERROR(Kind)                                                                                          \
    class Kind : public CommonError {                                                                                  \
    public:                                                                                                            \
        struct Data : ErrorData {};                                                                                    \
        Kind(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::vector<std::u16string> args = {});         \
    };
QV_TAGGED_ERROR(UnknownFunctionError)
QV_TAGGED_ERROR(UnusedParameterError)
QV_TAGGED_ERROR(UnoptimizedNativeFunctionInvocationError)
QV_TAGGED_ERROR(OverrideAttributeError)
QV_TAGGED_ERROR(UnnecessarySymbolError)
#undef QV_TAGGED_ERROR

} // namespace quorvale::php::controlflow::analysis::errors
