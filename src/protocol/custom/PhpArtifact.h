// One region of a mixed document written in a language other than the one
// around it (a PHP block inside HTML, a script or style block, a Blade
// region). The spans are UTF-16 offsets into the document text.
#pragma once

#include "protocol/Range.h"
#include "protocol/custom/PhpArtifactLanguage.h"
#include "protocol/custom/PhpArtifactLocationKind.h"
#include "text/Span.h"

#include <cstdint>

namespace quorvale::php::syntax {
class ILineBreaks;
}

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::php::languageserver::protocol::custom {

struct PhpArtifactConverter;

class PhpArtifact {
public:
    using JsonConverter = PhpArtifactConverter;
    using Range = ::quorvale::languageserver::protocol::Range;

    /// An empty artifact, for reading.
    PhpArtifact() = default;
    /// Turns both spans into ranges through the text's line breaks.
    PhpArtifact(PhpArtifactLanguage language, syntax::Span outerSpan, syntax::Span innerSpan,
                const syntax::ILineBreaks& text, PhpArtifactLocationKind locationKind);

    /// An artifact whose outer span contains the inner one and whose lengths
    /// are never negative (neither is clamped to the text). A negative inner
    /// start, or a negative outer start that becomes the outer span's start,
    /// fails with ArgumentOutOfRangeException.
    static PhpArtifact CreateSafe(PhpArtifactLanguage language, int32_t outerStart, int32_t outerEnd,
                                  int32_t innerStart, int32_t innerEnd, const syntax::ILineBreaks& text,
                                  PhpArtifactLocationKind locationKind);

    // Set only by construction; read through the accessors.
    PhpArtifactLanguage language() const noexcept { return language_; }
    syntax::Span outerSpan() const noexcept { return outerSpan_; }
    const Range& range() const noexcept { return range_; }
    int32_t leftSeparatorLength() const noexcept { return leftSeparatorLength_; }
    int32_t rightSeparatorLength() const noexcept { return rightSeparatorLength_; }
    /// The inner span as lines and characters, for the server's own use.
    const Range& innerRange() const noexcept { return innerRange_; }

    /// 0 while the producer has not resolved it.
    PhpArtifactLocationKind locationKind{};

private:
    PhpArtifactLanguage language_{};
    syntax::Span outerSpan_;
    Range range_;
    Range innerRange_;
    int32_t leftSeparatorLength_ = 0;
    int32_t rightSeparatorLength_ = 0;
};

/// Writes every public member ("outerSpan" with its five read-only members,
/// never the inner range); reading sets "locationKind" only.
struct PhpArtifactConverter {
    static bool Read(::quorvale::languageserver::jsonrpc::JsonReader& reader, PhpArtifact& value);
    static void Write(::quorvale::languageserver::jsonrpc::JsonWriter& writer, const PhpArtifact& value);
};

} // namespace quorvale::php::languageserver::protocol::custom
