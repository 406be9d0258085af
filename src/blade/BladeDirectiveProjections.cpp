/*
 * Maps directive names to functions that build the PHP block for a token. Fixed, Guarded and
 * LoopJump produce these functions from pieces of text, and the Table constructor registers them
 * under their names. TryGet looks a name up through an upper-case index, and the block parser then
 * calls the result with the tag token. The argument span includes its parentheses, so most
 * call-like prefixes end right before the opening one. A block's own span covers the "@name"
 * alone, while the argument is its content.
 */
#include "blade/BladeDirectiveProjections.h"

#include "blade/BladeBlockParser.h"
#include "blade/FakeFunctions.h"
#include "text/Unicode.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::blade {

using syntax::Span;

namespace {

// Whether the block copies the directive's argument. With None, an argument present in the
// template is ignored.
enum class Content { Argument, None };

BladeDirectiveProjections::Projection Fixed(std::u16string prefix, Content content, std::u16string suffix,
                                            BladeBlockType type = BladeBlockType::PHP) {
    // The closure owns its texts and copies them into each block, since one projection serves many
    // tokens.
    return [prefix = std::move(prefix), content, suffix = std::move(suffix), type](const BladeBlockParser&,
                                                                                   const BladeToken& token) {
        return BladeBlock{prefix, suffix, type, token.Span,
                          content == Content::Argument ? token.Argument : Span::Invalid()};
    };
}

// With and without an argument the head differs.
BladeDirectiveProjections::Projection Guarded(std::u16string withArgument, std::u16string without,
                                              std::u16string suffix) {
    // @auth('web') gives "if ( auth()->guard(('web'))->check() ):", a bare "@auth" gives "if (
    // auth()->check() ):". In the bare case the content span is invalid and adds nothing between
    // head and suffix.
    return [withArgument = std::move(withArgument), without = std::move(without),
            suffix = std::move(suffix)](const BladeBlockParser&, const BladeToken& token) {
        return BladeBlock{token.Argument.IsValid() ? withArgument : without, suffix, BladeBlockType::PHP, token.Span,
                          token.Argument};
    };
}

// "(2)" is a loop level; any other argument is a condition, as in
// "@continue($i > 2)", and the jump happens only when it holds (a condition
// used as a level is rejected by PHP).
bool IsLoopLevel(std::u16string_view argument) noexcept {
    if (argument.size() < 2)
        return false;
    // Drops the parentheses, so "( 2 )" is tested as "2".
    auto inner = text::TrimWhiteSpace(argument.substr(1, argument.size() - 2));
    if (inner.empty())
        return false;
    bool nonZero = false;
    for (char16_t c : inner) {
        if (c < u'0' || c > u'9')
            return false;
        // PHP accepts only positive levels, so a number made of zeros is treated as a condition;
        // "10" passes because of its first digit.
        nonZero = nonZero || c != u'0';
    }
    return nonZero;
}

BladeDirectiveProjections::Projection LoopJump(std::u16string keyword) {
    return [keyword = std::move(keyword)](const BladeBlockParser& parser, const BladeToken& token) {
        // "@break($i > 2)" becomes "if($i > 2) break;", while "@break(2)" becomes "break(2);" and
        // a bare "@break" becomes "break;".
        if (token.Argument.IsValid() && token.Argument.Length() > 2 && !IsLoopLevel(parser.TextOf(token.Argument)))
            return BladeBlock{u"if", u" " + keyword + u";", BladeBlockType::PHP, token.Span, token.Argument};
        return BladeBlock{keyword, u";", BladeBlockType::PHP, token.Span, token.Argument};
    };
}

std::u16string Text(const syntax::Name& name) {
    return std::u16string(name.View());
}

// The index stores positions and not pointers, so it does not depend on where the vector keeps its
// entries.
struct Table {
    std::vector<BladeDirectiveProjections::Entry> entries;
    std::unordered_map<std::u16string, size_t> byUpperName;

    Table() {
        using C = Content;
        // The entry keeps a view of the name, not a copy, so names passed here must live as long
        // as the table; string literals do.
        auto add = [this](std::u16string_view name, BladeDirectiveProjections::Projection projection) {
            entries.push_back({name, std::move(projection)});
        };
        const std::u16string endif = u"endif;";
        add(u"if", Fixed(u"if", C::Argument, u":"));
        add(u"elseif", Fixed(u"elseif", C::Argument, u":"));
        add(u"else", Fixed(u"else:", C::None, u""));
        add(u"endif", Fixed(endif, C::None, u""));
        // The argument keeps its own parentheses inside the negation: "@unless($a)" becomes "if
        // (!($a)):".
        add(u"unless", Fixed(u"if (!", C::Argument, u"):"));
        add(u"endunless", Fixed(endif, C::None, u""));
        add(u"isset", Fixed(u"if (isset(", C::Argument, u")):"));
        add(u"endisset", Fixed(endif, C::None, u""));
        add(u"auth", Guarded(u"if ( auth()->guard(", u"if ( auth(", u")->check() ):"));
        add(u"endauth", Fixed(endif, C::None, u""));
        add(u"guest", Guarded(u"if ( !auth()->guard(", u"if ( !auth(", u")->check() ):"));
        add(u"endguest", Fixed(endif, C::None, u""));
        add(u"can", Fixed(u"if ( auth()->user()->can", C::Argument, u" ):"));
        add(u"endcan", Fixed(u"endif", C::None, u";"));
        add(u"canany", Fixed(u"if ( auth()->user()->canAny", C::Argument, u" ):"));
        add(u"endcanany", Fixed(u"endif", C::None, u";"));
        add(u"for", Fixed(u"for", C::Argument, u":"));
        add(u"endfor", Fixed(u"endfor;", C::Argument, u""));
        // The suffix starts with the colon that completes the head; the comment after it declares
        // $loop for the loop body.
        add(u"foreach", Fixed(u"foreach", C::Argument, std::u16string(BladeDirectiveProjections::LoopDeclaration)));
        add(u"endforeach", Fixed(u"endforeach;", C::None, u""));
        // A forelse is projected as a plain foreach. Its bare "@empty" yields no PHP, so the code
        // of the empty branch remains in the loop body until "@endforelse" closes it.
        add(u"forelse", Fixed(u"foreach", C::Argument, u":"));
        add(u"endforelse", Fixed(u"endforeach;", C::None, u""));
        add(u"empty", [](const BladeBlockParser&, const BladeToken& token) {
            // Inside "@forelse" a bare "@empty" only separates the empty branch.
            if (token.Argument.IsValid())
                return BladeBlock{u"if", u":", BladeBlockType::PHP, token.Span, token.Argument};
            return BladeBlock{u"", u"", BladeBlockType::String, token.Span, token.Argument};
        });
        add(u"endempty", Fixed(endif, C::None, u""));
        add(u"while", Fixed(u"while", C::Argument, u":"));
        add(u"endwhile", Fixed(u"endwhile;", C::None, u""));
        add(u"production", Fixed(u"if (App::environment(['production']))", C::None, u":"));
        add(u"endproduction", Fixed(endif, C::None, u""));
        add(u"env", Fixed(u"if (App::environment", C::Argument, u"):"));
        add(u"endenv", Fixed(endif, C::None, u""));
        // The trailing space matters: the projection helper recognises a switch head by this exact
        // prefix and then leaves out the semicolon. Change both together.
        add(u"switch", Fixed(u"switch ", C::Argument, u":"));
        add(u"case", Fixed(u"case ", C::Argument, u":"));
        add(u"default", Fixed(u"default", C::None, u":"));
        add(u"endswitch", Fixed(u"endswitch", C::None, u";"));
        add(u"continue", LoopJump(u"continue"));
        add(u"break", LoopJump(u"break"));
        add(u"hasSection", Fixed(uR"(if (\Illuminate\View\Factory::hasSection)", C::Argument, u"):"));
        add(u"sectionMissing", Fixed(uR"(if (\Illuminate\View\Factory::sectionMissing)", C::Argument, u"):"));
        // The assignment gives the body its $value: @session('status') becomes "if ($value =
        // (session('status'))):".
        add(u"session", Fixed(u"if ($value = (session", C::Argument, u")):"));
        add(u"endsession", Fixed(endif, C::None, u""));
        // No condition is opened here. The call is a plain statement followed by a declaration of
        // $message, so "@enderror" unsets the variable and writes no "endif".
        add(u"error", Fixed(Text(FakeFunctions::Error()), C::Argument,
                            u";/** @var string $message The actual error message. */"));
        add(u"enderror", Fixed(u"unset($message);", C::None, u""));
        add(u"section", Fixed(uR"(\Illuminate\View\Factory::startSection)", C::Argument, u";"));
        add(u"endsection",
            Fixed(uR"x(\Illuminate\View\Factory::stopSection()x", C::None, u");", BladeBlockType::String));
        add(u"yield", Fixed(uR"(\Illuminate\View\Factory::yieldContent)", C::Argument, u";"));
        add(u"show", Fixed(uR"x(\Illuminate\View\Factory::yieldContent()x", C::None, u");"));
        add(u"include", Fixed(u"view", C::Argument, u";"));
        add(u"includeIf", Fixed(u"view", C::Argument, u";"));
        add(u"includeWhen", Fixed(uR"(\Illuminate\View\Factory::renderWhen)", C::Argument, u";"));
        add(u"includeUnless", Fixed(uR"(\Illuminate\View\Factory::renderUnless)", C::Argument, u";"));
        add(u"includeFirst", Fixed(uR"(\Illuminate\View\Factory::first)", C::Argument, u";"));
        add(u"each", Fixed(uR"(echo \Illuminate\View\Factory::renderEach)", C::Argument, u";"));
        add(u"lang", Fixed(uR"(echo \Illuminate\Translation\Translator::get)", C::Argument, u";"));
        // The attribute directives are complete statements with braces, so they have no closing
        // directive: "@checked($a)" becomes "if($a) { echo 'checked'; }".
        add(u"checked", Fixed(u"if", C::Argument, u" { echo 'checked'; }"));
        add(u"selected", Fixed(u"if", C::Argument, u" { echo 'select'; }"));
        add(u"disabled", Fixed(u"if", C::Argument, u" { echo 'disabled'; }"));
        add(u"readonly", Fixed(u"if", C::Argument, u" { echo 'readonly'; }"));
        add(u"required", Fixed(u"if", C::Argument, u" { echo 'required'; }"));
        add(u"class", Fixed(u"echo Arr::toCssClasses", C::Argument, u";"));
        add(u"style", Fixed(u"echo Arr::toCssStyles", C::Argument, u";"));
        add(u"json", Fixed(u"echo json_encode", C::Argument, u";"));
        // The suffix chains onto the call: "@js($a)" becomes "echo
        // \Illuminate\Support\Js::from($a)->toHtml();".
        add(u"js", Fixed(uR"(echo \Illuminate\Support\Js::from)", C::Argument, u"->toHtml();"));
        add(u"vite", Fixed(uR"(echo \Illuminate\Foundation\Vite::__invoke)", C::Argument, u";"));
        add(u"filamentScripts",
            Fixed(uR"(echo \Filament\Support\Facades\FilamentAsset::renderScripts)", C::Argument, u";"));
        add(u"filamentStyles",
            Fixed(uR"(echo \Filament\Support\Facades\FilamentAsset::renderStyles)", C::Argument, u";"));
        // These entries add no PHP, but they must exist: a name missing from the table would reach
        // the parser's fallback, which projects an argument as code.
        add(u"verbatim", Fixed(u"", C::None, u"", BladeBlockType::String));
        add(u"endverbatim", Fixed(u"", C::None, u"", BladeBlockType::String));
        add(u"once", Fixed(u"", C::None, u"", BladeBlockType::String));
        add(u"endonce", Fixed(u"", C::None, u"", BladeBlockType::String));
        // The opening parenthesis in the prefix wraps the whole make(...)->render() chain and is
        // closed by the suffix. The semicolon comes from the helper that joins the blocks.
        add(u"extends",
            Fixed(Text(FakeFunctions::Extends()) + uR"((\Illuminate\View\Factory::make)", C::Argument, u"->render())"));
        // The Use type sends the block to the helper's import branch, which reads the argument and
        // ignores this prefix and suffix.
        add(u"use", Fixed(Text(FakeFunctions::Use()), C::Argument, u";", BladeBlockType::Use));
        add(u"props", Fixed(Text(FakeFunctions::Props()), C::Argument, u";"));
        add(u"aware", Fixed(Text(FakeFunctions::Aware()), C::Argument, u";"));
        add(u"livewire", Fixed(uR"(\Livewire\Livewire::mount)", C::Argument, u";"));
        // Runs after all entries are added. If two names differed only in case, emplace would keep
        // the first.
        for (size_t i = 0; i < entries.size(); ++i)
            byUpperName.emplace(UpperCase(entries[i].Name), i);
    }

    // Used for building the index and for lookups alike; both must fold case the same way or names
    // would not be found.
    static std::u16string UpperCase(std::u16string_view name) {
        std::u16string upper(name);
        for (auto& c : upper)
            c = text::ToUpperSimple(c);
        return upper;
    }
};

const Table& GetTable() {
    // A function-local static is built on the first call, and C++ guarantees that concurrent first
    // calls build it once.
    static const Table table;
    return table;
}

} // namespace

const BladeDirectiveProjections::Projection* BladeDirectiveProjections::TryGet(std::u16string_view name) {
    const Table& table = GetTable();
    auto found = table.byUpperName.find(Table::UpperCase(name));
    // The pointer leads into the static table, whose entries do not change after construction, so
    // callers may keep it.
    return found == table.byUpperName.end() ? nullptr : &table.entries[found->second].Project;
}

std::span<const BladeDirectiveProjections::Entry> BladeDirectiveProjections::Entries() {
    return GetTable().entries;
}

} // namespace quorvale::php::blade
