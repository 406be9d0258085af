// Two small manual books for the tests of the manual selection: "tiny"
// (functions, a class and a class whose name ends like a kind word) and
// "other" (one function).
#pragma once

#include "library/manual/model/Content.h"

#include <string_view>

namespace quorvale::php::languageserver::testing {

/// A book reader for `LibraryNodesProvider`: false for any other name.
bool ReadTinyBooks(std::u16string_view name, manual::model::Content& content);

} // namespace quorvale::php::languageserver::testing
