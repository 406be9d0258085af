#include "library/manual/model/VersionRange.h"

namespace quorvale::php::manual::model {

VersionRange VersionRange::Parse(std::u16string_view text) {
    size_t dash = text.find(u'-');
    if (dash == std::u16string_view::npos) {
        VersionPrefix both = VersionPrefix::Parse(text);
        return {both, both};
    }
    return {VersionPrefix::Parse(text.substr(0, dash)), VersionPrefix::Parse(text.substr(dash + 1))};
}

} // namespace quorvale::php::manual::model
