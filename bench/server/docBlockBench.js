'use strict';
// Doc-block latency through the real client: above up to 200 functions or
// methods of a large file a line "/*" is typed, then the "*" that completes
// it; the time from sending the "*" to the "workspace/applySnippet" request
// (the whole text is parsed again for each), client-side median and 95th
// percentile; the line is removed again before the next.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/docBlockBench.js
// Goals: p95 <= 30 ms on Illuminate/Database/Query/Builder.php, <= 60 ms on wp-includes/formatting.php.
const fs = require('node:fs');
const { pathToFileURL } = require('node:url');
const { LspSession } = require('../../tests/e2e/lspSession');
const { percentile } = require('./benchSupport');

const FILES = ['/usr/share/php/Illuminate/Database/Query/Builder.php', '/usr/share/wordpress/wp-includes/formatting.php'];
const COUNT = 200;

async function measure(session, file) {
    const text = fs.readFileSync(file, 'utf8');
    const uri = pathToFileURL(file).href;
    session.open(uri, text);
    const lines = text.split('\n');
    const targets = [];
    lines.forEach((line, index) => {
        if (/^\s*((public|protected|private|static|final|abstract)\s+)*function\s+&?\w+\s*\(/.test(line)) targets.push(index);
    });
    const chosen = targets.filter((_, i) => i % Math.max(1, Math.floor(targets.length / COUNT)) === 0).slice(0, COUNT);
    const times = [];
    let version = 1;
    for (const line of chosen) {
        const indent = lines[line].match(/^\s*/)[0];
        const at = (character) => ({ line, character });
        session.change(uri, ++version, [{ range: { start: at(0), end: at(0) }, text: `${indent}/*\n` }]);
        const before = session.requests.length;
        const start = performance.now();
        session.change(uri, ++version,
            [{ range: { start: at(indent.length + 2), end: at(indent.length + 2) }, text: '*' }]);
        await new Promise((resolve, reject) => {
            const deadline = setTimeout(() => reject(new Error(`no snippet above line ${line + 1}`)), 10000);
            const check = () => {
                const found = session.requests.slice(before).find((r) => r.method === 'workspace/applySnippet');
                if (!found) return false;
                clearTimeout(deadline);
                times.push(found.time - start);
                resolve();
                return true;
            };
            if (!check()) session.waiters.push(check);
        });
        session.change(uri, ++version, [{ range: { start: at(0), end: { line: line + 1, character: 0 } }, text: '' }]);
    }
    return times;
}

async function main() {
    const session = new LspSession(['--composerNodes', 'false']);
    try {
        await session.initialize({ 'php.version': '8.2', clientFeatures: ['workspace/applySnippet'] });
        for (const file of FILES) {
            if (!fs.existsSync(file)) continue;
            const times = await measure(session, file);
            console.log(`${file}: ${times.length} blocks, p50 ${percentile(times, 50).toFixed(2)} ms, ` +
                `p95 ${percentile(times, 95).toFixed(2)} ms`);
        }
    } finally {
        session.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
