// Reads and writes package stubs (and manual books in the same format).
//
// Writing: compact UTF-8 JSON, keys in a fixed order per type, members equal to their kind's
// default (null, 0, false) left out, so the same content always gives the same bytes.
// Reading: comments and trailing commas are accepted, keys match exactly, unknown keys are
// skipped; a value of the wrong kind throws manual::model::JsonException and nothing of the
// document is returned. Nesting is capped, as stub files come from disk and are not trusted.
// Every function may be called from any thread.
#pragma once

#include "library/manual/model/Content.h"
#include "library/manual/model/JsonReadOptions.h"
#include "library/stubs/BladeComponentMeta.h"
#include "library/stubs/LaravelRoute.h"
#include "library/stubs/LibraryNodeContent.h"
#include "library/stubs/StubId.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::library {

class LibraryNodeContentContext {
public:
    /// Deepest nesting of arrays and objects a stub may have; the format itself needs under ten.
    static constexpr std::size_t kMaxDepth = 64;

    /// Comments and trailing commas accepted.
    static constexpr manual::model::JsonReadOptions StubReadOptions{true, true};

    /// A JSON `null` gives nothing.
    static std::optional<LibraryNodeContent> ReadStub(std::string json);
    /// A manual book (or any document of the book format) read with the stub read options.
    static std::optional<manual::model::Content> ReadContent(std::string json);
    /// The answer of the remote stub cache service: a JSON array of {"name","version"}.
    static std::optional<std::vector<StubId>> ReadStubIds(std::string json);

    static std::string Write(const LibraryNodeContent& content);
    static std::string Write(const manual::model::Content& content);
    static std::string Write(const std::vector<StubId>& ids);
    static std::string Write(const std::vector<StubContent>& stubs);
    static std::string Write(const std::vector<LaravelRoute>& routes);
    static std::string Write(const std::vector<BladeComponentMeta>& components);
};

} // namespace quorvale::php::library
