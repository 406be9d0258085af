'use strict';
// PHP 8.2's own verdict on a text, for tests that report on the line PHP names.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert');
const { spawn, spawnSync } = require('node:child_process');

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

const COMPILE_SCRIPT = path.join(__dirname, '..', '..', 'tools', 'oracles', 'compile_verdicts.php');

// One PHP process over `list` (paths) from index `first` on: the verdicts it
// printed ("<index> OK" or "<index> KIND <line> <message>") before it ended.
function compileRun(list, listFile, cache, first) {
    return new Promise((resolve, reject) => {
        const child = spawn('php', ['-d', 'display_errors=stderr', '-d', 'memory_limit=-1', '-d', 'opcache.enable_cli=1',
            '-d', 'opcache.file_cache_only=1', '-d', `opcache.file_cache=${cache}`, COMPILE_SCRIPT, listFile,
            String(first)], { stdio: ['ignore', 'pipe', 'pipe'] });
        let out = '';
        let err = '';
        child.stdout.on('data', (chunk) => { out += chunk; });
        child.stderr.on('data', (chunk) => { err += chunk; });
        child.on('error', reject);
        child.on('close', (code) => {
            const verdicts = new Map();
            for (const line of out.split('\n')) {
                const m = /^(\d+) (OK|PARSE|OTHER)(?: (\d+) (.*))?$/.exec(line);
                if (m) verdicts.set(Number(m[1]), { accepted: m[2] === 'OK', line: Number(m[3] || 0), message: m[4] || '' });
            }
            if (code === 2 && !verdicts.size) reject(new Error(`php cannot compile without running: ${err}`));
            else resolve({ verdicts, fatal: /(?:Fatal|Parse) error: +(.*) in .* on line (\d+)/.exec(err) });
        });
    });
}

// `php -l` on one file: { accepted, line, message }.
function lintAlone(file) {
    return new Promise((resolve, reject) => {
        const child = spawn('php', ['-n', '-l', file], { stdio: ['ignore', 'pipe', 'pipe'] });
        let out = '';
        child.stdout.on('data', (chunk) => { out += chunk; });
        child.stderr.on('data', (chunk) => { out += chunk; });
        child.on('error', reject);
        child.on('close', (code) => {
            const m = /(?:PHP )?(?:Parse|Fatal) error: +(.*) in .* on line (\d+)/.exec(out);
            resolve(code === 0 ? { accepted: true, line: 0, message: '' }
                : { accepted: false, line: m ? Number(m[2]) : 0, message: m ? m[1] : out.trim() });
        });
    });
}

// Whether PHP 8.2 compiles each of `files` (paths), as `php -l` says, in few
// processes: { accepted, line, message } per file. PHP binds a file's
// functions as it compiles it, so files of one family (`family[i]` of file
// i: variants of one file, declaring the same names) go to different
// processes, at most `parallel` at a time; a process that a fatal error ends
// is started again after the file it ended on (whose verdict that error is).
async function phpCompileFiles(files, family = files.map((_, i) => i), parallel = 3) {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-compile-'));
    try {
        const rounds = [];
        const seen = new Map();
        files.forEach((_, i) => {
            const round = seen.get(family[i]) || 0;
            seen.set(family[i], round + 1);
            (rounds[round] = rounds[round] || []).push(i);
        });
        const verdicts = new Array(files.length);
        let next = 0;
        const worker = async () => {
            for (let r; (r = next++) < rounds.length;) {
                const list = rounds[r].map((i) => files[i]);
                const listFile = path.join(work, `list${r}`);
                const cache = path.join(work, `cache${r}`);
                fs.writeFileSync(listFile, list.join('\n') + '\n');
                fs.mkdirSync(cache);
                for (let first = 0; first < list.length;) {
                    const { verdicts: found, fatal } = await compileRun(list, listFile, cache, first);
                    for (const [k, v] of found) verdicts[rounds[r][k]] = v;
                    while (first < list.length && verdicts[rounds[r][first]]) ++first;
                    if (first < list.length) {
                        verdicts[rounds[r][first]] = { accepted: false, line: fatal ? Number(fatal[2]) : 0,
                            message: fatal ? fatal[1] : 'PHP ended without a verdict' };
                        ++first;
                    }
                }
            }
        };
        await Promise.all(Array.from({ length: Math.min(parallel, rounds.length) }, worker));
        // A file OPcache would not compile declares a name another file of
        // its process declared already, or PHP refuses it: `php -l` alone,
        // which also gives PHP's message, tells which.
        const again = verdicts.map((v, i) => (v.accepted || v.line ? -1 : i)).filter((i) => i >= 0);
        let at = 0;
        const lint = async () => {
            for (let k; (k = at++) < again.length;) verdicts[again[k]] = await lintAlone(files[again[k]]);
        };
        await Promise.all(Array.from({ length: Math.min(parallel, again.length) }, lint));
        return verdicts;
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
}

module.exports = { phpLint, phpLintLine, havePhp, phpCompileFiles };
