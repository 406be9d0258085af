// The shared lists are built once however many threads ask first, and text
// lookups run while the culture and the culture tables change.
#include "library/nodes/ManualNodes.h"
#include "library/nodes/PhpDocNodes.h"
#include "library/resources/PhpManual.h"
#include "text/resources/DocumentationCulture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvale::php::library {
namespace {

// One writer thread flips the current culture and adds and removes a table for "de" while eight
// readers take addresses from the shared lists and read texts in a loop. Every reader has to end
// up with the addresses that the first slot holds, and no text may come back empty while the
// culture or its table changes. The expectations run only after all threads have been joined.
TEST(ManualTextsConcurrency, SharedListsAreBuiltOnceAndLookupsRaceWithChanges) {
    constexpr int threads = 8;
    std::vector<const void*> keywords(threads), superglobals(threads), tags(threads);
    std::atomic<bool> stop{false};
    std::atomic<int> missing{0};
    std::u16string saved = *resources::DocumentationCulture::Current();
    std::jthread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            resources::DocumentationCulture::Set(i % 2 ? u"de-DE" : u"en-US");
            resources::PhpManual::ResourceManager().SetCultureTable(u"de", {{u"magic_constant_line", u"Zeile."}});
            resources::PhpManual::ResourceManager().RemoveCultureTable(u"de");
        }
    });
    {
        // Leaving this block joins the readers, so the writer keeps changing the culture until the
        // last lookup is done. Each reader writes only its own slot t, which needs no lock.
        std::vector<std::jthread> readers;
        for (int t = 0; t < threads; ++t)
            readers.emplace_back([&, t] {
                keywords[t] = &ManualNodes::GlobalKeywords();
                superglobals[t] = ManualNodes::Superglobals()[0].get();
                tags[t] = PhpDocNodes::PHPDocKeywords().Find(u"@param").get();
                for (int i = 0; i < 2000; ++i)
                    if (resources::PhpManual::magic_constant_line().IsEmpty() ||
                        ManualNodes::Superglobals()[8]->Summary().IsEmpty())
                        missing.fetch_add(1);
            });
    }
    stop.store(true);
    writer.join();
    resources::DocumentationCulture::Set(saved);
    EXPECT_EQ(missing.load(), 0);
    for (int t = 1; t < threads; ++t) {
        EXPECT_EQ(keywords[t], keywords[0]);
        EXPECT_EQ(superglobals[t], superglobals[0]);
        EXPECT_EQ(tags[t], tags[0]);
    }
}

} // namespace
} // namespace quorvale::php::library
