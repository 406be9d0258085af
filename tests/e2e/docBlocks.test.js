'use strict';
// Generated doc blocks through the real client: the "*" that completes "/**"
// above a method brings "workspace/applySnippet" with the block; none when
// the function setting is off or the client does not take snippets.
const test = require('node:test');
const assert = require('node:assert');
const { LspSession } = require('./lspSession');

const URI = 'file:///e2e/docblocks/c.php';
const TEXT = [
    '<?php',
    'namespace App;',
    '',
    'class C {',
    '    /*',
    '    public function f(int $a, string ...$rest): array { return $rest; }',
    '}',
    '',
].join('\n');

/// Types the "*" and answers the snippet requests the server sent for it; an
/// outline request after the change marks the point by which any would be here.
async function typeStar(session) {
    const before = session.requests.length;
    session.open(URI, TEXT);
    session.change(URI, 2, [{ range: { start: { line: 4, character: 6 }, end: { line: 4, character: 6 } }, text: '*' }]);
    await session.connection.sendRequest('textDocument/documentSymbol', { textDocument: { uri: URI } });
    return session.requests.slice(before).filter((r) => r.method === 'workspace/applySnippet');
}

test('the star that completes "/**" above a method sends its doc block', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2', clientFeatures: ['workspace/applySnippet'] });
        const sent = await typeStar(session);
        assert.strictEqual(sent.length, 1);
        const edits = sent[0].params.edit.changes[URI];
        assert.deepStrictEqual(edits[0].range, { start: { line: 4, character: 0 }, end: { line: 5, character: 0 } });
        assert.strictEqual(edits[0].newText.replace(/\r\n/g, '\n'), [
            '    /**',
            '     * ${1:Summary of f}',
            '     * @param ${2:int} \\$a',
            '     * @param ${3:string[]} \\$rest',
            '     * @return ${4:array}',
            '     */$0',
            '',
        ].join('\n'));
    } finally {
        session.dispose();
    }
});

test('no doc block with the function setting off or without the client feature', async () => {
    for (const [features, settings] of [[['workspace/applySnippet'], { 'php.docblock.functionSnippet': false }],
        [[], {}]]) {
        const session = new LspSession();
        try {
            await session.initialize({ 'php.version': '8.2', clientFeatures: features });
            session.configure(settings);
            assert.deepStrictEqual(await typeStar(session), [], JSON.stringify(settings));
        } finally {
            session.dispose();
        }
    }
});

test('a PHPDoc tag with a snippet completes to it: "@auth" gives the author snippet', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const uri = 'file:///e2e/docblocks/tags.php';
        session.open(uri, '<?php\n/**\n * @auth\n */\nfunction f() {}\n');
        const list = await session.connection.sendRequest('textDocument/completion', {
            textDocument: { uri }, position: { line: 2, character: 8 }, context: { triggerKind: 1 },
        });
        const items = Array.isArray(list) ? list : list.items;
        const author = items.find((item) => item.label === '@author');
        assert.ok(author, JSON.stringify(items.map((item) => item.label)));
        const text = author.textEditText ?? (author.textEdit && author.textEdit.newText);
        assert.match(text, /^@author \$\{1:[^}]+\} <\$\{2:email\}>$/);
        assert.strictEqual(author.insertTextFormat, 2);
        const source = items.find((item) => item.label === '@source');
        if (source) assert.strictEqual(source.textEditText ?? source.textEdit.newText, '@source ${1:location} ${2:description}');
    } finally {
        session.dispose();
    }
});
