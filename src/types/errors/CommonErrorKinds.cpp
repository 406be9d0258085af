/*
 * Builds the diagnostics that carry extra data for quick fixes. Most constructors take two steps:
 * the base receives a definition from `Err` and the message arguments, then the body fills a
 * `Data` and attaches it with `SetData`. The base is built before the body runs, so a value needed
 * in both places is copied for the message first and moved into the data afterwards. The
 * parentheses kind and the macro kinds take their definition from the caller instead.
 */
#include "types/errors/CommonErrorKinds.h"

#include "text/Exceptions.h"
#include "types/errors/Err.h"
#include "types/nodes/NodeInterfaces.h"

#include <string>

namespace quorvale::php::controlflow::analysis::errors {

namespace {

std::u16string Decimal(int32_t value) {
    // Widening char by char is enough, as the text holds only ASCII digits and perhaps a minus
    // sign.
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Joined(const std::vector<std::u16string>& items, std::u16string_view separator) {
    std::u16string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // No separator before the first item: A and B with "|" give "A|B", one item stands alone
        // and an empty list gives an empty text.
        if (i > 0)
            joined += separator;
        joined += items[i];
    }
    return joined;
}

/// The file-name part of a path, after its last "/" or "\".
std::u16string FileNamePart(std::u16string_view path) {
    std::size_t slash = path.find_last_of(u"/\\");
    // `npos` means there is no separator and the whole path is the name. In "src/A.php" the last
    // slash is at 3, so the text from 4 on, "A.php", is returned; a path ending in a slash gives
    // an empty name.
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::u16string SimpleName(const syntax::QualifiedName& name) {
    return std::u16string(name.Name().View());
}

// Lets the check run while the base arguments are built, so a missing message throws before the
// base is constructed. The result refers into the caller's optional.
const std::u16string& Required(const std::optional<std::u16string>& message) {
    if (!message)
        throw ArgumentNullException("message");
    return *message;
}

} // namespace

UnknownTypeError::UnknownTypeError(syntax::Span span, const syntax::ast::TypeRef* typeRef, std::u16string name)
    : CommonError(Err::UnknownClass(), span, std::move(name)) {
    auto data = std::make_shared<Data>();
    data->TypeRef = typeRef;
    SetData(std::move(data));
}

UnknownPropertyError::UnknownPropertyError(syntax::Span span, std::vector<std::u16string> candidateTypes,
                                           std::u16string propertyName)
    : CommonError(Err::UnknownField(), span, {Joined(candidateTypes, u"|"), propertyName}) {
    auto data = std::make_shared<Data>();
    // The message has the types joined into one text, such as "A|B"; the data keeps them as a
    // list, so a reader need not split it.
    data->CandidateTypes = std::move(candidateTypes);
    data->PropertyName = std::move(propertyName);
    SetData(std::move(data));
}

MagicMethodPropertyError::MagicMethodPropertyError(const syntax::ast::Expression* receiver,
                                                   std::vector<std::u16string> candidateTypes,
                                                   std::u16string propertyName, syntax::Span propertyNameSpan,
                                                   std::u16string className, std::u16string methodName,
                                                   std::u16string typeText)
    : CommonError(Err::MagicMethodField(), propertyNameSpan, {propertyName, className, methodName, typeText}) {
    auto data = std::make_shared<Data>();
    data->Receiver = receiver;
    data->CandidateTypes = std::move(candidateTypes);
    data->PropertyName = std::move(propertyName);
    data->PropertyNameSpan = propertyNameSpan;
    data->ClassName = std::move(className);
    data->MethodName = std::move(methodName);
    data->TypeText = std::move(typeText);
    SetData(std::move(data));
}

UnimplementedAbstractMethodsError::UnimplementedAbstractMethodsError(
    syntax::Span span, std::shared_ptr<const nodes::tables::ITableType> type, std::u16string className,
    std::vector<std::shared_ptr<const nodes::tables::ITableFunction>> methods,
    const std::vector<std::u16string>& methodTexts)
    : CommonError(Err::UnimplementedAbstracts(), span, {std::move(className), u"methods", Joined(methodTexts, u"\n")}) {
    auto data = std::make_shared<Data>();
    data->Class = std::move(type);
    // The message shows `methodTexts` one per line, while the data shares ownership of the
    // declarations, which keeps them alive as long as a copy of the error holds this data.
    data->Methods = std::move(methods);
    SetData(std::move(data));
}

PCREPatternError::PCREPatternError(syntax::Span span, std::optional<std::u16string> message,
                                   std::optional<int32_t> offset)
    : CommonError(Err::PCREPatternError(), span, Required(message)) {
    auto data = std::make_shared<Data>();
    // `Required` has already thrown if there was no value, and the base holds its own copy, so the
    // text can be moved out here.
    data->Message = std::move(*message);
    data->Offset = offset;
    SetData(std::move(data));
}

PsrClassNameMissmatchError::PsrClassNameMissmatchError(syntax::Span span, syntax::QualifiedName declaredName,
                                                       syntax::QualifiedName expectedName, std::u16string expectedPath)
    : CommonError(Err::PsrClassNameMismatch(), span,
                  {SimpleName(declaredName), SimpleName(expectedName), FileNamePart(expectedPath)}) {
    auto data = std::make_shared<Data>();
    data->DeclaredName = std::move(declaredName);
    data->ExpectedName = std::move(expectedName);
    data->ExpectedPath = std::move(expectedPath);
    SetData(std::move(data));
}

DeprecatedConstructError::DeprecatedConstructError(syntax::Span span, std::u16string kind, std::u16string name,
                                                   std::u16string version,
                                                   std::shared_ptr<const nodes::INode> declaration,
                                                   const syntax::ast::LangElement* construct)
    : CommonError(Err::DeprecatedConstruct(), span, {std::move(kind), std::move(name), u"PHP", std::move(version)}) {
    auto data = std::make_shared<Data>();
    data->Declaration = std::move(declaration);
    data->Construct = construct;
    SetData(std::move(data));
}

std::u16string DeprecatedConstructError::FunctionShortHeader(const nodes::INode& routine) {
    std::u16string header(routine.Name().View());
    // Null leaves the bare name without parentheses, whereas a function with no parameters still
    // gives "f()".
    const nodes::IFunctionNode* function = routine.AsFunction();
    if (!function)
        return header;
    header += u'(';
    // For f with a plain parameter a and a by-reference b, the text grows from "f(" to "f($a" and
    // ends as "f($a,&$b)".
    for (int32_t i = 0, count = function->ParamsCount(); i < count; ++i) {
        if (i > 0)
            header += u',';
        if (function->IsParamVariadic(i))
            header += u"...";
        if (function->IsParamByRef(i))
            header += u'&';
        header += u'$';
        header += function->GetParameterName(i).View();
    }
    header += u')';
    return header;
}

TooManyArgsError::TooManyArgsError(syntax::Span span, std::u16string calleeName, int32_t given, int32_t accepted,
                                   syntax::Span surplusSpan)
    : CommonError(Err::TooManyArgs(), span, {std::move(calleeName), Decimal(given), Decimal(accepted)}) {
    auto data = std::make_shared<Data>();
    // Replaced once here, so readers of the data need no fallback of their own.
    data->SurplusSpan = surplusSpan.IsValid() ? surplusSpan : span;
    SetData(std::move(data));
}

ImplicitlyNullableParameterError::ImplicitlyNullableParameterError(syntax::Span typeHintSpan,
                                                                   std::u16string parameterName,
                                                                   syntax::Span defaultValueSpan)
    : CommonError(Err::ImplicitlyNullableParameter(), typeHintSpan, std::move(parameterName)) {
    auto data = std::make_shared<Data>();
    data->DefaultValueSpan = defaultValueSpan;
    SetData(std::move(data));
}

// The caller makes this once and passes it to both constructor calls, so the two errors hold the
// same object.
std::shared_ptr<const UnnecessaryParenthesesError::Data> UnnecessaryParenthesesError::Pair(syntax::Span expressionSpan) {
    auto data = std::make_shared<Data>();
    data->ExpressionSpan = expressionSpan;
    return data;
}

UnnecessaryParenthesesError::UnnecessaryParenthesesError(std::shared_ptr<const ErrorInfo> info, syntax::Span span,
                                                         std::shared_ptr<const Data> pair)
    : CommonError(std::move(info), span) {
    // Stored as given, without a null test; with a null `pair`, `DataAs` returns null for this
    // error.
    SetData(std::move(pair));
}

// Defines the constructor of a kind whose data has no fields. `DataAs` recognises a kind by the
// dynamic type of its data, so each kind needs an object of its own `Data` type. One static
// object, made when the first error of the kind is constructed, serves all of them; it is const
// and empty, so sharing it costs no allocation per error and mixes up no state.
#define QV_TAGGED_ERROR(Kind)                                                                                          \
    Kind::Kind(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::vector<std::u16string> args)             \
        : CommonError(std::move(info), span, std::move(args)) {                                                        \
        static const std::shared_ptr<const ErrorData> tag = std::make_shared<const Data>();                            \
        SetData(tag);                                                                                                  \
    }
// The list must match the one in the header: a kind declared there but left out here has no
// constructor definition and fails to link once it is constructed.
QV_TAGGED_ERROR(UnknownFunctionError)
QV_TAGGED_ERROR(UnusedParameterError)
QV_TAGGED_ERROR(UnoptimizedNativeFunctionInvocationError)
QV_TAGGED_ERROR(OverrideAttributeError)
QV_TAGGED_ERROR(UnnecessarySymbolError)
#undef QV_TAGGED_ERROR

} // namespace quorvale::php::controlflow::analysis::errors
