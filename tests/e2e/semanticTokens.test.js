'use strict';
// Semantic tokens from the real server: full and range answers of a fixture and a Blade template
// decoded to (line, character, length, type, modifiers), the doc-comment colour
// mode, and the inlay-hint edits that follow "php.inlayHints.insertOnDoubleClick".
const test = require('node:test');
const assert = require('node:assert');
const { LspSession } = require('./lspSession');

const FIXTURE = [
    '<?php',
    'namespace App;',
    'interface Shape {}',
    'enum Suit { case Hearts; }',
    '/**',
    ' * @param Shape $s',
    ' * @return array{n: int}',
    ' */',
    'function area(Shape $s, Suit $u, \\App\\Shape $t): array { return []; }',
    '$a = [1];',
    'echo <<<EOT',
    '{$a[0]}',
    'EOT;',
    '',
].join('\n');

// Absolute positions from the relative form, with the legend's names.
const decode = (data, legend) => {
    const tokens = [];
    let line = 0;
    let character = 0;
    for (let i = 0; i < data.length; i += 5) {
        line += data[i];
        character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
        const modifiers = legend.tokenModifiers.filter((_, bit) => (data[i + 4] >> bit) & 1);
        tokens.push([line, character, data[i + 2], legend.tokenTypes[data[i + 3]], ...modifiers]);
    }
    return tokens;
};

const FULL = [
    [5, 3, 6, 'keyword'], [5, 10, 5, 'interface', 'documentation'], [5, 16, 2, 'variable', 'documentation'],
    [6, 3, 7, 'keyword'], [6, 11, 5, 'keyword'], [6, 17, 1, 'property'], [6, 20, 3, 'keyword', 'documentation'],
    [8, 14, 5, 'interface'], [8, 24, 4, 'enum'], [8, 38, 5, 'interface'], [8, 49, 5, 'keyword'],
    [11, 0, 1, 'decorator'], [11, 1, 2, 'variable'], [11, 4, 1, 'number'], [11, 6, 1, 'decorator'],
];

test('semantic tokens of a fixture: full, a range, the colour modes and a Blade template', async () => {
    const session = new LspSession();
    try {
        const init = await session.initialize({ 'php.version': '8.2' });
        const provider = init.capabilities.semanticTokensProvider;
        assert.strictEqual(provider.full, true);
        assert.strictEqual(provider.range, true);
        const legend = provider.legend;
        assert.strictEqual(legend.tokenTypes.length, 23);
        assert.strictEqual(legend.tokenModifiers.length, 10);
        const uri = 'file:///e2e/tokens/fixture.php';
        session.open(uri, FIXTURE);
        const full = async () => decode((await session.connection.sendRequest('textDocument/semanticTokens/full',
            { textDocument: { uri } })).data, legend);
        assert.deepStrictEqual(await full(), FULL);

        // Lines 8 and 9: the signature's types, and the heredoc's tokens, which every answer carries.
        const range = await session.connection.sendRequest('textDocument/semanticTokens/range', {
            textDocument: { uri }, range: { start: { line: 8, character: 0 }, end: { line: 9, character: 0 } },
        });
        assert.deepStrictEqual(decode(range.data, legend), FULL.filter(([line]) => line === 8 || line === 11));

        session.configure({ 'php.docblock.colorMode': 'simple' });
        assert.deepStrictEqual(await full(), [
            [5, 3, 6, 'keyword'], [5, 10, 5, 'type'], [5, 16, 2, 'variable', 'documentation'],
            [6, 3, 7, 'keyword'], [6, 11, 13, 'type'],
            ...FULL.filter(([line]) => line === 11),
        ]);
        session.configure({ 'php.docblock.colorMode': 'Disable' });
        assert.deepStrictEqual(await full(), FULL.filter(([line]) => line === 11));

        // A Blade template is coloured through its PHP projection, at positions of the template.
        session.configure({ 'php.docblock.colorMode': 'full' });
        const blade = 'file:///e2e/tokens/view.blade.php';
        session.open(blade, '<div>\n@php\n/** @var int $count */\n$count = 1;\n@endphp\n{{ $count }}\n</div>\n');
        const template = await session.connection.sendRequest('textDocument/semanticTokens/full',
            { textDocument: { uri: blade } });
        assert.deepStrictEqual(decode(template.data, legend), [
            [2, 4, 4, 'keyword'], [2, 9, 3, 'keyword', 'documentation'], [2, 13, 6, 'variable', 'documentation'],
        ]);

        assert.strictEqual(await session.connection.sendRequest('textDocument/semanticTokens/full',
            { textDocument: { uri: 'file:///e2e/tokens/closed.php' } }), null);
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});

test('inlay hints carry their insert edits only while "php.inlayHints.insertOnDoubleClick" is on', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2', 'php.inlayHints.types.return': true });
        const uri = 'file:///e2e/tokens/inlay.php';
        session.open(uri, '<?php\nfunction label() { return "x"; }\n');
        const ask = () => session.connection.sendRequest('textDocument/inlayHint', {
            textDocument: { uri }, range: { start: { line: 0, character: 0 }, end: { line: 3, character: 0 } },
        });
        const at = { line: 1, character: 16 };
        assert.deepStrictEqual((await ask()).map((h) => h.textEdits),
            [[{ range: { start: at, end: at }, newText: ': string' }]]);
        session.configure({ 'php.inlayHints.insertOnDoubleClick': false });
        const off = await ask();
        assert.strictEqual(off.length, 1);
        assert.strictEqual(off[0].textEdits, undefined);
        session.configure({ 'php.inlayHints.insertOnDoubleClick': true });
        assert.strictEqual((await ask())[0].textEdits.length, 1);
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});
