// Turns the glob of an .editorconfig section into a match test over a file's
// full path. Tests are made once per glob for the whole process; the common
// globs (a star, a star with an extension, a plain name, a name after "**/",
// a folder followed by "/**") are answered without a pattern.
#pragma once

#include "project/Regex.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorvale::editorconfig {

class GlobHelper {
public:
    /// (full path of a file, start index) → whether the glob matches the path
    /// below the start index, which is the length of the folder path of the
    /// .editorconfig whose section is tested.
    using MatchDelegate = std::function<bool(std::u16string_view fullPath, std::size_t startIndex)>;

    /// The cached test of `glob`.
    static MatchDelegate GlobToPredicate(const std::u16string& glob);
    /// Makes the test of `glob` (uncached).
    static MatchDelegate GlobToPredicateFactory(std::u16string_view glob);
    /// `name` as a whole folder or file name anywhere below the start index, ignoring case.
    static MatchDelegate GetPathContainsNamePredicate(std::u16string_view name);
    /// The pattern of a glob; an empty glob fails with an argument error naming "glob",
    /// a glob whose pattern cannot be compiled with the engine's argument error.
    static std::shared_ptr<const utils::Regex> GlobToRegex(std::u16string_view glob);
};

} // namespace quorvale::editorconfig
