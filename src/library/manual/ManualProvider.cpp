#include "library/manual/ManualProvider.h"

#include "library/manual/FileNotFoundException.h"
#include "library/manual/ManualResources.h"
#include "library/manual/model/ContentJsonContext.h"
#include "text/Utf.h"

namespace quorvale::php::manual {

namespace {

constexpr std::string_view ResourcesPart = ".Resources.";
constexpr std::string_view JsonPart = ".json";

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

} // namespace

std::optional<std::u16string> ManualProvider::BookNameOf(std::string_view resourceName) {
    std::string lower = LowerAscii(resourceName);
    size_t resources = lower.find(LowerAscii(ResourcesPart));
    size_t json = lower.rfind(JsonPart);
    if (resources == std::string::npos || resources == 0 || json == std::string::npos || json == 0)
        return std::nullopt;
    size_t start = resources + ResourcesPart.size();
    if (json < start)
        return std::nullopt;
    return text::Utf8ToUtf16(resourceName.substr(start, json - start));
}

void ManualProvider::BookNames::iterator::Settle() {
    auto resources = ManualResources();
    for (; index_ < resources.size(); ++index_) {
        if (auto name = BookNameOf(resources[index_].GetName())) {
            current_ = std::move(*name);
            return;
        }
    }
    current_.clear();
}

ManualProvider::BookNames::iterator ManualProvider::BookNames::end() const {
    iterator it;
    it.index_ = ManualResources().size();
    return it;
}

std::unique_ptr<ManualJsonStream> ManualProvider::GetManualJsonStream(std::optional<std::u16string_view> bookName) {
    std::string name(ResourcePrefix);
    name += ResourcesPart;
    name += bookName ? text::Utf16ToUtf8(*bookName) : std::string("default");
    name += ".json.gz";
    for (const ManualResource& resource : ManualResources()) {
        if (resource.GetName() == name)
            return std::make_unique<ManualJsonStream>(resource.GetData());
    }
    throw FileNotFoundException("Resource '" + name + "' was not found.");
}

std::optional<model::Content> ManualProvider::GetManual(std::optional<std::u16string_view> bookName) {
    auto stream = GetManualJsonStream(bookName);
    std::string json = stream->ReadToEnd();
    stream->Close();
    return model::ContentJsonContext::Default().Read(std::move(json));
}

} // namespace quorvale::php::manual
