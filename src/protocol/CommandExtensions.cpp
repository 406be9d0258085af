/*
 * Combines two optional commands into one, trying the simplest cases first: the same or a missing
 * command, then equal commands, then two spans that can be joined. The output is cleared at the
 * start, so it is empty whenever the result is false.
 */
#include "protocol/CommandExtensions.h"

#include "protocol/WellKnownCommands.h"
#include "text/Utf.h"

#include <algorithm>

namespace quorvale::languageserver::protocol {

using php::syntax::Span;

bool CommandExtensions::TryCombine(const Command* a, const Command* b, std::optional<Command>& combined) {
    combined.reset();
    // Two null pointers land here too and succeed with no combined command.
    if (a == b) {
        if (a)
            combined = *a;
        return true;
    }
    if (!a) {
        combined = *b;
        return true;
    }
    if (!b) {
        combined = *a;
        return true;
    }
    // Titles are not compared; when they differ, the first command's title is kept.
    if (a->command == b->command && a->arguments == b->arguments) {
        combined = *a;
        return true;
    }
    if (a->command == WellKnownCommands::FormatCode && a->arguments && b->arguments && a->arguments->size() == 3 &&
        b->arguments->size() == 3) {
        std::optional<std::u16string> codeA, codeB;
        Span spanA, spanB;
        if (WellKnownCommands::UnpackFormatCode(a->arguments, codeA, spanA) &&
            WellKnownCommands::UnpackFormatCode(b->arguments, codeB, spanB) && codeA == codeB) {
            // Spans from 10 to 20 and from 15 to 30 become 10 to 30. Any text lying between two
            // separate spans is covered as well.
            int32_t start = std::min(spanA.Start(), spanB.Start());
            int32_t end = std::max(spanA.End(), spanB.End());
            combined =
                Command(a->title, a->command,
                        std::vector<std::optional<std::u16string>>{codeA, text::AsciiToUtf16(std::to_string(start)),
                                                                   text::AsciiToUtf16(std::to_string(end))});
            return true;
        }
    }
    return false;
}

} // namespace quorvale::languageserver::protocol
