// All diagnostics of one file, by kind.
#pragma once

#include "server/ErrorsSnapshot.h"

#include <array>
#include <cstdint>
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
    /// The bucket's sequence number of the file's last change when these
    /// lists were taken: a later change has a greater one, so a publisher can
    /// tell an outdated list from a newer one.
    uint64_t Sequence = 0;

    bool IsEmpty() const noexcept {
        for (const ErrorsSnapshot& snapshot : Snapshots)
            if (snapshot.HasErrors())
                return false;
        return true;
    }
};

} // namespace quorvale::php::languageserver
