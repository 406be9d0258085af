'use strict';
// Blade markup through the real client, in a template of the Laravel folder:
// "@for" lists the directives with their snippets, hover on "@foreach" shows
// its summary, markup answers Blade items where PHP's completion does not
// apply, and a stale negative position answers nothing rather than an error.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { LspSession } = require('./lspSession');

const SOURCE = '/usr/share/php/Illuminate/Pagination/resources/views/default.blade.php';
const URI = 'file:///e2e/blade/resources/views/default.blade.php';

function itemsOf(list) {
    return Array.isArray(list) ? list : list.items;
}

/// The template with "@for" typed on a line of its own after its first line.
function template() {
    const lines = fs.readFileSync(SOURCE, 'utf8').split('\n');
    lines.splice(1, 0, '    @for');
    return lines;
}

function complete(session, line, character) {
    return session.connection.sendRequest('textDocument/completion', {
        textDocument: { uri: URI }, position: { line, character }, context: { triggerKind: 1 },
    });
}

test('Blade directives, hover and stale positions in a Laravel template', { skip: !fs.existsSync(SOURCE) }, async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const lines = template();
        session.open(URI, lines.join('\n'));

        // "@for": every directive, the typed letters replaced.
        const list = await complete(session, 1, 8);
        const items = itemsOf(list);
        const foreach = items.find((item) => item.label === '@foreach');
        assert.ok(foreach, JSON.stringify(items.map((item) => item.label).slice(0, 20)));
        assert.ok(items.length >= 67, String(items.length));
        assert.strictEqual(foreach.insertTextFormat, 2);
        const text = foreach.textEditText ?? (foreach.textEdit && foreach.textEdit.newText);
        assert.strictEqual(text, 'foreach ($1 as $2)\n$0\n@endforeach');
        assert.deepStrictEqual(list.itemDefaults.editRange,
            { start: { line: 1, character: 5 }, end: { line: 1, character: 8 } });
        // A directive without a snippet is written over the range as it is.
        const endforeach = items.find((item) => item.label === '@endforeach');
        assert.ok(endforeach);
        assert.strictEqual(endforeach.textEdit.newText, 'endforeach');

        // Hover anywhere in "foreach" after its at sign.
        const line = lines.findIndex((l) => l.includes('@foreach ($elements'));
        const at = lines[line].indexOf('@foreach') + 4;
        const hover = await session.connection.sendRequest('textDocument/hover', {
            textDocument: { uri: URI }, position: { line, character: at },
        });
        assert.ok(hover, 'no hover on @foreach');
        const shown = JSON.stringify(hover.contents);
        assert.match(shown, /`@foreach`/);
        assert.match(shown, /Loop that evaluates every item in a collection\./);
        assert.deepStrictEqual(hover.range, {
            start: { line, character: at - 3 }, end: { line, character: at + 4 },
        });

        // Inside an echo PHP answers (whatever it has), never the directives.
        const echo = lines.findIndex((l) => l.includes('{{ $paginator->previousPageUrl() }}'));
        const inPhp = lines[echo].indexOf('$paginator') + 3;
        const php = itemsOf(await complete(session, echo, inPhp));
        assert.ok(!php.some((item) => item.label.startsWith('@')), JSON.stringify(php.map((i) => i.label)));

        // Markup text where PHP has nothing: an at sign typed in it.
        const span = lines.findIndex((l) => l.includes('<span aria-hidden="true">&lsaquo;</span>'));
        const place = lines[span].indexOf('&lsaquo;');
        session.change(URI, 2, [{ range: { start: { line: span, character: place }, end: { line: span, character: place } },
            text: '@' }]);
        const markup = itemsOf(await complete(session, span, place + 1));
        assert.ok(markup.some((item) => item.label === '@if'), JSON.stringify(markup.map((i) => i.label)));

        // A negative position is no error: an empty list, no hover, no place.
        for (const position of [{ line: -1, character: 0 }, { line: 1, character: -1 }]) {
            const empty = await complete(session, position.line, position.character);
            assert.deepStrictEqual(itemsOf(empty), [], JSON.stringify(position));
            const none = await session.connection.sendRequest('textDocument/hover', {
                textDocument: { uri: URI }, position,
            });
            assert.strictEqual(none, null, JSON.stringify(position));
            const places = await session.connection.sendRequest('textDocument/definition', {
                textDocument: { uri: URI }, position,
            });
            assert.deepStrictEqual(places, [], JSON.stringify(position));
        }
    } finally {
        session.dispose();
    }
});
