// The language inside an embedded region of a mixed document.
#pragma once

#include <cstdint>

namespace quorvale::php::languageserver::protocol::custom {

enum class PhpArtifactLanguage : int32_t {
    PHP = 1,
    JavaScript = 2,
    CSS = 3,
    Blade = 4,
};

} // namespace quorvale::php::languageserver::protocol::custom
