#include "types/errors/Err.h"

namespace quorvale::php::controlflow::analysis::errors {

namespace {

Err::Entry Make(int32_t code, std::u16string key, int32_t severity, int32_t category, std::u16string format) {
    return std::make_shared<AnalysisErrorInfo>(code, std::move(key), severity, category, std::move(format));
}

} // namespace

#define QV_ERR_ENTRY(Key, Code, Severity, Category, Format)                                                            \
    const Err::Entry& Err::Key() {                                                                                     \
        static const Entry entry = Make(Code, u## #Key, Severity, Category, Format);                                   \
        return entry;                                                                                                  \
    }

QV_ERR_ENTRY(MethodMustReturnString, 435, 1, 0, u"Method {0}() must return a string value")
QV_ERR_ENTRY(MethodMustNotReturnValue, 436, 1, 0, u"Method {0}() should not return a value")
QV_ERR_ENTRY(AbstractMethodInNonabstractClassError, 1407, 2, 0,
             u"'{0}' is abstract but it is contained in non-abstract class '{1}'")
QV_ERR_ENTRY(MustNotDeclareReturnType, 2407, 2, 0, u"Function {0}() cannot declare a return type")
QV_ERR_ENTRY(MustTakeExactlyArgs, 2408, 2, 0, u"Method {0}::{1}() must take exactly {2} argument(s)")
QV_ERR_ENTRY(UnsupportedPropertyType, 2409, 2, 0, u"Typed property cannot be of type `void` or `callable`.")
QV_ERR_ENTRY(CtorPropertyInAbstractMember, 2415, 3, 0,
             u"Constructor property promotion cannot be used in abstract members")
QV_ERR_ENTRY(CtorPropertyNotConstructor, 2416, 3, 0,
             u"Constructor property promotion must be used in a class constructor")
QV_ERR_ENTRY(CtorPropertyVariadic, 2417, 3, 0, u"Constructor property promotion cannot be a variadic parameter")
QV_ERR_ENTRY(ReadOnlyPropertyMustHaveType, 2431, 3, 0, u"Readonly property must have type")
QV_ERR_ENTRY(FieldRedeclared, 2433, 3, 0, u"Cannot redeclare {0}::${1}")
QV_ERR_ENTRY(BreakWrongContext, 2434, 3, 0, u"'break' not in the 'loop' or 'switch' context")
QV_ERR_ENTRY(InterfaceProperty, 2435, 3, 0, u"Interfaces may not include properties. Property {0}::${1} declared.")
QV_ERR_ENTRY(EnumCaseRedeclared, 2445, 3, 0, u"Cannot redefine class constant {0}::{1}")
QV_ERR_ENTRY(DeprecatedConstruct, 6403, 0, 1, u"{0} '{1}' is deprecated since {2} {3}")
QV_ERR_ENTRY(Php4CtorDeprecated, 6407, 0, 1,
             u"'{0}' has a deprecated constructor.\r\nMethods with the same name as their class will not be "
             u"constructors in a future version of PHP.")
QV_ERR_ENTRY(UnusedUse, 7101, -1, 4, u"The use directive is unnecessary.")
QV_ERR_ENTRY(UnnecessarySymbol, 7104, -1, 4, u"The {0} '{1}' is declared but not used.")

#undef QV_ERR_ENTRY

CommonError Err::CreateDeprecatedConstruct(syntax::Span span, std::u16string_view kind, std::u16string_view name,
                                           std::u16string_view version) {
    return CommonError(DeprecatedConstruct(), span,
                       {std::u16string(kind), std::u16string(name), u"PHP", std::u16string(version)});
}

} // namespace quorvale::php::controlflow::analysis::errors
