// Where in the host document an embedded region sits; 0 is not resolved.
#pragma once

#include <cstdint>

namespace quorvale::php::languageserver::protocol::custom {

enum class PhpArtifactLocationKind : int32_t {
    HTML = 1,
    HtmlAttribute = 2,
    Style = 3,
    Script = 4,
    HTMLComment = 5,
};

} // namespace quorvale::php::languageserver::protocol::custom
