/*
 * Answers a directive name with its one-line summary, or with nullopt when the name is unknown. A
 * lookup first cuts the culture down to its language, asks for a translation table of that
 * language, and falls back to the neutral table. The neutral table is built once, on the first
 * lookup that needs it, and is not changed afterwards. The interface culture is the one piece of
 * mutable state, and a mutex guards it.
 */
#include "blade/keywords/BladeKeywords.h"

#include <mutex>
#include <unordered_map>

namespace quorvale::php::blade::keywords {

namespace {

using Texts = std::unordered_map<std::u16string_view, std::u16string_view>;

// Keys and texts are views of string literals, which live as long as the program, so a view handed
// out by GetString stays valid. The static local is initialised once even when several threads ask
// first together.
const Texts& NeutralTexts() {
    // Keys compare exactly, case included: hasSection is found, hassection is not.
    static const Texts texts = {
        {u"section", u"Defines a named section of content."},
        {u"endsection", u"Ends a section."},
        {u"yield", u"Displays the contents of a given section."},
        {u"extends", u"Specifies the parent layout."},
        {u"show", u"Ends and immediately displays a section."},
        {u"parent", u"Displays the content of the parent section."},
        {u"component", u"Calls a layout component defined in a separate file."},
        {u"endcomponent", u"Ends a component."},
        {u"slot", u"Defines a named component parameter."},
        {u"endslot", u"Ends a slot."},
        {u"json", u"Encodes a text as JSON using the 'json_encode' function."},
        {u"if", u"Evaluates a template based on a condition."},
        {u"elseif", u"Evaluates an alternate condition"},
        {u"else", u"Defines the alternate layout used when a condition is false."},
        {u"endif", u"Ends an if."},
        {u"unless", u"Evaluates the next part of the template only if the condition is false."},
        {u"endunless", u"Ends an unless section."},
        {u"isset", u"Evaluates the next part of the template only if the passed variable is set."},
        {u"endisset", u"Ends an isset section."},
        {u"empty", u"Evaluates the next part of the template only if the passed variable contains an empty value."},
        {u"endempty", u"Ends an empty section."},
        {u"auth", u"Evaluates the next part of the template only if the passed user name is authenticated."},
        {u"endauth", u"Ends an auth section."},
        {u"guest", u"Evaluates the next part of the template only if the passed user name is not authenticated."},
        {u"endguest", u"Ends a guest section."},
        {u"hasSection", u"Evaluates the next part of the template only if the passed section has content."},
        {u"switch", u"Evaluates a template based on a passed value, with multiple branches."},
        {u"case", u"Represents a single branch of a switch construct."},
        {u"default", u"Default branch of a switch construct evaluated when no case was selected."},
        {u"endswitch", u"Ends a switch."},
        {u"for", u"Loop that iterates when the condition is true, with a control variable."},
        {u"endfor", u"Ends a for"},
        {u"foreach", u"Loop that evaluates every item in a collection."},
        {u"endforeach", u"Ends a foreach."},
        {u"while", u"Loop that iterates as long as the condition is true."},
        {u"endwhile", u"Ends a while."},
        {u"forelse", u"For loop with an 'empty' clause evaluated when the passed collection is empty."},
        {u"endforelse", u"Ends a forelse."},
        {u"continue", u"Terminates the current loop iteration and continues with the next iteration."},
        {u"break", u"Terminates the current loop iteration and the entire loop."},
        {u"php", u"Executes a block of PHP code directly in the template."},
        {u"endphp", u"Ends a PHP block."},
        {u"include", u"Includes a Blade view from within another view."},
        {u"includeIf",
         u"Includes a Blade view from within another view without reporting an error if the view does not exist."},
        {u"includeWhen", u"Includes a Blade view from within another view based on a condition."},
        {u"includeFirst", u"Includes the first existing Blade view from a given array of views."},
        {u"each", u"Renders each view in the passed array of views."},
        {u"stack", u"Renders the complete stack contents of a named stack."},
        {u"push", u"Pushes a value onto a named stack."},
        {u"endpush", u"Ends a push."},
        {u"prepend", u"Pushes an item to the front of the stack before it is rendered."},
        {u"endprepend", u"Ends a prepend section."},
        {u"inject", u"Retrieves a service from the Laravel service container."},
        {u"verbatim", u"Verbatim section automatically adds the @ prefix before the @{{ ... }} statements."},
        {u"endverbatim", u"Ends a verbatim section."},
    };
    return texts;
}

// Translations by language; none are shipped yet, so every culture reads the
// neutral texts.
const Texts* TranslatedTexts(std::u16string_view) {
    // Null means that the language has no table, which sends GetString on to the neutral texts.
    return nullptr;
}

// Guards uiCulture; both the read and the write of the string take it.
std::mutex cultureLock;
std::u16string uiCulture;

} // namespace

std::optional<std::u16string_view> BladeKeywords::GetString(std::u16string_view key, std::u16string_view culture) {
    // The part before the first hyphen picks the language: es-ES gives es. Without a hyphen find
    // returns npos and substr keeps the whole text, so de stays de, and an empty culture stays
    // empty and skips the translations.
    auto language = culture.substr(0, culture.find(u'-'));
    if (const Texts* translated = language.empty() ? nullptr : TranslatedTexts(language)) {
        // A translated table may lack a key; the lookup then goes on to the neutral text instead
        // of failing.
        if (auto found = translated->find(key); found != translated->end())
            return found->second;
    }
    const Texts& neutral = NeutralTexts();
    if (auto found = neutral.find(key); found != neutral.end())
        return found->second;
    return std::nullopt;
}

std::optional<std::u16string_view> BladeKeywords::GetString(std::u16string_view key) {
    // The culture is a temporary copy that lives until the call returns. The result does not refer
    // to it, since it views a stored text.
    return GetString(key, UICulture());
}

// Returns a copy made under the lock, so a caller never holds a reference to a string that another
// thread is replacing.
std::u16string BladeKeywords::UICulture() {
    std::lock_guard lock(cultureLock);
    return uiCulture;
}

void BladeKeywords::SetUICulture(std::u16string culture) {
    std::lock_guard lock(cultureLock);
    uiCulture = std::move(culture);
}

} // namespace quorvale::php::blade::keywords
