/*
 * Holds a diagnostic definition and resolves its texts by key. A text query asks a virtual getter
 * for the table, then LookUp searches that table and falls back to the key. The three default
 * tables are function-local statics filled from the generated rows on first use; only the format
 * table also receives translations. The error code text is either preset by a constructor or
 * formatted on first request, both through the same once-flag.
 */
#include "types/errors/ErrorInfo.h"

#include "text/Exceptions.h"
#include "text/Utf.h"
#include "text/resources/ResourceTable.h"
#include "types/errors/DiagnosticsTable.g.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow::analysis::errors {

namespace {

using library::resources::ResourceEntry;
using library::resources::ResourceTable;

// Rows without the selected text are left out, so a lookup for them finds nothing and LookUp can
// answer the key.
template <class Select>
std::vector<ResourceEntry> NeutralTexts(Select select) {
    std::vector<ResourceEntry> entries;
    entries.reserve(generated::DiagnosticRowCount);
    for (const generated::DiagnosticRow& row : generated::DiagnosticRows)
        if (std::u16string_view text = select(row); !text.empty())
            entries.push_back({row.Key, text});
    return entries;
}

const std::u16string& CheckedKey(const std::u16string& key) {
    if (key.empty())
        throw ArgumentException("key");
    return key;
}

} // namespace

ErrorInfo::ErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category)
    : code_(code), key_(std::move(key)), severity_(severity), category_(category) {
    // Checks the member, because the parameter has already been moved from and may be empty.
    CheckedKey(key_);
}

ErrorInfo::ErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category, std::u16string_view codeText)
    : ErrorInfo(code, std::move(key), severity, category) {
    // Spending the flag here keeps a later ErrorCode() from formatting the code again and
    // replacing this text.
    std::call_once(codeOnce_, [&] { errorCode_ = std::u16string(codeText); });
}

const ErrorInfo::ResourceTable& ErrorInfo::FormatStrings() {
    // Not const, unlike the other two tables, because SetCultureTable changes it below.
    static ResourceTable table(u"Quorvale.PHP.ControlFlow.Analysis.Errors.Resources.FormatStrings",
                               NeutralTexts([](const auto& row) { return row.Format; }));
    // The translations join once, before any caller sees the table.
    [[maybe_unused]] static const bool translated = [] {
        // Gathers each culture once, however many rows name it, so that all texts of a culture go
        // into a single SetCultureTable call.
        std::vector<std::u16string_view> cultures;
        for (int32_t i = 0; i < generated::DiagnosticTranslationCount; ++i) {
            std::u16string_view culture = generated::DiagnosticTranslations[i].Culture;
            if (std::find(cultures.begin(), cultures.end(), culture) == cultures.end())
                cultures.push_back(culture);
        }
        for (std::u16string_view culture : cultures) {
            std::vector<std::pair<std::u16string, std::u16string>> texts;
            for (int32_t i = 0; i < generated::DiagnosticTranslationCount; ++i)
                if (generated::DiagnosticTranslations[i].Culture == culture)
                    texts.emplace_back(generated::DiagnosticTranslations[i].Key,
                                       generated::DiagnosticTranslations[i].Format);
            table.SetCultureTable(culture, texts);
        }
        // The value itself is unused; it lets a static initialiser run the block once while other
        // threads wait.
        return true;
    }();
    return table;
}

const ErrorInfo::ResourceTable& ErrorInfo::Names() {
    static const ResourceTable table(u"Quorvale.PHP.ControlFlow.Analysis.Errors.Resources.Names",
                                     NeutralTexts([](const auto& row) { return row.Name; }));
    return table;
}

const ErrorInfo::ResourceTable& ErrorInfo::Descriptions() {
    static const ResourceTable table(u"Quorvale.PHP.ControlFlow.Analysis.Errors.Resources.Descriptions",
                                     NeutralTexts([](const auto& row) { return row.Description; }));
    return table;
}

const ErrorInfo::ResourceTable* ErrorInfo::FormatStringResourceManager() const {
    return &FormatStrings();
}
const ErrorInfo::ResourceTable* ErrorInfo::NameResourceManager() const {
    return &Names();
}
const ErrorInfo::ResourceTable* ErrorInfo::DescriptionResourceManager() const {
    return &Descriptions();
}

std::u16string_view ErrorInfo::LookUp(const ResourceTable* table) const {
    if (table)
        // Table texts are immortal, so the view outlives any culture change.
        if (std::u16string_view found = table->GetString(key_).View(); !found.empty())
            return found;
    // A view of the key lives only as long as this definition, unlike a table text.
    return key_;
}

std::u16string_view ErrorInfo::FormatString() const {
    return LookUp(FormatStringResourceManager());
}
std::u16string_view ErrorInfo::Name() const {
    return LookUp(NameResourceManager());
}
std::u16string_view ErrorInfo::Description() const {
    return LookUp(DescriptionResourceManager());
}

const std::u16string& ErrorInfo::ErrorCode() const {
    std::call_once(codeOnce_, [this] { errorCode_ = GetErrorCode(code_); });
    return errorCode_;
}

std::u16string ErrorInfo::GetErrorCode(int32_t code) {
    char digits[24];
    // The width pads but never cuts: 406 gives "PHP0406" and 12345 gives "PHP12345". Even the
    // longest int fits the buffer with its terminator.
    std::snprintf(digits, sizeof digits, "PHP%04d", static_cast<int>(code));
    return text::AsciiToUtf16(digits);
}

} // namespace quorvale::php::controlflow::analysis::errors
