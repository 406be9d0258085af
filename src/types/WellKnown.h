// Constants several checks compare against: language versions and the names
// of functions the analysis treats specially.
#pragma once

#include "syntax/Name.h"
#include "text/Version.h"

namespace quorvale::php::controlflow::analysis::helpers {

class WellKnown {
public:
    WellKnown() = delete;

    static constexpr text::Version Version72{7, 2};
    static constexpr text::Version Version73{7, 3};
    static constexpr text::Version Version80{8, 0};
    static constexpr text::Version Version81{8, 1};
    static constexpr text::Version Version82{8, 2};

    // Names compare their case-insensitive hashes before their texts.
    static const syntax::Name& Define() { return Get<0>(); }
    static const syntax::Name& Explode() { return Get<1>(); }
    static const syntax::Name& FileGetContents() { return Get<2>(); }
    static const syntax::Name& Fopen() { return Get<3>(); }
    static const syntax::Name& Assert() { return Get<4>(); }
    static const syntax::Name& IsCallable() { return Get<5>(); }

private:
    template <int Index>
    static const syntax::Name& Get() {
        static constexpr const char16_t* texts[] = {u"define", u"explode", u"file_get_contents",
                                                    u"fopen",  u"assert",  u"is_callable"};
        static const syntax::Name name{std::u16string_view(texts[Index])};
        return name;
    }
};

} // namespace quorvale::php::controlflow::analysis::helpers
