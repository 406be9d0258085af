// A package stub: the manual book model of one composer package's declarations, plus the format
// version and what the framework support found in the package.
#pragma once

#include "library/manual/model/Content.h"
#include "library/stubs/BladeComponentMeta.h"
#include "library/stubs/LaravelRoute.h"
#include "library/stubs/StubId.h"
#include "library/stubs/StubTextMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::library {

struct LibraryNodeContent : manual::model::Content {
    /// The format version the stub writer sets; older stubs are not used.
    static constexpr std::int32_t CurrentVersion = 16;

    /// "nodes_v"; 0 when absent.
    std::int32_t nodes_v = 0;
    /// "configs": Laravel configuration keys with their string value, or none when the value is
    /// not a string literal.
    std::optional<StubTextMap> configs;
    /// "lang": Laravel translation keys with their default texts.
    std::optional<StubTextMap> LangIds;
    /// "blade-components"
    std::optional<std::vector<BladeComponentMeta>> Components;
    /// "laravel-routes"
    std::optional<std::vector<LaravelRoute>> Routes;

    friend bool operator==(const LibraryNodeContent&, const LibraryNodeContent&) = default;
};

/// A package identity with its stub as JSON text.
struct StubContent {
    /// "stub"
    StubId stub;
    /// "content"
    std::optional<std::u16string> content;

    friend bool operator==(const StubContent&, const StubContent&) = default;
};

} // namespace quorvale::php::library
