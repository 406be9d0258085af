'use strict';
// Workspace symbols of the real server over the Laravel folder, against the
// class-likes PHP-Parser finds there (tools/oracles/project_declarations.php):
// each is found by its simple name, and every answer holds the query as a
// subsequence (an upper-case letter only as itself).
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { havePhp } = require('./phpLint');
const { fileUri, withSession, waitForLoad, request } = require('./workspace');

const FOLDER = '/usr/share/php/Illuminate';
const SCRIPT = path.join(__dirname, '..', '..', 'tools', 'oracles', 'project_declarations.php');
const PARSER = '/usr/share/php/PhpParser/autoload.php';

function phpFiles(root) {
    const found = [];
    for (const entry of fs.readdirSync(root, { withFileTypes: true })) {
        const full = path.join(root, entry.name);
        if (entry.isDirectory()) found.push(...phpFiles(full));
        else if (entry.name.endsWith('.php')) found.push(full);
    }
    return found.sort();
}

// The class-likes of the files, by file: [{ file, name }] with the name fully qualified.
function classLikes(files) {
    const list = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'qv-symbols-')), 'files.txt');
    fs.writeFileSync(list, files.join('\n') + '\n');
    const result = spawnSync('php', ['-d', 'memory_limit=-1', SCRIPT, list], { encoding: 'utf8', maxBuffer: 1 << 28 });
    assert.strictEqual(result.status, 0, result.stderr);
    const found = [];
    let file = null;
    for (const line of result.stdout.split('\n')) {
        if (line.startsWith('@ ')) file = files[Number(line.slice(2))];
        else if (line.startsWith('! ')) file = null;
        else if (file && line.startsWith('T ')) found.push({ file, name: line.slice(2) });
    }
    return found;
}

// Every character of the query in order; an upper-case one only as itself.
function holds(name, query) {
    let at = 0;
    for (const wanted of query) {
        const exact = wanted !== wanted.toLowerCase();
        while (at < name.length && !(exact ? name[at] === wanted : name[at].toUpperCase() === wanted.toUpperCase())) ++at;
        if (at === name.length) return false;
        ++at;
    }
    return true;
}

// The name the query was matched against: the member's own, else the declaration's.
const matchedName = (symbol) => symbol.name.split('::').pop().replace(/^\$/, '');

test('every class-like of the Laravel folder is found by its simple name',
    { skip: !fs.existsSync(FOLDER) || !fs.existsSync(PARSER) }, async (t) => {
        if (!havePhp(t)) return;
        const expected = classLikes(phpFiles(FOLDER));
        assert.ok(expected.length > 500, `${expected.length} class-likes`);
        await withSession([FOLDER], {}, async (session) => {
            await waitForLoad(session, 180000);
            const missing = [];
            const unmatched = [];
            for (const { file, name } of expected) {
                const simple = name.split('\\').pop();
                const answer = await request(session, 'workspace/symbol', { query: simple });
                if (!answer.some((s) => s.name === name && s.location.uri === fileUri(file))) missing.push(name);
                for (const symbol of answer)
                    if (!holds(matchedName(symbol), simple)) unmatched.push(`${simple}: ${symbol.name}`);
            }
            assert.deepStrictEqual(missing.slice(0, 20), [], `${missing.length} of ${expected.length} not found`);
            assert.deepStrictEqual(unmatched.slice(0, 20), []);
        }, ['--composerNodes', 'false']);
    });
