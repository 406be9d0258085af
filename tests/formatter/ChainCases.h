// Whole-chain cases for the wrapping and alignment tests: a small file, the
// settings that differ from the defaults and the expected result. Results are
// compared line by line without the white space at either end of a line, so
// a case checks where lines break and how their insides line up, whatever
// the indentation composers add in front.
#pragma once

#include "FormatCases.h"
#include "FormatterTestSupport.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/SettingValue.h"
#include "formatter/settings/Wrap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace quorvale::testing::formatter {

struct ChainCase {
    const char* Name;
    std::u16string Input;
    std::vector<Setting> Settings;
    std::u16string Expected;
};

/// Every Wrap setting Always and every Align setting true.
inline std::vector<Setting> EveryWrapAndAlignment(php::formatter::settings::Wrap wrap) {
    using php::formatter::settings::KnownSettings;
    std::vector<Setting> list;
    for (const auto* definition :
         {&KnownSettings::ArrayInitializersWrap, &KnownSettings::CallParametersWrap, &KnownSettings::DeclParametersWrap,
          &KnownSettings::ForStatementWrap, &KnownSettings::ImplementsListWrap, &KnownSettings::ChainedMethodCallsWrap,
          &KnownSettings::GroupUseWrap})
        list.push_back(Set(*definition, wrap));
    for (const auto* definition :
         {&KnownSettings::ArrayInitializersAlignKeyValuePairs, &KnownSettings::AlignConsecutiveAssignments,
          &KnownSettings::AlignConstants, &KnownSettings::AlignProperties, &KnownSettings::AlignEnumCases,
          &KnownSettings::AlignMatchArmBodies})
        list.push_back(Set(*definition, true));
    return list;
}

/// The whole run, checked as the server checks a result before sending it.
inline std::u16string FormatChain(const std::u16string& input, const std::vector<Setting>& settings,
                                  const char* name = "") {
    Document document(input);
    EXPECT_NE(document.Root(), nullptr) << name;
    if (!document.Root())
        return {};
    auto result = php::formatter::PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(),
                                                                CaseSettings(settings), Span::Invalid());
    using php::formatter::helpers::EditHelper;
    auto edits = EditHelper::EnumerateEdits(result.Text, document.Code, EditHelper::Casing);
    EXPECT_FALSE(edits.Mismatch) << name;
    EXPECT_FALSE(EditHelper::VerifyTokens(document.Code, result.Text)) << name;
    return result.Text;
}

/// The lines without the white space at their ends.
inline std::string Trimmed(std::u16string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        std::u16string_view line = text.substr(start, end == std::u16string_view::npos ? end : end - start);
        std::size_t first = line.find_first_not_of(u" \t\r");
        std::size_t last = line.find_last_not_of(u" \t\r");
        if (first != std::u16string_view::npos)
            out += Utf8(line.substr(first, last - first + 1));
        if (end == std::u16string_view::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

inline void RunChainCases(const std::vector<ChainCase>& cases) {
    for (const ChainCase& c : cases)
        EXPECT_EQ(Trimmed(FormatChain(c.Input, c.Settings, c.Name)), Trimmed(c.Expected)) << c.Name;
}

/// A run that recomputes every answer (`setPlain(true)`) gives what a run that
/// keeps them gives.
template <class SetPlain>
void ExpectPlainFormEqual(const std::u16string& code, const std::vector<Setting>& settings, SetPlain&& setPlain) {
    std::u16string kept = FormatChain(code, settings);
    setPlain(true);
    std::u16string plain = FormatChain(code, settings);
    setPlain(false);
    EXPECT_EQ(Utf8(kept), Utf8(plain)) << Utf8(code);
}

} // namespace quorvale::testing::formatter
