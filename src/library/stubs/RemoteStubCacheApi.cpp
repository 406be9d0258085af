/*
 * Asks a configured service about a list of package ids with one blocking libcurl POST. CheckAsync
 * and Check both pick the address and end in CheckAt, which validates its input, sends the ids as
 * JSON and parses the answer. Failures along the way, from a missing address to malformed JSON,
 * give an empty list rather than an error, so callers can't tell them from an empty answer. The
 * shared client reads its address under a mutex at each check; other clients keep the one they
 * were built with.
 */
#include "library/stubs/RemoteStubCacheApi.h"

#include "library/stubs/LibraryNodeContentContext.h"
#include "text/Utf.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace quorvale::php::library {

namespace {

// Guards sharedAddress, which may be set while checks start on other threads.
std::mutex addressMutex;
std::string sharedAddress;

void InitializeCurl() {
    // A static local is initialised once even with concurrent callers, so curl's global setup runs
    // a single time, before the first handle is made.
    static const bool initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialized;
}

// The kind becomes part of the URL path, so characters such as "/", "?" and "%" that could change
// the path are refused.
bool IsSafeKind(std::u16string_view kind) {
    return !kind.empty() && std::all_of(kind.begin(), kind.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-' ||
               c == u'_';
    });
}

bool HasHttpScheme(std::string_view address) {
    auto startsWith = [&](std::string_view prefix) {
        return address.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), address.begin(),
                          [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
    };
    return startsWith("http://") || startsWith("https://");
}

struct Transfer {
    std::string body;
    bool tooLarge = false;
    std::stop_token cancel;
};

// Called by curl for each received piece. The size is tested before appending, so the body never
// exceeds the cap: with 1040000 bytes held, a piece of 16384 would make 1056384, above 1048576,
// and is refused.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > RemoteStubCacheApi::kMaxAnswerSize) {
        transfer->tooLarge = true;
        return 0; // ends the transfer with an error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// A nonzero result makes curl abort, which is how a stop request ends a running transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel.stop_requested() ? 1 : 0;
}

} // namespace

RemoteStubCacheApi& RemoteStubCacheApi::Instance() {
    static RemoteStubCacheApi api = [] {
        RemoteStubCacheApi shared;
        // Marks this client as following the configured address, so a later SetBaseAddress affects
        // its next check.
        shared.shared_ = true;
        return shared;
    }();
    return api;
}

void RemoteStubCacheApi::SetBaseAddress(std::string address) {
    std::lock_guard lock(addressMutex);
    sharedAddress = std::move(address);
}

std::string RemoteStubCacheApi::BaseAddress() {
    std::lock_guard lock(addressMutex);
    return sharedAddress;
}

RemoteStubCacheApi::RemoteStubCacheApi(std::string baseAddress) : baseAddress_(std::move(baseAddress)) {}

// The future comes from std::async, so destroying it waits for the exchange to finish; request a
// stop to shorten that wait.
std::future<std::optional<std::vector<StubId>>>
RemoteStubCacheApi::CheckAsync(std::u16string kind, std::vector<StubId> ids, std::stop_token cancel) const {
    // The exchange blocks for up to 3 s, so it runs on a thread of its own, not on the shared pool.
    // It takes the address with it: the answer may be awaited after this client is gone.
    return std::async(std::launch::async, [address = Address(), kind = std::move(kind), ids = std::move(ids),
                                           cancel] { return CheckAt(address, kind, ids, cancel); });
}

std::optional<std::vector<StubId>> RemoteStubCacheApi::Check(std::u16string_view kind, const std::vector<StubId>& ids,
                                                             std::stop_token cancel) const {
    return CheckAt(Address(), kind, ids, cancel);
}

std::string RemoteStubCacheApi::Address() const {
    return shared_ ? BaseAddress() : baseAddress_;
}

std::optional<std::vector<StubId>> RemoteStubCacheApi::CheckAt(const std::string& address, std::u16string_view kind,
                                                               const std::vector<StubId>& ids, std::stop_token cancel) {
    // Holds a list with no elements, which differs from nullopt: nullopt is returned only when the
    // service answers JSON null.
    std::optional<std::vector<StubId>> empty(std::in_place);
    if (address.empty() || !HasHttpScheme(address) || !IsSafeKind(kind) || cancel.stop_requested())
        return empty;
    InitializeCurl();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return empty;
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
    for (const char* header : {"Content-Type: application/json; charset=utf-8", "Expect:"}) {
        // On failure the old list is untouched and still owned by `headers`. The blank "Expect:"
        // stops curl from adding its own Expect header and waiting for a go-ahead before sending
        // the body.
        curl_slist* list = curl_slist_append(headers.get(), header);
        if (!list)
            return empty;
        // Append returns the head of the same list, so ownership is released first; a plain reset
        // would free the list just extended.
        headers.release();
        headers.reset(list);
    }
    const std::string url = address + "/cache/" + text::Utf16ToUtf8(kind) + "/check";
    // Curl keeps only a pointer to the POST data, so this string must live until the transfer is
    // over.
    const std::string body = LibraryNodeContentContext::Write(ids);
    Transfer transfer;
    transfer.cancel = cancel;
    CURL* c = curl.get();
    // The chain stops at the first option that is refused, and then nothing is sent, so a request
    // can't go out without its limits and certificate checks.
    bool ok = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, kTimeoutMilliseconds) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerSize)) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress) == CURLE_OK &&
              curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    if (!ok || curl_easy_perform(c) != CURLE_OK || transfer.tooLarge)
        return empty;
    long status = 0;
    // Redirects aren't followed, so a 302 arrives here as a status outside 200 to 299 and gives
    // the empty list.
    if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 200 || status > 299)
        return empty;
    if (transfer.body.empty())
        return empty;
    // An answer of the wrong shape throws in the reader; it counts as a failed check and doesn't
    // reach the caller.
    try {
        return LibraryNodeContentContext::ReadStubIds(std::move(transfer.body));
    } catch (const std::exception&) {
        return empty;
    }
}

} // namespace quorvale::php::library
