// Where the PHP of a mixed document lies: each PHP block of a PHP file (or
// each PHP piece of a Blade template) with its delimiters and the kind of
// HTML place it sits in.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "protocol/custom/PhpArtifact.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/ILineBreaks.h"

#include <string_view>
#include <vector>

namespace quorvale::languageserver::utils {

class PhpArtifactsProvider {
public:
    PhpArtifactsProvider() = delete;

    using PhpArtifact = php::languageserver::protocol::custom::PhpArtifact;

    /// A template (a projection with a mapping) gives one artifact per
    /// projected piece; a PHP file one per block of its token buffer (an open
    /// tag never closed reaches to the end of the text). `text` and `lines`
    /// are the document's own text.
    static std::vector<PhpArtifact> GetPhpArtifacts(std::u16string_view text, const php::syntax::ILineBreaks& lines,
                                                    const projection::ITextProjection* projection,
                                                    php::codesense::parser::TokensBuffer* tokens);

    /// Adds the artifact of an opening and a closing delimiter; false when
    /// either does not fit the text.
    static bool Add(std::vector<PhpArtifact>& artifacts,
                    php::languageserver::protocol::custom::PhpArtifactLanguage language, php::syntax::Span opening,
                    php::syntax::Span closing, std::u16string_view text, const php::syntax::ILineBreaks& lines);
    /// Sets each artifact's location kind from the HTML between them.
    static void ResolveLocation(std::vector<PhpArtifact>& artifacts, std::u16string_view text);
};

} // namespace quorvale::languageserver::utils
