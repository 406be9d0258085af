'use strict';
// Declaration errors PHP reports at compile time, published by the real
// server on the line `php -l` names.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { LspSession } = require('./lspSession');

// `php -l` on the text: the 1-based line of its error, null when none, or
// undefined without php.
function phpLintLine(text) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-lint-'));
    try {
        const file = path.join(dir, 'case.php');
        fs.writeFileSync(file, text);
        const result = spawnSync('php', ['-n', '-l', file], { encoding: 'utf8' });
        if (result.error) return undefined;
        const match = /on line (\d+)/.exec(result.stdout + result.stderr);
        return match ? Number(match[1]) : null;
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

test('a body-less method of a class is published as code 1010 on the line php -l reports', async (t) => {
    const text = '<?php class A { function f(); }';
    const expected = phpLintLine(text);
    if (expected === undefined) {
        if (process.env.CI === 'true') assert.fail('php is not installed');
        t.skip('php is not installed');
        return;
    }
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

        // A body clears it.
        const from = session.notifications.length;
        session.change(uri, 2, [{ text: '<?php class A { function f() {} }' }]);
        const fixed = await session.waitForDiagnostics(uri, () => true, 10000, from);
        assert.deepStrictEqual(fixed.diagnostics, []);
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});
