/*
 * Holds the catalogue of known directives as one read-only vector that is built on first use.
 * Build appends the entries one by one, and that order is the order callers see. All hands out a
 * span over the static vector, so the entries stay in place for the rest of the program.
 */
#include "blade/keywords/KnownBladeKeywords.h"

#include <vector>

namespace quorvale::php::blade::keywords {

namespace {

// The documentation addresses are not supplied yet; every link is empty.
std::vector<BladeKeywordMeta> Build() {
    std::vector<BladeKeywordMeta> all;
    // Trailing arguments may be left out: a bare name gets empty snippets and is not conditional.
    // The views are copied into strings that the entry owns, and the link is passed as an empty
    // string.
    auto add = [&all](std::u16string_view name, std::u16string_view snippet = {}, std::u16string_view selection = {},
                      bool conditional = false) {
        all.push_back(BladeKeywordMeta(std::u16string(name), std::u16string(), std::u16string(snippet),
                                       std::u16string(selection), conditional));
    };
    // In the snippets $1 is the first stop to fill in, $0 the final caret position, and
    // $TM_SELECTED_TEXT the text being wrapped.
    add(u"section", u"@section($1)\n$0\n@endsection", u"@section($1)\n$TM_SELECTED_TEXT$0\n@endsection");
    add(u"endsection");
    add(u"yield");
    add(u"extends");
    add(u"show");
    add(u"parent");
    add(u"component", u"@component($1)\n$0\n@endcomponent", u"@component($1)\n$TM_SELECTED_TEXT$0\n@endcomponent");
    add(u"endcomponent");
    add(u"slot");
    add(u"endslot");
    add(u"json", u"@json($0)");
    add(u"js", u"@js($0)");
    add(u"if", u"@if ($1)\n$0\n@endif", u"@if ($1)\n$TM_SELECTED_TEXT$0\n@endif", true);
    add(u"elseif");
    add(u"else");
    add(u"endif");
    add(u"unless");
    add(u"endunless");
    add(u"isset");
    add(u"endisset");
    add(u"empty");
    add(u"endempty");
    // Conditional without snippets: the two empty braces keep the flag in its fourth place.
    add(u"auth", {}, {}, true);
    add(u"endauth");
    add(u"guest", {}, {}, true);
    add(u"endguest");
    add(u"hasSection");
    add(u"switch");
    add(u"case");
    add(u"default");
    add(u"endswitch");
    add(u"for", u"@for ($1)\n$0\n@endfor", u"@for ($1;$2;$3)\n$TM_SELECTED_TEXT\n@endfor");
    add(u"endfor");
    add(u"foreach", u"@foreach ($1 as $2)\n$0\n@endforeach", u"@foreach ($1 as $2)\n$TM_SELECTED_TEXT\n@endforeach");
    add(u"endforeach");
    add(u"while", u"@while ($1)\n$0\n@endwhile", u"@while ($1)\n$TM_SELECTED_TEXT\n@endwhile");
    add(u"endwhile");
    add(u"forelse");
    add(u"endforelse");
    add(u"continue");
    add(u"can");
    add(u"endcan");
    add(u"break");
    add(u"php", u"@php\n$0\n@endphp", u"@php\n$TM_SELECTED_TEXT\n@endphp");
    add(u"endphp");
    add(u"include");
    add(u"includeIf");
    add(u"includeWhen");
    add(u"includeFirst");
    add(u"each");
    add(u"stack");
    add(u"push");
    add(u"endpush");
    add(u"prepend");
    add(u"endprepend");
    add(u"inject");
    add(u"verbatim");
    add(u"endverbatim");
    add(u"use", u"@use('$0')");
    add(u"livewire");
    add(u"lang");
    add(u"props");
    add(u"aware");
    add(u"session", u"@session($0)\n@endsession", {}, true);
    add(u"endsession");
    add(u"error", u"@error($0)\n@enderror", {}, true);
    add(u"enderror");
    return all;
}

} // namespace

std::span<const BladeKeywordMeta> KnownBladeKeywords::All() {
    // Initialised once, also when several threads call together.
    static const std::vector<BladeKeywordMeta> all = Build();
    return all;
}

} // namespace quorvale::php::blade::keywords
