#include "ManualBooksSupport.h"

namespace quorvale::php::languageserver::testing {

namespace {

namespace model = manual::model;

model::Function Function(std::u16string name, std::optional<std::u16string> page = std::nullopt) {
    model::Function function;
    function.Name = std::move(name);
    function.Uri = std::move(page);
    return function;
}

} // namespace

bool ReadTinyBooks(std::u16string_view name, model::Content& content) {
    if (name == u"tiny") {
        // A function whose page is the class's page tells the kinds apart.
        content.Functions = std::vector<model::Function>{
            Function(u"tiny_len"), Function(u"tiny_php", u"function.tiny-php.php"),
            Function(u"tiny_html", u"function.tiny-html.html"), Function(u"thing", u"class.thing")};
        model::Type type;
        type.Name = u"Thing";
        type.Methods = std::vector<model::Function>{Function(u"run")};
        // A class whose name ends like a kind word: its methods' pages
        // ("thingfunction.call") are no function pages.
        model::Type named;
        named.Name = u"ThingFunction";
        named.Methods = std::vector<model::Function>{Function(u"call")};
        content.Types = std::vector<model::Type>{type, named};
        return true;
    }
    if (name == u"other") {
        content.Functions = std::vector<model::Function>{Function(u"other_fn")};
        return true;
    }
    return false;
}

} // namespace quorvale::php::languageserver::testing
