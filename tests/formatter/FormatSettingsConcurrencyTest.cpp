// One settings object and its parent, read and written by several threads
// while other threads build documents' settings stacks over them and read
// every setting through a per-run cache.
#include "formatter/settings/CachingReadOnlyFormatSettings.h"
#include "formatter/settings/EditorConfigFormatSettings.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/IntelliJFormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "project/TempFolder.h"
#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/FileContext.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace quorvale::php::formatter::settings;
using quorvale::editorconfig::ConventionProviderFactory;
using quorvale::editorconfig::FileContext;
using quorvale::editorconfig::Workspace;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::text::Utf8ToUtf16;
using X = FormatSettingExtensions2;
using K = KnownSettings;

// The writers store nothing but values the readers can predict, so a reader can judge an answer
// without knowing which write came last. Threads report through the two atomic counters, and the
// main thread asserts at the end.
TEST(FormatSettingsConcurrency, ReadersWritersAndStackBuilders) {
    quorvale::testing::TempFolder folder;
    // root = true ends the search for settings files here, so an .editorconfig above the temporary
    // folder can't change the answers. The three values are ones the builders check. No tab size
    // is given, so that answer has to come from the layers below.
    folder.Write(".editorconfig", "root = true\n[*.php]\nphp_format_max_line_length = 100\n"
                                  "ij_php_blank_lines_around_class = 2\nend_of_line = lf\n");
    auto workspace =
        std::make_shared<Workspace>(Utf8ToUtf16(folder.Path().string()), &ConventionProviderFactory::TryOpenFile);
    const std::u16string file = Utf8ToUtf16((folder / "a.php").string());

    auto parent = std::make_shared<FormatSettings>();
    auto settings = std::make_shared<FormatSettings>(parent);
    X::SetSettingValue(*parent, K::TabSize, 4);

    constexpr int Writers = 8;
    constexpr int Builders = 4;
    constexpr int Rounds = 2000;
    std::atomic<int> bad{0};
    std::atomic<int> stacks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Writers; ++t)
        threads.emplace_back([&, t] {
            // Each writer owns its generator, seeded with its index, so its choices repeat from
            // run to run and only the interleaving varies.
            std::mt19937 random(static_cast<unsigned>(t));
            // Odd threads write to the child and even ones to the parent, four of each, so a read
            // through the child can cross both objects during writes.
            FormatSettings& target = t % 2 ? *settings : *parent;
            for (int i = 0; i < Rounds; ++i) {
                switch (random() % 6) {
                case 0:
                    // Gives 2 or 4, the two values both TabSize checks accept; any other value
                    // written here would be counted as bad.
                    X::SetSettingValue(target, K::TabSize, static_cast<int32_t>(2 + 2 * (random() % 2)));
                    break;
                case 1:
                    target.RemoveSettingValue(u"TabSize");
                    break;
                case 2:
                    target.SetRecommendedCodeAction(u"SortUses", random() % 2 == 0);
                    break;
                case 3:
                    X::SetSettingValue(target, K::ArrayInitializersWrap, Wrap::Always);
                    break;
                case 4:
                    target.IsRecommendedCodeAction(u"SortUses");
                    break;
                default: {
                    // TabSize may be gone from both objects at this moment. The read then gives
                    // the default, which has to pass the same check.
                    const int32_t tab = X::GetSettingValue(target, K::TabSize);
                    if (tab != 2 && tab != 4)
                        ++bad;
                    target.GetSettingValues();
                }
                }
            }
        });
    for (int t = 0; t < Builders; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < Rounds / 10; ++i) {
                auto context = std::make_shared<FileContext>(workspace, file);
                // The stack is new in each round but rests on the shared settings, which the
                // writers go on changing.
                std::shared_ptr<IFormatSettings> stack = X::With(settings, t % 2 ? CodeStyle::PER : CodeStyle::PSR2);
                stack = std::make_shared<IntelliJFormatSettings>(context, stack);
                stack = std::make_shared<EditorConfigFormatSettings>(context, stack);
                stack = std::make_shared<FormatSettings>(stack, true, LanguageFeatures::PhpLevel82);
                CachingReadOnlyFormatSettings run(stack);
                for (const auto* setting : K::All) {
                    SettingValue value;
                    run.TryGetSettingValue(*setting, value);
                }
                const int32_t tab = X::GetSettingValue(run, K::TabSize);
                // No writer touches the last three settings, so their values must be exact, while
                // TabSize may be either of two.
                if ((tab != 2 && tab != 4) || X::GetSettingValue(run, K::MaxLineLength) != 100 ||
                    X::GetSettingValue(run, K::BlankLinesAfterClass) != OptionalInt(2) ||
                    X::GetSettingValue(run, K::NewLine) != NewLineType::LF)
                    ++bad;
                run.IsRecommendedCodeAction(u"SortUses");
                ++stacks;
            }
        });
    // Joining comes before the counters are read and before the locals captured by reference go
    // away. Destroying a std::thread that is still joinable would end the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(bad.load(), 0);
    // The count rises at the end of a round, so 4 * (2000 / 10) = 800 means every round got
    // through.
    EXPECT_EQ(stacks.load(), Builders * (Rounds / 10));
}
