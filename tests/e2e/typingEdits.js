'use strict';
// The keystrokes of the session in typingSession.test.js, for any text: 200
// incremental changes at the start of the middle line, typed characters and
// backspaces, ending inside a statement that does not parse yet.
const TYPED = "$qvTyped = strlen('abc') + count([1, 2, 3]) * ;\n";

function keystrokes(text) {
    // Every edit lies at or after the start of the middle line, so positions
    // are counted from there instead of from the start of a large text.
    const lines = text.split('\n');
    const baseLine = Math.floor(lines.length / 2);
    const base = lines.slice(0, baseLine).join('\n').length + 1;
    let current = text;
    let cursor = base;
    const positionAt = (offset) => {
        const between = current.slice(base, offset);
        const breaks = between.split('\n').length - 1;
        const character = breaks ? between.length - (between.lastIndexOf('\n') + 1) : offset - base;
        return { line: baseLine + breaks, character };
    };
    const edits = [];
    const type = (ch) => {
        const at = positionAt(cursor);
        edits.push({ range: { start: at, end: at }, text: ch });
        current = current.slice(0, cursor) + ch + current.slice(cursor);
        cursor += ch.length;
    };
    const backspace = () => {
        const start = positionAt(cursor - 1);
        const end = positionAt(cursor);
        edits.push({ range: { start, end }, text: '' });
        current = current.slice(0, cursor - 1) + current.slice(cursor);
        cursor -= 1;
    };
    while (edits.length < 195) {
        for (const ch of TYPED) {
            if (edits.length >= 195) break;
            type(ch);
        }
        for (let i = 0; i < 12 && edits.length < 195; ++i) backspace();
    }
    for (const ch of '$z = ') type(ch);
    return { edits, final: current };
}

module.exports = { keystrokes };
