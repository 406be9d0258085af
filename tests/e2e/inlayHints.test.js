'use strict';
// Inlay hints from the real server: the hints of a fixture over the whole
// file and over one function with the editor's hint settings on, a request
// cancelled during its wait, and the refresh asked for when a workspace load ends.
const test = require('node:test');
const assert = require('node:assert');
const { LspSession, sleep } = require('./lspSession');
const { makeFolder, withSession, waitForLoad } = require('./workspace');

const SETTINGS = {
    'php.version': '8.2',
    'php.inlayHints.parameters.enabled': true,
    'php.inlayHints.parameters.byReference': true,
    'php.inlayHints.types.variable': true,
    'php.inlayHints.types.return': true,
    'php.inlayHints.types.lambdaParameter': true,
    'php.inlayHints.types.suppressVariableFromLiteral': true,
    // The edits that insert hints are the semantic-token test's concern.
    'php.inlayHints.insertOnDoubleClick': false,
};

const FIXTURE = [
    '<?php',
    'function area($width, $height) { return $width * 1.5; }',
    'function label() { return "x"; }',
    '$size = area(2, 3);',
    '$count = 3;',
    '$list = [3, 1];',
    'sort($list);',
    '$twice = array_map(fn($n) => $n * 2, [1, 2]);',
    '',
].join('\n');

// The server writes "data" on every hint, and "kind" only for the two kinds
// the protocol has.
const hint = (line, character, label, kind) => {
    const h = { position: { line, character }, label };
    if (kind !== undefined) h.kind = kind;
    h.tooltip = '';
    h.data = 0;
    return h;
};

// Sorted by position, then label, so the order of production does not matter.
const ordered = (hints) => [...hints].sort((a, b) => a.position.line - b.position.line ||
    a.position.character - b.position.character || (a.label < b.label ? -1 : a.label > b.label ? 1 : 0));

const AREA = [hint(1, 30, ': float|int', 1)];
const WHOLE = [
    ...AREA,
    hint(2, 16, ': string', 1),
    hint(3, 5, ': float|int'), hint(3, 13, 'width: ', 2), hint(3, 16, 'height: ', 2),
    // An array literal is no literal value: its type is shown.
    hint(5, 5, ': array'),
    hint(6, 5, '&', 2), hint(6, 5, 'array: ', 2),
    hint(7, 6, ': array'), hint(7, 19, 'callback: ', 2), hint(7, 25, ': float|int'), hint(7, 37, 'array: ', 2),
];

test('inlay hints of a fixture, over the whole file and over one function', async () => {
    const session = new LspSession();
    try {
        await session.initialize(SETTINGS);
        const uri = 'file:///e2e/inlay/fixture.php';
        session.open(uri, FIXTURE);
        const ask = (start, end) => session.connection.sendRequest('textDocument/inlayHint', {
            textDocument: { uri }, range: { start, end },
        });
        const whole = await ask({ line: 0, character: 0 }, { line: 9, character: 0 });
        assert.deepStrictEqual(ordered(whole), ordered(WHOLE), JSON.stringify(whole));
        const one = await ask({ line: 1, character: 0 }, { line: 2, character: 0 });
        assert.deepStrictEqual(ordered(one), AREA, JSON.stringify(one));
        assert.deepStrictEqual(await session.connection.sendRequest('textDocument/inlayHint', {
            textDocument: { uri: 'file:///e2e/inlay/closed.php' }, range: { start: { line: 0, character: 0 },
                end: { line: 1, character: 0 } },
        }), []);
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});

test('a request cancelled during its wait is answered with -32800 and the next one is answered', async () => {
    const session = new LspSession();
    try {
        await session.initialize(SETTINGS);
        const uri = 'file:///e2e/inlay/cancel.php';
        session.open(uri, FIXTURE);
        const params = { textDocument: { uri }, range: { start: { line: 0, character: 0 }, end: { line: 9, character: 0 } } };
        const source = new (require('vscode-languageserver-protocol/node').CancellationTokenSource)();
        const started = performance.now();
        const cancelled = session.connection.sendRequest('textDocument/inlayHint', params, source.token);
        await sleep(50);
        source.cancel();
        await assert.rejects(cancelled, (error) => error.code === -32800);
        assert.ok(performance.now() - started < 450, 'the wait ended on the cancellation');
        const next = await session.connection.sendRequest('textDocument/inlayHint', params);
        assert.deepStrictEqual(ordered(next), ordered(WHOLE));
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});

test('the end of a workspace load asks the editor to refresh its inlay hints', async () => {
    const folder = makeFolder({ 'a.php': '<?php function a() { return 1; }\n' });
    try {
        await withSession([folder.root], {}, async (session) => {
            await waitForLoad(session);
            const deadline = performance.now() + 20000;
            while (!session.requests.some((r) => r.method === 'workspace/inlayHint/refresh') &&
                performance.now() < deadline)
                await sleep(100);
            assert.ok(session.requests.some((r) => r.method === 'workspace/inlayHint/refresh'),
                JSON.stringify(session.requests.map((r) => r.method)));
        });
    } finally {
        folder.dispose();
    }
});
