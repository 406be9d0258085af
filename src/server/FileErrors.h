// All diagnostics of one file, by kind.
#pragma once

#include "server/ErrorsSnapshot.h"

#include <array>
#include <string>

namespace quorvale::php::languageserver {

struct FileErrors {
    static constexpr int SyntaxErrors = 0;
    static constexpr int AnalysisErrors = 1;
    static constexpr int Hints = 2;
    static constexpr int UnusedFunctions = 3;
    static constexpr int KindCount = 4;

    std::array<ErrorsSnapshot, KindCount> Snapshots;
    /// The document's URI text.
    std::u16string Path;

    bool IsEmpty() const noexcept {
        for (const ErrorsSnapshot& snapshot : Snapshots)
            if (snapshot.HasErrors())
                return false;
        return true;
    }
};

} // namespace quorvale::php::languageserver
