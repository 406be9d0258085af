'use strict';
// Private members of an open file that nothing uses (PHP7104), their
// .editorconfig switch, and what an edit and a close do to the report.
const test = require('node:test');
const assert = require('node:assert');
const { rpc, sleep } = require('./lspSession');
const { makeFolder, withSession, waitForLoad, waitForPublish } = require('./workspace');

const UNUSED = 'PHP7104';
const pick = (diagnostics) => diagnostics.filter((d) => d.code === UNUSED);

const TEXT = '<?php\nclass A {\n    private function unused() {}\n    private function handler() {}\n' +
    '    private const X = 1, Y = 2;\n    private function __construct() {}\n' +
    '    public function f() { set_error_handler([$this, \'handler\']); }\n}\n';
const CALLED = TEXT.replace('public function f() {', 'public function f() { $this->unused();');

async function withFolder(files, body) {
    const folder = makeFolder(files);
    try {
        await withSession([folder.root], {}, (session) => body(session, folder));
    } finally {
        folder.dispose();
    }
}

// Every PHP7104 published for `uri` from notification `from` on.
const publishedUnused = (session, uri, from) => session.notifications.slice(from)
    .filter((n) => n.method === 'textDocument/publishDiagnostics' && n.params.uri === uri)
    .flatMap((n) => pick(n.params.diagnostics));

test('only the private method used nowhere is reported; a call clears it; a closed file gets no more reports',
    { timeout: 90000 }, async () => {
        await withFolder({ 'a.php': TEXT }, async (session, folder) => {
            await waitForLoad(session, 30000);
            const uri = folder.uriOf('a.php');
            let from = session.notifications.length;
            session.open(uri, TEXT);
            const published = await waitForPublish(session, uri, (ds) => pick(ds).length > 0, 20000, from, UNUSED);
            const unused = pick(published.diagnostics);
            assert.strictEqual(unused.length, 1, JSON.stringify(published.diagnostics));
            assert.strictEqual(unused[0].message, "The function 'unused' is declared but not used.");
            assert.strictEqual(unused[0].range.start.line, 2);
            assert.deepStrictEqual(unused[0].tags, [1]);

            from = session.notifications.length;
            session.change(uri, 2, [{ text: CALLED }]);
            await waitForPublish(session, uri, (ds) => pick(ds).length === 0, 20000, from, `${UNUSED} cleared`);

            session.change(uri, 3, [{ text: TEXT }]);
            await waitForPublish(session, uri, (ds) => pick(ds).length === 1, 20000, from, `${UNUSED} again`);
            from = session.notifications.length;
            session.notify(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri } });
            await sleep(3000);
            assert.deepStrictEqual(publishedUnused(session, uri, from), []);
        });
    });

test('"php_diagnostic_php7104 = none" in .editorconfig clears the report of an open file', { timeout: 90000 },
    async () => {
        await withFolder({ '.editorconfig': 'root = true\n', 'a.php': TEXT }, async (session, folder) => {
            await waitForLoad(session, 30000);
            const uri = folder.uriOf('a.php');
            let from = session.notifications.length;
            session.open(uri, TEXT);
            await waitForPublish(session, uri, (ds) => pick(ds).length === 1, 20000, from, UNUSED);
            from = session.notifications.length;
            folder.write('.editorconfig', 'root = true\n\n[*.php]\nphp_diagnostic_php7104 = none\n');
            session.notify('workspace/didChangeWatchedFiles',
                { changes: [{ uri: folder.uriOf('.editorconfig'), type: 2 }] });
            const cleared = await waitForPublish(session, uri, (ds) => pick(ds).length === 0, 20000, from,
                `${UNUSED} switched off`);
            assert.deepStrictEqual(cleared.diagnostics, []);
            await sleep(3000);
            assert.deepStrictEqual(publishedUnused(session, uri, from), []);
        });
    });
