#include "services/ExcludeCollection.h"

namespace quorvale::php::languageserver::utils {
namespace {

bool IsSeparator(char16_t c) noexcept {
    return c == u'/' || c == u'\\';
}

} // namespace

ExcludeCollection::ExcludeCollection(std::vector<std::u16string> baseNames)
    : baseNames_(std::move(baseNames)), state_(nullptr) {
    Publish(Fresh());
}

const std::vector<std::u16string>& ExcludeCollection::DefaultIgnoredNames() {
    static const std::vector<std::u16string> names{
        u".git",           u".github",  u".svn",  u".hg",          u".DS_Store", u".vs", u".vscode",
        u".vscode-server", u".history", u".idea", u"node_modules", u".",         u"..",  u"$Recycle.Bin"};
    return names;
}

std::shared_ptr<ExcludeCollection::State> ExcludeCollection::Fresh() const {
    auto state = std::make_shared<State>();
    state->Names = std::make_shared<ReadOnlySpanCharSet>();
    state->Names->TryAddRange(baseNames_);
    return state;
}

void ExcludeCollection::Add(State& state, std::u16string_view glob) {
    if (glob.empty() || glob == u"." || glob == u"..")
        return;
    if (const std::size_t open = glob.find(u'{'); open != std::u16string_view::npos) {
        const std::size_t close = glob.find(u'}', open + 1);
        if (close == std::u16string_view::npos)
            return;
        const std::u16string_view before = glob.substr(0, open), after = glob.substr(close + 1);
        const std::u16string_view alternatives = glob.substr(open + 1, close - open - 1);
        std::size_t start = 0;
        while (start <= alternatives.size()) {
            std::size_t comma = alternatives.find(u',', start);
            if (comma == std::u16string_view::npos)
                comma = alternatives.size();
            if (comma > start) {
                std::u16string expanded(before);
                expanded += alternatives.substr(start, comma - start);
                expanded += after;
                Add(state, expanded);
            }
            start = comma + 1;
        }
        return;
    }
    if (glob.size() > 3 && glob.substr(0, 2) == u"**" && IsSeparator(glob[2])) {
        std::u16string_view name = glob.substr(3);
        while (!name.empty() && name.back() == u'/')
            name.remove_suffix(1);
        while (!name.empty() && name.back() == u'\\')
            name.remove_suffix(1);
        if (name.find_first_of(u"*?/\\{[") == std::u16string_view::npos)
            state.Names->TryAdd(name);
    }
    SubPathMatcher matcher;
    if (SubPathMatchFactory::TryCreateMatcher(glob, matcher))
        state.Matchers.push_back(std::move(matcher));
}

void ExcludeCollection::AddExclude(std::u16string_view glob) {
    AddExcludes(std::initializer_list<std::u16string_view>{glob});
}

void ExcludeCollection::AddExcludes(std::initializer_list<std::u16string_view> globs) {
    AddExcludes<std::initializer_list<std::u16string_view>>(globs);
}

void ExcludeCollection::Clear() {
    Publish(Fresh());
}

bool ExcludeCollection::IsExcluded(std::u16string_view relativePath) const {
    std::shared_ptr<const State> state = state_.Load();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= relativePath.size(); ++i)
        if (i == relativePath.size() || IsSeparator(relativePath[i])) {
            if (state->Names->Contains(relativePath.substr(start, i - start)))
                return true;
            start = i + 1;
        }
    for (const SubPathMatcher& matcher : state->Matchers)
        if (matcher(relativePath))
            return true;
    return false;
}

} // namespace quorvale::php::languageserver::utils
