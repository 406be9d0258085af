/*
 * Holds one shared name object per marker function, built on the first call of its accessor and
 * returned by reference afterwards.
 */
#include "blade/FakeFunctions.h"

namespace quorvale::php::blade {

// A function-local static is initialized exactly once, even if threads race on the first call, and
// does not depend on the initialization order of other files.
const syntax::Name& FakeFunctions::Use() {
    static const syntax::Name name(std::u16string_view(u"__blade_use"));
    return name;
}
const syntax::Name& FakeFunctions::Props() {
    static const syntax::Name name(std::u16string_view(u"__blade_props"));
    return name;
}
const syntax::Name& FakeFunctions::Aware() {
    static const syntax::Name name(std::u16string_view(u"__blade_aware"));
    return name;
}
const syntax::Name& FakeFunctions::Render() {
    static const syntax::Name name(std::u16string_view(u"__blade_render"));
    return name;
}
const syntax::Name& FakeFunctions::Error() {
    static const syntax::Name name(std::u16string_view(u"__blade_error"));
    return name;
}
const syntax::Name& FakeFunctions::Extends() {
    static const syntax::Name name(std::u16string_view(u"__blade_extends"));
    return name;
}

} // namespace quorvale::php::blade
