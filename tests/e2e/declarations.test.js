'use strict';
// Declaration errors PHP reports at compile time, published by the real
// server on the line `php -l` names.
const test = require('node:test');
const assert = require('node:assert');
const { phpLintLine, havePhp } = require('./phpLint');
const { LspSession } = require('./lspSession');

test('a body-less method of a class is published as code 1010 on the line php -l reports', async (t) => {
    if (!havePhp(t)) return;
    const text = '<?php class A { function f(); }';
    const expected = phpLintLine(text);
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const uri = 'file:///e2e/declarations/a.php';
        session.open(uri, text);
        const published = await session.waitForDiagnostics(uri);
        assert.strictEqual(published.diagnostics.length, 1, JSON.stringify(published));
        const [d] = published.diagnostics;
        assert.strictEqual(d.code, 'PHP1010');
        assert.strictEqual(d.message, 'Non-abstract method A::f() must contain body');
        assert.strictEqual(d.range.start.line + 1, expected);

        // A body clears it. The hints of either text (the missing visibility
        // modifier) may be published first, or join the list, depending on
        // which pause ends first.
        const from = session.notifications.length;
        session.change(uri, 2, [{ text: '<?php class A { function f() {} }' }]);
        const fixed = await session.waitForDiagnostics(
            uri, (p) => !p.diagnostics.some((x) => x.code === 'PHP1010'), 10000, from);
        assert.deepStrictEqual(fixed.diagnostics.filter((x) => x.severity !== 4), [], JSON.stringify(fixed));
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});
