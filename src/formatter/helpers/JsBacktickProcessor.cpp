/*
 * Scans script text stretch by stretch and tracks whether the read position is inside a template
 * literal. ParseToEnd calls ParseJavascript repeatedly; each call dispatches on state_ to one
 * scanner, which consumes characters until the state changes or the text runs out. state_,
 * interpolations_, braceDepth_ and quote_ outlive a stretch, so Reset moves on to the next text
 * while Clear forgets the open literal.
 */
#include "formatter/helpers/JsBacktickProcessor.h"

#include "text/Exceptions.h"

#include <string>

namespace quorvale::php::formatter::helpers {

// Leaves text_ and position_ alone; Reset sets those.
void JsBacktickProcessor::Clear() noexcept {
    state_ = JavascriptState::OutOfString;
    interpolations_ = 0;
    braceDepth_ = 0;
    quote_ = 0;
}

void JsBacktickProcessor::ParseJavascript() {
    switch (state_) {
    case JavascriptState::OutOfString:
        ParseOutOfString();
        return;
    case JavascriptState::InBacktickString:
        // InBacktickString covers both literal text and "${...}" code; the count tells them apart,
        // which is also how scanning returns to the expression after a quoted string closes.
        if (interpolations_ > 0)
            ParseInInterpolationExpression();
        else
            ParseInBacktickString();
        return;
    case JavascriptState::InString:
        ParseInString();
        return;
    }
    throw InvalidOperationException("Unknown state: " + std::to_string(static_cast<int32_t>(state_)));
}

void JsBacktickProcessor::ParseToEnd() {
    bool idle = false;
    while (position_ < text_.size()) {
        std::size_t before = position_;
        JavascriptState state = state_;
        ParseJavascript();
        // A stretch that consumed nothing is tried once more, then given up.
        if (position_ == before && state == state_) {
            if (idle)
                return;
            idle = true;
        } else {
            idle = false;
        }
    }
}

void JsBacktickProcessor::ParseOutOfString() noexcept {
    for (int32_t c = Read(); c != -1; c = Read())
        if (c == u'`') {
            state_ = JavascriptState::InBacktickString;
            return;
        }
}

void JsBacktickProcessor::ParseInBacktickString() noexcept {
    for (int32_t c = Read(); c != -1; c = Read()) {
        if (c == u'\\') {
            // Skips the escaped character, so "\`" does not close the literal and "\${" opens
            // nothing.
            Read();
        } else if (c == u'$' && Peek() == u'{') {
            Read();
            ++interpolations_;
            braceDepth_ = 0;
            return;
        } else if (c == u'`') {
            state_ = JavascriptState::OutOfString;
            return;
        }
    }
}

void JsBacktickProcessor::ParseInInterpolationExpression() noexcept {
    for (int32_t c = Read(); c != -1; c = Read()) {
        if (c == u'"' || c == u'\'') {
            quote_ = static_cast<char16_t>(c);
            state_ = JavascriptState::InString;
            return;
        }
        if (c == u'$' && Peek() == u'{') {
            Read();
            ++interpolations_;
            braceDepth_ = 0;
        } else if (c == u'\\') {
            Read();
        } else if (c == u'{') {
            ++braceDepth_;
        } else if (c == u'}') {
            // With "${ {a} }" the inner brace raises the depth to 1, the first "}" lowers it to 0,
            // and the second ends the interpolation.
            if (braceDepth_ > 0) {
                --braceDepth_;
            } else if (--interpolations_ == 0) {
                return;
            }
        } else if (c == u'`') {
            return;
        }
    }
}

void JsBacktickProcessor::ParseInString() noexcept {
    for (int32_t c = Read(); c != -1; c = Read()) {
        if (c == u'\\') {
            Read();
        } else if (c == quote_) {
            state_ = JavascriptState::InBacktickString;
            return;
        }
    }
}

} // namespace quorvale::php::formatter::helpers
