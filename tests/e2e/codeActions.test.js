'use strict';
// Code actions from the real server: the fixes of an unknown class name with
// and without the editor's only lists, the .editorconfig switch of the
// import, a request cancelled during its wait, and importClassResolve.
const test = require('node:test');
const assert = require('node:assert');
const { sleep } = require('./lspSession');
const { makeFolder, withSession, waitForLoad, waitForPublish, request } = require('./workspace');

const LOAD_STATUS = 'quorvale/loadStatus';
const HIDE = 'vantorix.hideDiagnostic';
const UNKNOWN_CLASS = 'PHP0413';

const LIB = '<?php\nnamespace Lib;\nclass Foo {}\n';
const APP = '<?php\nnamespace App;\n\nfunction f() {\n    return new Foo();\n}\n';
const LINE = 4;
const LINE_RANGE = { start: { line: LINE, character: 4 }, end: { line: LINE, character: 4 } };

const summary = (actions) => (actions || []).map((a) => `${a.isPreferred ? '*' : ''}${a.title} [${a.kind}]`);

async function withFolder(files, body, clientFeatures = [LOAD_STATUS, HIDE]) {
    const folder = makeFolder(files);
    try {
        await withSession([folder.root], { clientFeatures }, async (session) => {
            await waitForLoad(session, 30000);
            const uri = folder.uriOf('app.php');
            const from = session.notifications.length;
            session.open(uri, APP);
            await waitForPublish(session, uri, (ds) => ds.some((d) => d.code === UNKNOWN_CLASS), 30000, from,
                UNKNOWN_CLASS);
            await body(session, uri);
        });
    } finally {
        folder.dispose();
    }
}

const codeActions = (session, uri, only) => request(session, 'textDocument/codeAction', {
    textDocument: { uri }, range: LINE_RANGE, context: { diagnostics: [], ...(only ? { only } : {}) },
});

test('an unknown class name gets its import, qualification and "Do not show", whatever the only list',
    { timeout: 120000 }, async () => {
        await withFolder({ 'lib/Foo.php': LIB, 'app.php': APP }, async (session, uri) => {
            const expected = ['use Lib\\Foo [quickfix]', '\\Lib\\Foo [quickfix]',
                'Do not show: unknown class name (PHP0413) []'];
            const plain = await codeActions(session, uri);
            assert.deepStrictEqual(summary(plain), expected, JSON.stringify(plain));
            const [importAction, qualify, hide] = plain;
            const edits = importAction.edit.changes[uri];
            assert.deepStrictEqual(edits.map((e) => e.newText), ['\nuse Lib\\Foo;\n']);
            assert.deepStrictEqual(qualify.edit.changes[uri],
                [{ range: { start: { line: LINE, character: 15 }, end: { line: LINE, character: 18 } },
                    newText: '\\Lib\\Foo' }]);
            assert.deepStrictEqual(hide.command, { title: hide.title, command: HIDE, arguments: ['PHP0413'] });
            assert.strictEqual(importAction.diagnostics[0].code, UNKNOWN_CLASS);
            // The requested kinds never remove an action.
            for (const only of [['source.fixAll'], ['quickfix'], ['refactor']])
                assert.deepStrictEqual(summary(await codeActions(session, uri, only)), expected, only[0]);
        });
    });

test('without the client command there is no "Do not show"', { timeout: 120000 }, async () => {
    await withFolder({ 'lib/Foo.php': LIB, 'app.php': APP }, async (session, uri) => {
        assert.deepStrictEqual(summary(await codeActions(session, uri)),
            ['use Lib\\Foo [quickfix]', '\\Lib\\Foo [quickfix]']);
    }, [LOAD_STATUS]);
});

test('"php_import_class" in .editorconfig removes the import or makes it the preferred fix', { timeout: 120000 },
    async () => {
        const files = (value) => ({ '.editorconfig': `root = true\n[*.php]\nphp_import_class = ${value}\n`,
            'lib/Foo.php': LIB, 'app.php': APP });
        await withFolder(files('none'), async (session, uri) => {
            assert.deepStrictEqual(summary(await codeActions(session, uri)),
                ['\\Lib\\Foo [quickfix]', 'Do not show: unknown class name (PHP0413) []']);
        });
        await withFolder(files('force'), async (session, uri) => {
            assert.deepStrictEqual(summary(await codeActions(session, uri)),
                ['*use Lib\\Foo [quickfix]', '\\Lib\\Foo [quickfix]', 'Do not show: unknown class name (PHP0413) []']);
            assert.deepStrictEqual(summary(await codeActions(session, uri, ['source.fixAll'])),
                ['*use Lib\\Foo [source.fixAll]', '\\Lib\\Foo [quickfix]',
                    'Do not show: unknown class name (PHP0413) []']);
        });
    });

test('a request cancelled during its wait is answered with -32800 and the next one is answered',
    { timeout: 120000 }, async () => {
        await withFolder({ 'lib/Foo.php': LIB, 'app.php': APP }, async (session, uri) => {
            const source = new (require('vscode-languageserver-protocol/node').CancellationTokenSource)();
            const cancelled = session.connection.sendRequest('textDocument/codeAction',
                { textDocument: { uri }, range: LINE_RANGE, context: { diagnostics: [] } }, source.token);
            await sleep(50);
            source.cancel();
            await assert.rejects(cancelled, (error) => error.code === -32800);
            assert.strictEqual((await codeActions(session, uri)).length, 3);
        });
    });

test('importClassCheck names the references to import and importClassResolve gives their actions',
    { timeout: 120000 }, async () => {
        await withFolder({ 'lib/Foo.php': LIB, 'app.php': APP }, async (session, uri) => {
            const params = { document: { uri }, range: { start: { line: 0, character: 0 }, end: { line: 6, character: 0 } } };
            assert.deepStrictEqual(await request(session, 'quorvale/importClassCheck', params), ['Foo']);
            const resolved = await request(session, 'quorvale/importClassResolve',
                { document: { uri }, range: LINE_RANGE });
            assert.deepStrictEqual(summary(resolved), ['use Lib\\Foo [refactor]', '\\Lib\\Foo [refactor]']);
            const conventions = await request(session, 'quorvale/conventions', null);
            assert.deepStrictEqual(conventions.php_import_class.values,
                ['false', 'autofix', 'message', 'warning', 'error']);
        });
    });

const HINT = 'PHP7103';
const arrays = (n) => '<?php\n' + Array.from({ length: n }, (_, i) => `$a${i} = array(${i});\n`).join('');
// The lines holding a hint, so that other actions on the same line count once.
const hintLines = (diagnostics) => [...new Set(diagnostics.filter((d) => d.code === HINT).map((d) => d.range.start.line))];

test('after an analysis the open file holds its actions as hints, of the last of two quick edits only',
    { timeout: 120000 }, async () => {
        const folder = makeFolder({ 'a.php': arrays(1) });
        try {
            await withSession([folder.root], {}, async (session) => {
                await waitForLoad(session, 30000);
                const uri = folder.uriOf('a.php');
                let from = session.notifications.length;
                session.open(uri, arrays(1));
                await waitForPublish(session, uri, (ds) => hintLines(ds).length === 1, 30000, from, '1 hint line');
                from = session.notifications.length;
                session.change(uri, 2, [{ text: arrays(2) }]);
                session.change(uri, 3, [{ text: arrays(3) }]);
                await waitForPublish(session, uri, (ds) => hintLines(ds).length === 3, 30000, from, '3 hint lines');
                await sleep(1000);
                const published = session.notifications.slice(from)
                    .filter((n) => n.method === 'textDocument/publishDiagnostics' && n.params.uri === uri)
                    .map((n) => hintLines(n.params.diagnostics).length);
                assert.ok(!published.includes(2), JSON.stringify(published));
                assert.strictEqual(published[published.length - 1], 3);
            });
        } finally {
            folder.dispose();
        }
    });

test('a class that breaks the autoload rule offers the class rename and the file rename', { timeout: 120000 },
    async () => {
        const CLASS = '<?php\nnamespace App;\n\nclass Right {}\n';
        const folder = makeFolder({
            'composer.json': JSON.stringify({ autoload: { 'psr-4': { 'App\\': 'src/' } } }),
            'src/Wrong.php': CLASS,
        });
        try {
            await withSession([folder.root], { clientFeatures: [LOAD_STATUS] }, async (session) => {
                await waitForLoad(session, 30000);
                const uri = folder.uriOf('src/Wrong.php');
                const from = session.notifications.length;
                session.open(uri, CLASS);
                await waitForPublish(session, uri, (ds) => ds.some((d) => d.code === 'PHP6609'), 30000, from,
                    'PHP6609');
                const actions = await request(session, 'textDocument/codeAction', {
                    textDocument: { uri }, range: { start: { line: 3, character: 6 }, end: { line: 3, character: 6 } },
                    context: { diagnostics: [] },
                });
                const psr = actions.filter((a) => a.title.startsWith('Rename '));
                assert.deepStrictEqual(psr.map((a) => a.title),
                    ["Rename class 'Right' to 'Wrong'", "Rename file 'Wrong.php' to 'Right.php'"], JSON.stringify(actions));
                assert.deepStrictEqual(psr[1].edit.documentChanges, [{ kind: 'rename', oldUri: uri,
                    newUri: folder.uriOf('src/Right.php'), options: { overwrite: false, ignoreIfExists: true } }]);
                // A file of the expected name is never renamed over.
                folder.write('src/Right.php', '<?php\n');
                const again = await request(session, 'textDocument/codeAction', {
                    textDocument: { uri }, range: { start: { line: 3, character: 6 }, end: { line: 3, character: 6 } },
                    context: { diagnostics: [] },
                });
                assert.deepStrictEqual(again.filter((a) => a.title.startsWith('Rename ')).map((a) => a.title),
                    ["Rename class 'Right' to 'Wrong'"]);
            }, []);
        } finally {
            folder.dispose();
        }
    });

test('with "php.codeActions.enabled" off the answer is null', { timeout: 60000 }, async () => {
    const folder = makeFolder({ 'lib/Foo.php': LIB, 'app.php': APP });
    try {
        await withSession([folder.root], { 'php.codeActions.enabled': false }, async (session) => {
            await waitForLoad(session, 30000);
            const uri = folder.uriOf('app.php');
            session.open(uri, APP);
            assert.strictEqual(await codeActions(session, uri), null);
        });
    } finally {
        folder.dispose();
    }
});
