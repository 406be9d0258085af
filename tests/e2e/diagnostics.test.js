'use strict';
// Syntax diagnostics of the real server, on the line PHP 8.2 itself reports.
const test = require('node:test');
const assert = require('node:assert');
const { phpLintLine, havePhp } = require('./phpLint');
const { LspSession, sleep } = require('./lspSession');

const CASES = [
    '<?php\necho 1\necho 2;\n',
    '<?php\n$a = ;\n',
    '<?php\n\n\nfunction f() {\n    return 1 +;\n}\n',
    '<?php\n$x = [1, 2\n;\n',
    '<?php\n/* a comment\n   over lines */ $y = 1 2;\n',
    '<?php\n$s = "text\nmore text";\n$t = )\n',
    '<?php\n$h = <<<EOT\n  body\n  EOT;\nfoo(;\n',
    '<html>\n<?php echo 1 ?>\n<p>\n<?php $z = * ; ?>\n',
];

test('a syntax error is published on the line php -l reports, and a fix clears it', async (t) => {
    if (!havePhp(t)) return;
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        for (const [index, text] of CASES.entries()) {
            const uri = `file:///e2e/diagnostics/case${index}.php`;
            const expected = phpLintLine(text);
            assert.ok(expected, `php -l accepts case ${index}`);
            session.open(uri, text);
            const published = await session.waitForDiagnostics(uri);
            assert.strictEqual(published.diagnostics.length, 1, JSON.stringify(published));
            const [d] = published.diagnostics;
            assert.strictEqual(d.range.start.line + 1, expected, `case ${index}: ${JSON.stringify(d)}`);
            assert.strictEqual(d.code, 'PHP2014');
            assert.strictEqual(d.severity, 1);
            assert.strictEqual(d.source, 'PHP');
            assert.match(d.message, /^Syntax error: unexpected token '.*'$/);

            // The fixed text: an empty list, once the pause after typing has passed.
            const from = session.notifications.length;
            session.change(uri, 2, [{ text: '<?php\necho 1;\n' }]);
            const fixed = await session.waitForDiagnostics(uri, () => true, 10000, from);
            assert.deepStrictEqual(fixed.diagnostics, []);
        }
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});

test('a syntax error inside a Blade template is shown at its place in the template', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const cases = [
            ['<div>\n  <p>hi</p>\n  {{ $a + }}\n</div>\n', 2, 2, 11],
            ['@if ($a)\n  <b>x</b>\n@endif\n<p>{{ $b }}</p>\n@php\n  $c = ;\n@endphp\n', 5, 0, 10],
        ];
        for (const [index, [text, line, from, to]] of cases.entries()) {
            const uri = `file:///e2e/views/case${index}.blade.php`;
            session.open(uri, text);
            const published = await session.waitForDiagnostics(uri);
            assert.strictEqual(published.diagnostics.length, 1, JSON.stringify(published));
            const { start, end } = published.diagnostics[0].range;
            assert.strictEqual(start.line, line, JSON.stringify(published));
            assert.ok(start.character >= from && end.character <= to && end.line === line, JSON.stringify(published));
        }
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});

test('publishing follows didOpen at once and an edit once the pause after it is over, not the periodic turn',
    async () => {
        const session = new LspSession();
        try {
            // Periodic turns a minute apart; the one the start scheduled with
            // the default second is over before the document opens.
            await session.initialize({ 'php.version': '8.2', 'vantorix.heartBeatInterval': 60000 });
            await sleep(1500);
            const uri = 'file:///e2e/latency/a.php';
            let start = Date.now();
            session.open(uri, '<?php\n$a = ;\n');
            const opened = await session.waitForDiagnostics(uri, () => true, 5000);
            const openMs = Date.now() - start;
            assert.strictEqual(opened.diagnostics.length, 1, JSON.stringify(opened));
            // The worker step waits up to 2 s for a message; the publish does not wait for it.
            assert.ok(openMs < 1000, `didOpen -> publish took ${openMs} ms`);

            for (const [version, text, message] of [
                [2, '<?php\n$a = 1;\n', null],
                [3, '<?php\n$a = 1 +\n', 'Syntax error: unexpected end of file'],
            ]) {
                const from = session.notifications.length;
                start = Date.now();
                session.change(uri, version, [{ text }]);
                const published = await session.waitForDiagnostics(uri, () => true, 10000, from);
                const ms = Date.now() - start;
                assert.deepStrictEqual(published.diagnostics.map((d) => d.message), message ? [message] : []);
                // The 250 ms pause after an edit stays; the next turn is a minute away.
                assert.ok(ms >= 240 && ms < 2000, `didChange -> publish took ${ms} ms`);
            }
            assert.strictEqual(await session.shutdown(), 0);
        } finally {
            session.dispose();
        }
    });
