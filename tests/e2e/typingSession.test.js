'use strict';
// A typing session on a large real PHP file ends with the diagnostics of a
// fresh open of the final text.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { LspSession, sleep } = require('./lspSession');
const { corpusFiles } = require('./corpusFiles');

function firstFileOfLines(minimum) {
    for (const { file } of corpusFiles()) {
        const text = fs.readFileSync(file, 'utf8');
        if (text.split('\n').length - (text.endsWith('\n') ? 1 : 0) >= minimum) return { file, text };
    }
    return null;
}

function positionAt(text, offset) {
    const before = text.slice(0, offset);
    const line = before.split('\n').length - 1;
    return { line, character: offset - (before.lastIndexOf('\n') + 1) };
}

// 200 keystrokes at the start of the middle line: typed characters and
// backspaces, each its own incremental change.
function keystrokes(text) {
    const lines = text.split('\n');
    let cursor = lines.slice(0, Math.floor(lines.length / 2)).join('\n').length + 1;
    const typed = "$qvTyped = strlen('abc') + count([1, 2, 3]) * ;\n";
    const edits = [];
    let current = text;
    const type = (ch) => {
        const at = positionAt(current, cursor);
        edits.push({ range: { start: at, end: at }, text: ch });
        current = current.slice(0, cursor) + ch + current.slice(cursor);
        cursor += ch.length;
    };
    const backspace = () => {
        const start = positionAt(current, cursor - 1);
        const end = positionAt(current, cursor);
        edits.push({ range: { start, end }, text: '' });
        current = current.slice(0, cursor - 1) + current.slice(cursor);
        cursor -= 1;
    };
    while (edits.length < 195) {
        for (const ch of typed) {
            if (edits.length >= 195) break;
            type(ch);
        }
        for (let i = 0; i < 12 && edits.length < 195; ++i) backspace();
    }
    // The session ends inside a statement that does not parse yet.
    for (const ch of '$z = ') type(ch);
    return { edits: edits.slice(0, 200), final: current };
}

test('200 incremental edits on a 5,000-line corpus file end as a fresh open of the final text', async (t) => {
    const corpus = firstFileOfLines(5000);
    if (!corpus) {
        if (process.env.CI === 'true') assert.fail('no corpus file of at least 5,000 lines');
        t.skip('no corpus file of at least 5,000 lines');
        return;
    }
    const { edits, final } = keystrokes(corpus.text);
    assert.strictEqual(edits.length, 200);
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const uri = 'file:///e2e/typing/' + path.basename(corpus.file);
        session.open(uri, corpus.text);
        edits.forEach((edit, i) => session.change(uri, i + 2, [edit]));
        // Answered after every edit was applied; it parses the newest text.
        await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
        const afterEdits = session.notifications.length;
        await session.waitForDiagnostics(uri, () => true, 10000, afterEdits).catch(() => null);
        await sleep(1500);
        const typed = session.publishes(uri).pop();

        const freshUri = 'file:///e2e/typing/fresh-' + path.basename(corpus.file);
        session.open(freshUri, final);
        const fresh = await session.waitForDiagnostics(freshUri);
        assert.ok(fresh.diagnostics.length > 0, 'the final text has a syntax error');
        assert.ok(typed, 'the typed document was published');
        assert.deepStrictEqual(typed.diagnostics, fresh.diagnostics, corpus.file);
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});
