/*
 * Builds the fixed names, `this` and the automatic globals, once for the whole process, hands out
 * references to them and tests text against them.
 */
#include "syntax/VariableName.h"

#include "text/StringInterns.h"

#include <array>

namespace quorvale::php::syntax {

namespace {

struct VariableConstants {
    VariableName self{text::SharedString::MakeImmortal(u"this")};
    // The size must match the entries: with fewer entries the rest would be default-constructed
    // names without text.
    std::array<VariableName, 10> autoGlobals{
        VariableName(text::SharedString::MakeImmortal(u"_ENV")),
        VariableName(text::SharedString::MakeImmortal(u"_SERVER")),
        VariableName(text::SharedString::MakeImmortal(u"GLOBALS")),
        VariableName(text::SharedString::MakeImmortal(u"_REQUEST")),
        VariableName(text::SharedString::MakeImmortal(u"_GET")),
        VariableName(text::SharedString::MakeImmortal(u"_POST")),
        VariableName(text::SharedString::MakeImmortal(u"_COOKIE")),
        VariableName(text::SharedString::MakeImmortal(u"HTTP_RAW_POST_DATA")),
        VariableName(text::SharedString::MakeImmortal(u"_FILES")),
        VariableName(text::SharedString::MakeImmortal(u"_SESSION")),
    };
};

// Built on the first call, which C++ makes thread-safe, so other static initializers can use the
// names whatever their order.
const VariableConstants& Constants() {
    static const VariableConstants constants;
    return constants;
}

} // namespace

VariableName::VariableName(std::u16string_view value) : value_(StringInterns::WithIntern(value)) {}

const VariableName& VariableName::ThisVariableName() {
    return Constants().self;
}

std::span<const VariableName> VariableName::AutoGlobals() {
    return Constants().autoGlobals;
}

bool VariableName::IsAutoGlobalVariableName(std::u16string_view text) noexcept {
    if (text.empty())
        return false;
    // The first character settles most lookups: `name` is rejected without a string comparison,
    // while `_GET` matches at the fifth table entry. A new global starting with another letter
    // needs its own case here.
    switch (text[0]) {
    case u'G':
        return text == u"GLOBALS";
    case u'H':
        return text == u"HTTP_RAW_POST_DATA";
    case u'_':
        for (const VariableName& name : AutoGlobals()) {
            if (name.View() == text)
                return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace quorvale::php::syntax
