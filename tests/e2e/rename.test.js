'use strict';
// Prepare rename and rename of the real server over a small workspace folder:
// the edit with document changes, the class file renamed with its class, and
// the refusal outside the workspace project.
const test = require('node:test');
const assert = require('node:assert');
const { LspSession } = require('./lspSession');
const { makeFolder, withSession, waitForLoad, request } = require('./workspace');

const BOX = [
    '<?php',
    'namespace App;',
    'class Box',
    '{',
    '    public function open(): void {}',
    '}',
    '',
].join('\n');
const USE = [
    '<?php',
    'namespace App;',
    '$box = new Box();',
    '$box->open();',
    '',
].join('\n');

const at = (uri, line, character) => ({ textDocument: { uri }, position: { line, character } });

test('prepare rename and rename of a class through the client', async () => {
    const folder = makeFolder({ 'src/Box.php': BOX, 'use.php': USE });
    const box = folder.uriOf('src/Box.php');
    const use = folder.uriOf('use.php');
    try {
        await withSession([folder.root], {}, async (session) => {
            await waitForLoad(session, 60000);
            session.open(box, BOX);
            session.open(use, USE);

            // The class name at its declaration, in the editor's document.
            assert.deepStrictEqual(await request(session, 'textDocument/prepareRename', at(box, 2, 7)),
                { start: { line: 2, character: 6 }, end: { line: 2, character: 9 } });
            // A keyword cannot be renamed.
            assert.strictEqual(await request(session, 'textDocument/prepareRename', at(box, 2, 2)), null);

            const edit = await request(session, 'textDocument/rename', { ...at(use, 2, 12), newName: 'Crate' });
            assert.ok(edit.documentChanges, JSON.stringify(edit));
            const texts = edit.documentChanges.filter((c) => c.textDocument);
            const edits = Object.fromEntries(texts.map((c) => [c.textDocument.uri,
                c.edits.map((e) => `${e.range.start.line}:${e.range.start.character} ${e.newText}`)]));
            assert.deepStrictEqual(edits, { [box]: ['2:6 Crate'], [use]: ['2:11 Crate'] });
            const renames = edit.documentChanges.filter((c) => c.kind === 'rename');
            assert.deepStrictEqual(renames, [{
                kind: 'rename', oldUri: box, newUri: folder.uriOf('src/Crate.php'),
                options: { overwrite: false, ignoreIfExists: true }, annotationId: 's_PreviewChangeAnnotation',
            }]);
            // The file rename follows its document's edits.
            const order = edit.documentChanges.map((c) => c.kind || c.textDocument.uri);
            assert.strictEqual(order.indexOf('rename'), order.indexOf(box) + 1);
            assert.deepStrictEqual(Object.keys(edit.changeAnnotations).sort(),
                ['s_NotSafeChangeAnnotation', 's_PreviewChangeAnnotation']);

            // A method is renamed at its declaration and its call; no file moves.
            const method = await request(session, 'textDocument/rename', { ...at(use, 3, 8), newName: 'unpack' });
            assert.ok(method.documentChanges.every((c) => c.kind !== 'rename'), JSON.stringify(method));
            assert.deepStrictEqual(method.documentChanges.flatMap((c) => c.edits.map((e) => e.newText)),
                ['unpack', 'unpack']);
        });
    } finally {
        folder.dispose();
    }
});

test('rename in a document of the miscellaneous project is refused', async () => {
    const folder = makeFolder({ 'a.php': '<?php\n' });
    const uri = 'untitled:Untitled-1';
    try {
        await withSession([folder.root], {}, async (session) => {
            const code = '<?php\nfunction make() {}\nmake();\n';
            session.open(uri, code);
            assert.strictEqual(await request(session, 'textDocument/prepareRename', at(uri, 1, 10)), null);
            await assert.rejects(request(session, 'textDocument/rename', { ...at(uri, 1, 10), newName: 'build' }),
                (error) => error.code === -32803 && error.message === 'Cannot rename a built-in symbol.');
        });
    } finally {
        folder.dispose();
    }
});

test('the server announces rename with its preparation', async () => {
    const session = new LspSession(['--composerNodes', 'false']);
    try {
        const result = await session.initialize({});
        assert.deepStrictEqual(result.capabilities.renameProvider, { prepareProvider: true });
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});
