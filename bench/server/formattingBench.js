'use strict';
// Formatting through the real client: whole-document range formatting of
// WordPress's formatting.php, of MediaWiki's 4 MB domains.php and of a corpus
// file of about 2,000 lines, and formatting on type after a ";" near the end
// of formatting.php; each as median and 95th percentile over QV_BENCH_TRIALS
// trials (10 by default), with the answer's size and the server's peak memory.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/formattingBench.js
// Goals: formatting.php <= 60 ms, domains.php <= 2 s, 2,000 lines <= 30 ms,
// on type <= 30 ms.
const fs = require('node:fs');
const { LspSession } = require('../../tests/e2e/lspSession');
const { corpusFiles } = require('../../tests/e2e/corpusFiles');
const { ms, percentile } = require('./benchSupport');

const TRIALS = Math.max(1, Number(process.env.QV_BENCH_TRIALS) || 10);
const FORMATTING = '/usr/share/wordpress/wp-includes/formatting.php';
const DOMAINS = '/usr/share/mediawiki/extensions-core/SecureLinkFixer/domains.php';
const OPTIONS = { tabSize: 4, insertSpaces: true };

function peakMiB(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number((/^VmHWM:\s+(\d+) kB/m.exec(status) || [0, 0])[1]) / 1024;
}
function report(name, times, extra = '') {
    console.log(`${name}: median ${percentile(times, 50).toFixed(1)} ms, p95 ${percentile(times, 95).toFixed(1)} ms` +
        (extra ? `, ${extra}` : ''));
}

// Each trial formats the same open document; the first request also parses it.
async function rangeFormatting(session, name, file, trials) {
    const text = fs.readFileSync(file, 'utf8');
    const uri = `file:///bench/format/${name}.php`;
    session.open(uri, text);
    await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
    const lines = text.split('\n').length;
    const times = [];
    let edits = [];
    for (let trial = 0; trial < trials; ++trial) {
        const start = process.hrtime.bigint();
        edits = await session.connection.sendRequest('textDocument/rangeFormatting', {
            textDocument: { uri }, range: { start: { line: 0, character: 0 }, end: { line: lines, character: 0 } },
            options: OPTIONS,
        });
        times.push(ms(start));
    }
    const size = Buffer.byteLength(JSON.stringify(edits), 'utf8');
    report(`${name} (${lines} lines)`, times, `${edits.length} edits, answer ${(size / 1024).toFixed(1)} KiB`);
}

async function onType(session, trials) {
    const text = fs.readFileSync(FORMATTING, 'utf8');
    const uri = 'file:///bench/format/ontype.php';
    session.open(uri, text);
    await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
    const lines = text.split('\n');
    let line = lines.length - 1;
    while (line > 0 && !lines[line].trimEnd().endsWith(';')) --line;
    const character = lines[line].trimEnd().length;
    const times = [];
    for (let trial = 0; trial < trials; ++trial) {
        const start = process.hrtime.bigint();
        await session.connection.sendRequest('textDocument/onTypeFormatting', {
            textDocument: { uri }, position: { line, character }, ch: ';', options: OPTIONS,
        });
        times.push(ms(start));
    }
    report(`on type after ";" on line ${line + 1}`, times);
}

(async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.4' });
        await rangeFormatting(session, 'formatting', FORMATTING, TRIALS);
        const near2000 = corpusFiles().map(({ file }) => file).filter((file) => file.endsWith('.php'))
            .map((file) => ({ file, lines: fs.readFileSync(file, 'utf8').split('\n').length }))
            .filter(({ lines }) => lines >= 1950 && lines <= 2050)[0];
        if (near2000) await rangeFormatting(session, 'file2000', near2000.file, TRIALS);
        await onType(session, TRIALS);
        if (fs.existsSync(DOMAINS)) await rangeFormatting(session, 'domains', DOMAINS, Math.min(TRIALS, 3));
        console.log(`peak memory ${peakMiB(session.child.pid).toFixed(1)} MiB`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
})().catch((failure) => {
    console.error(failure);
    process.exit(1);
});
