'use strict';
// PHP 8.2's own verdict on a text, for tests that report on the line PHP names.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');

// `php -l` on the text: { line, message } of its error (the 1-based line and
// PHP's message), null when none, or undefined without php.
function phpLint(text) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-lint-'));
    try {
        const file = path.join(dir, 'case.php');
        fs.writeFileSync(file, text);
        const result = spawnSync('php', ['-n', '-l', file], { encoding: 'utf8' });
        if (result.error) return undefined;
        const match = /(?:PHP )?(?:Parse|Fatal) error: +(.*) in .* on line (\d+)/.exec(result.stdout + result.stderr) ||
            /()on line (\d+)/.exec(result.stdout + result.stderr);
        return match ? { line: Number(match[2]), message: match[1] } : null;
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// `php -l` on the text: the 1-based line of its error, null when none, or
// undefined without php.
function phpLintLine(text) {
    const result = phpLint(text);
    return result ? result.line : result;
}

// False (and the test skipped) when php is missing; CI must have it.
function havePhp(t) {
    if (phpLintLine('<?php\n') !== undefined) return true;
    if (process.env.CI === 'true') assert.fail('php is not installed');
    t.skip('php is not installed');
    return false;
}

module.exports = { phpLint, phpLintLine, havePhp };
