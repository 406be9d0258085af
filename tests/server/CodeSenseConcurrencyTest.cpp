// "quorvale/composeInlineCompletion" runs on the thread pool while the
// editor's edits arrive on the loop thread, and compose requests share the
// token buffer one of them kept: every answer must be one that some version
// of the text gives.
#include "ServerFixture.h"
#include "server/CodeSenseHandlers.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace quorvale::php::languageserver {
namespace {

TEST(CodeSenseConcurrencyTest, ComposeAnswersFitAVersionWhileEditsArrive) {
    testing::ServerFixture s;
    s.Initialize(R"({"capabilities":{},"rootUri":"file:///qv-compose/app"})");
    const std::string uri = "file:///qv-compose/app/src/Mail/user-profile.php";
    // At (1, 6) only the first version composes (the class name); at (1, 9)
    // the first (the position clamped to its line) and the third (the
    // namespace); at (1, 19) each its own.
    const std::string versions[] = {"<?php\nclass \n", "<?php\nfunction f(Mailer $)\n", "<?php\nnamespace\n"};
    s.Open(uri, versions[0]);
    std::atomic<bool> done{false};
    std::atomic<int> answered{0}, wrong{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 4; ++t)
        askers.emplace_back([&, t] {
            protocol::custom::ComposeInlineCompletionParams params;
            params.TextDocument.Uri = text::Utf8ToUtf16(uri);
            for (int i = 0; !done.load() || i < 50; ++i) {
                params.Position = (i + t) % 3 == 0   ? quorvale::languageserver::protocol::Position(1, 6)
                                  : (i + t) % 3 == 1 ? quorvale::languageserver::protocol::Position(1, 19)
                                                     : quorvale::languageserver::protocol::Position(1, 9);
                auto answer = CodeSenseHandlers::ComposeInlineCompletion(s.server, params, {});
                if (!answer)
                    continue;
                const std::u16string value = answer->Suggestions->front().Value.value_or(u"");
                const bool fits = params.Position.Character == 6 ? value == u"User_profile"
                                  : params.Position.Character == 9
                                      ? value == u"User_profile" || value == u" Src\\Mail;"
                                      : value == u"User_profile" || value == u"$mailer" || value == u" Src\\Mail;";
                if (!fits)
                    ++wrong;
                ++answered;
            }
        });
    for (int version = 2; version < 302; ++version)
        s.ReplaceText(uri, version, versions[version % 3]);
    done = true;
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(answered.load(), 0);
}

} // namespace
} // namespace quorvale::php::languageserver
