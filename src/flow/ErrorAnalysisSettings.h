// What decides whether a routine's analysis also reports diagnostics: the
// handler that receives them and the analysis flags of the routine's file.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::syntax {
class SourceUnit;
}

namespace quorvale::php::controlflow::analysis::errors {
class IErrorsHandler;
}

namespace quorvale::php::controlflow::analysis {

class IRoutine;

/// The bits of the analysis flags the checks read; the others pass through.
struct AnalysisFlags {
    AnalysisFlags() = delete;
    /// Report unknown classes, functions and constants.
    static constexpr int32_t ReportUnknown = 1;
    /// Run the diagnostic pass; without it a routine is only typed.
    static constexpr int32_t Checks = 2;
    /// The file declares strict types.
    static constexpr int32_t StrictTypes = 16;
    /// Report unknown properties.
    static constexpr int32_t ReportUnknownProperties = 32;
    /// The file is open in the editor.
    static constexpr int32_t OpenFile = 64;
};

struct ErrorAnalysisSettings {
    /// Null: the routine is only typed.
    errors::IErrorsHandler* Handler = nullptr;
    int32_t Flags = 0;

    /// Whether an analysis with these settings runs the diagnostic pass.
    bool RunsChecks() const noexcept { return Handler && (Flags & AnalysisFlags::Checks) != 0; }
};

/// Gives the settings of a routine's file. A chain of analyses that has one
/// (the file analysis of the project) makes every analysis on it, the nested
/// on-demand ones included, report the diagnostics its file asks for, so a
/// routine first reached through another never misses its own.
class IErrorSettingsSource {
public:
    virtual ~IErrorSettingsSource() = default;
    virtual ErrorAnalysisSettings SettingsFor(const IRoutine& routine) const = 0;

protected:
    IErrorSettingsSource() = default;
    IErrorSettingsSource(const IErrorSettingsSource&) = default;
    IErrorSettingsSource& operator=(const IErrorSettingsSource&) = default;
};

/// The settings of a routine of `unit`: the workspace's `warningFlags` for the
/// file, without the diagnostic pass for a file named exactly
/// ".phpstorm.meta.php" (typed for its hints, never reported) and with the
/// strict-types bit when the unit declares strict types. A null unit keeps
/// the flags as given.
ErrorAnalysisSettings GetErrorAnalysisSettings(const syntax::SourceUnit* unit, int32_t warningFlags,
                                               errors::IErrorsHandler* handler);
/// The same from the file's path and its strict-types declaration.
ErrorAnalysisSettings GetErrorAnalysisSettings(std::u16string_view filePath, bool strictTypes, int32_t warningFlags,
                                               errors::IErrorsHandler* handler);

/// Whether unknown names are reported under `warningFlags`.
constexpr bool ReportUnknown(int32_t warningFlags) noexcept {
    return (warningFlags & AnalysisFlags::ReportUnknown) != 0;
}

} // namespace quorvale::php::controlflow::analysis
