'use strict';
// The typing session of typingSession.test.js on the largest corpus file: it
// ends with the diagnostics of a fresh open of the final text, and the folding
// ranges asked for right after the last keystroke come within 3 s; once with
// no workspace folder, once while a workspace that holds the file is indexed.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { isDeepStrictEqual } = require('node:util');
const { corpusFiles } = require('./corpusFiles');
const { keystrokes } = require('./typingEdits');
const { fileUri, startWorkspace, waitForLoad, waitForPublish, request, LOAD_STATUS } = require('./workspace');

function largestCorpusFile(t) {
    const all = corpusFiles();
    if (!all.length) {
        if (process.env.CI === 'true') assert.fail('no corpus files');
        t.skip('no corpus files');
        return null;
    }
    const { file } = all.reduce((a, b) => (b.size > a.size ? b : a));
    return { file, text: fs.readFileSync(file, 'utf8') };
}

// Types into `uri`, asks for its folding ranges, opens the final text fresh
// and waits until the typed document is published as the fresh one is.
async function typingSession(t, session, corpus, uri, indexing = false) {
    const { edits, final } = keystrokes(corpus.text);
    assert.strictEqual(edits.length, 200);
    session.open(uri, corpus.text);
    edits.forEach((edit, i) => session.change(uri, i + 2, [edit]));
    const start = performance.now();
    // Answered after every edit was applied; it parses the newest text.
    const ranges = await request(session, 'textDocument/foldingRange', { textDocument: { uri } });
    const foldingMs = performance.now() - start;
    const loaded = session.notifications.some((n) => n.method === LOAD_STATUS && !n.params.isLoadPending);
    assert.ok(Array.isArray(ranges) && ranges.length > 0, JSON.stringify(ranges).slice(0, 200));

    const freshUri = 'file:///e2e/typing/fresh-' + path.basename(corpus.file);
    session.open(freshUri, final);
    const fresh = await waitForPublish(session, freshUri, () => true, 60000, 0, 'of the fresh open');
    assert.ok(fresh.diagnostics.length > 0, 'the final text has a syntax error');
    await waitForPublish(session, uri, (d) => isDeepStrictEqual(d, fresh.diagnostics), 60000, 0,
        'with the diagnostics of the fresh open');
    t.diagnostic(`${corpus.file} (${corpus.text.length} characters): folding ranges after ${Math.round(foldingMs)} ms` +
        (indexing ? (loaded ? ', after the load was reported done' : ', while the workspace was loading') : ''));
    assert.ok(foldingMs < 3000, `folding ranges after ${Math.round(foldingMs)} ms`);
    // Checked after the exit: nothing published later may differ.
    return () => {
        const last = (u) => session.publishes(u).pop();
        assert.deepStrictEqual(last(uri).diagnostics, last(freshUri).diagnostics, corpus.file);
    };
}

test('200 edits on the largest corpus file end as a fresh open of the final text, folding ranges within 3 s',
    { timeout: 100000 }, async (t) => {
        const corpus = largestCorpusFile(t);
        if (!corpus) return;
        const session = await startWorkspace([]);
        try {
            const check = await typingSession(t, session, corpus, 'file:///e2e/typing/' + path.basename(corpus.file));
            assert.strictEqual(await session.shutdown(), 0);
            check();
        } finally {
            session.dispose();
        }
    });

test('the same session on the file itself while its folder and /usr/share/php are indexed as workspace folders',
    { timeout: 130000 }, async (t) => {
        const corpus = largestCorpusFile(t);
        if (!corpus) return;
        const folders = [path.dirname(corpus.file)].concat(fs.existsSync('/usr/share/php') ? ['/usr/share/php'] : []);
        const session = await startWorkspace(folders);
        try {
            const check = await typingSession(t, session, corpus, fileUri(corpus.file), true);
            // The file read from disk during the load never replaces the editor's text.
            await waitForLoad(session, 90000);
            assert.strictEqual(await session.shutdown(), 0);
            check();
        } finally {
            session.dispose();
        }
    });
