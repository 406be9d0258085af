'use strict';
// The outline, workspace symbols, selection ranges and token queries of the
// real server over the Laravel folder.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { fileUri, withSession, waitForLoad, request } = require('./workspace');

const FOLDER = '/usr/share/php/Illuminate';
const BUILDER = `${FOLDER}/Database/Query/Builder.php`;

const before = (a, b) => a.line < b.line || (a.line === b.line && a.character < b.character);
const inside = (inner, outer) => !before(inner.start, outer.start) && !before(outer.end, inner.end);

// The 0-based line of the first line of `text` that matches `pattern`.
const lineOf = (text, pattern) => text.split('\n').findIndex((line) => pattern.test(line));

test('navigation over the Laravel folder', { skip: !fs.existsSync(BUILDER) }, async () => {
    await withSession([FOLDER], {}, async (session) => {
        await waitForLoad(session, 180000);
        const text = fs.readFileSync(BUILDER, 'utf8');
        const uri = fileUri(BUILDER);
        session.open(uri, text);

        // The outline: the one class with its members inside it.
        const symbols = await request(session, 'textDocument/documentSymbol', { textDocument: { uri } });
        assert.strictEqual(symbols.length, 1);
        const [builder] = symbols;
        assert.strictEqual(builder.name, 'Illuminate\\Database\\Query\\Builder');
        assert.strictEqual(builder.kind, 5);
        assert.strictEqual(builder.selectionRange.start.line, lineOf(text, /^class Builder\b/));
        const members = new Map(builder.children.map((c) => [c.name, c]));
        assert.strictEqual(members.get('where').kind, 6);
        assert.strictEqual(members.get('where').detail, 'public');
        assert.strictEqual(members.get('where').selectionRange.start.line, lineOf(text, /public function where\(/));
        assert.strictEqual(members.get('connection').kind, 8);
        const methods = builder.children.filter((c) => c.kind === 6).length;
        assert.strictEqual(methods, text.split('\n').filter((l) => /^\s+(public|protected|private)( static)? function /.test(l)).length);
        for (const child of builder.children) {
            assert.ok(inside(child.range, builder.range), child.name);
            assert.ok(inside(child.selectionRange, child.range), child.name);
        }

        // Workspace symbols: a class by its simple name; members of the
        // types named with "Builder"; properties only for "$".
        const classes = await request(session, 'workspace/symbol', { query: 'Builder' });
        assert.ok(classes.some((s) => s.name === 'Illuminate\\Database\\Query\\Builder' && s.kind === 5 &&
            s.location.uri === uri), JSON.stringify(classes.slice(0, 5)));
        const wheres = await request(session, 'workspace/symbol', { query: 'Builder::where' });
        assert.ok(wheres.length > 10);
        for (const symbol of wheres) {
            if (!symbol.containerName) continue; // functions and constants are searched too
            assert.match(symbol.containerName.split('\\').pop(), /builder/i, symbol.name);
            assert.match(symbol.name, /::/);
        }
        assert.ok(wheres.some((s) => s.name === 'Illuminate\\Database\\Query\\Builder::where'));
        const connections = await request(session, 'workspace/symbol', { query: '$connection' });
        assert.ok(connections.length > 0);
        for (const symbol of connections) {
            assert.strictEqual(symbol.kind, 8, symbol.name);
            assert.match(symbol.name, /::\$/);
        }

        // Selection ranges: one position in PHP, one in HTML, which gets
        // the empty range at the position.
        const page = fileUri('/tmp/qv-e2e-navigation/page.php');
        session.open(page, '<h1>Title</h1>\n<?php\nif ($a) {\n    echo strlen($a);\n}\n');
        const ranges = await request(session, 'textDocument/selectionRange', {
            textDocument: { uri: page }, positions: [{ line: 3, character: 10 }, { line: 0, character: 3 }],
        });
        assert.strictEqual(ranges.length, 2);
        const chain = [];
        for (let at = ranges[0]; at; at = at.parent) chain.push(at.range);
        assert.deepStrictEqual(chain[0], { start: { line: 3, character: 4 }, end: { line: 3, character: 20 } });
        assert.deepStrictEqual(chain[chain.length - 1], { start: { line: 2, character: 0 }, end: { line: 4, character: 1 } });
        for (let i = 1; i < chain.length; ++i) assert.ok(inside(chain[i - 1], chain[i]));
        assert.deepStrictEqual(ranges[1], { range: { start: { line: 0, character: 3 }, end: { line: 0, character: 3 } } });
        // Where no position selects anything the answer is empty.
        assert.deepStrictEqual(await request(session, 'textDocument/selectionRange',
            { textDocument: { uri: page }, positions: [{ line: 0, character: 1 }] }), []);

        // The token under a position: of a source, of the open document,
        // and of HTML text.
        assert.deepStrictEqual(await request(session, 'quorvale/resolveToken',
            { source: '<?php $x = 42;', position: { line: 0, character: 12 } }),
        { Token: 317, Span: { start: 11, length: 2 }, Line: 0, Category: 5, IsWhitespace: false, IsComment: false });
        const echo = await request(session, 'quorvale/resolveToken',
            { textDocument: { uri: page }, position: { line: 3, character: 6 } });
        assert.strictEqual(echo.Category, 3); // the keyword "echo"
        assert.deepStrictEqual(echo.Span, { start: 35, length: 4 });
        assert.strictEqual(echo.Line, 3);
        const closed = await request(session, 'quorvale/resolveToken',
            { textDocument: { uri: fileUri('/tmp/qv-e2e-navigation/closed.php') }, position: { line: 2, character: 0 } });
        assert.deepStrictEqual(closed,
            { Token: 321, Span: { start: 0, length: -1 }, Line: 2, Category: 14, IsWhitespace: false, IsComment: false });
        // Neither a source nor a document is a bad request.
        await assert.rejects(request(session, 'quorvale/resolveToken', { position: { line: 0, character: 0 } }));
    }, ['--composerNodes', 'false']);
});
