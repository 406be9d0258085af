// The PHP text that stands for each directive the projection understands:
// alternative-syntax conditions and loops, switches, and calls of the
// framework functions behind layout, include and attribute directives.
#pragma once

#include "blade/BladeBlock.h"
#include "blade/BladeToken.h"

#include <functional>
#include <span>
#include <string_view>

namespace quorvale::php::blade {

class BladeBlockParser;

/// Threading: built once on first use, read-only afterwards.
class BladeDirectiveProjections {
public:
    using Projection = std::function<BladeBlock(const BladeBlockParser& parser, const BladeToken& token)>;

    struct Entry {
        std::u16string_view Name;
        Projection Project;
    };

    /// The projection of a directive name without "@", ignoring case; null when
    /// the table has no such name.
    static const Projection* TryGet(std::u16string_view name);
    /// Every entry in the order the table is built.
    static std::span<const Entry> Entries();

    /// The `$loop` declaration that follows a "@foreach" head.
    static constexpr std::u16string_view LoopDeclaration =
        u":\n/** @var "
        u"object{first:mixed,last:mixed,index:int,iteration:int,count:int,depth:int,parent:mixed,even:bool,odd:bool}"
        u" $loop */\n";
};

} // namespace quorvale::php::blade
