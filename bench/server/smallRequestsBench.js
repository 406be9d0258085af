'use strict';
// The server's small requests through the real client, after the load of a
// fixture workspace with 2,000 PHPUnit tests (100 files of 20 tests below a
// shared abstract base): "quorvale/discoverTests" (median and worst of five
// runs; goal at most 1 s after indexing) and "quorvale/validateExpression"
// over 200 expressions (p50/p95; goal at most 1 ms); then, on /usr/share/php,
// "quorvale/discoverTodos" without a document (closed files read again from
// disk; median of three; goal at most 3 s).
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/smallRequestsBench.js
const { makeFolder, startWorkspace, waitForLoad, request } = require('../../tests/e2e/workspace');
const { ms, percentile } = require('./benchSupport');

const FILES = 100;
const TESTS_PER_FILE = 20;

function fixture() {
    const files = {
        'phpunit.xml': '<?xml version="1.0"?>\n<phpunit><testsuites>\n' +
            '<testsuite name="unit"><directory>tests</directory></testsuite>\n</testsuites></phpunit>\n',
        'tests/BaseCase.php': '<?php\nnamespace Bench;\nabstract class BaseCase extends \\PHPUnit\\Framework\\TestCase {}\n',
    };
    for (let f = 0; f < FILES; ++f) {
        const methods = [];
        for (let m = 0; m < TESTS_PER_FILE; ++m)
            methods.push(`    /** @group g${m % 5} */\n    public function testCase${m}(): void { $this->assertTrue(true); }`);
        files[`tests/part${f % 10}/Bench${f}Test.php`] =
            `<?php\nnamespace Bench;\n\nfinal class Bench${f}Test extends BaseCase\n{\n${methods.join('\n')}\n}\n`;
    }
    return files;
}

async function main() {
    const folder = makeFolder(fixture());
    const session = await startWorkspace([folder.root]);
    try {
        await waitForLoad(session, 120000);
        const discover = [];
        let count = 0;
        for (let run = 0; run < 5; ++run) {
            const start = process.hrtime.bigint();
            const records = await request(session, 'quorvale/discoverTests', { phpunitxml: folder.path('phpunit.xml') });
            discover.push(ms(start));
            count = records.length;
        }
        const validate = [];
        for (let i = 0; i < 200; ++i) {
            const expression = i % 2 ? `$items[${i}]->name ?? strtoupper('x${i}')` : `fn($a) => $a + ${i} *`;
            const start = process.hrtime.bigint();
            await request(session, 'quorvale/validateExpression', { expression }).catch(() => undefined);
            validate.push(ms(start));
        }
        console.log(`discoverTests  ${count} tests: median ${percentile(discover, 50).toFixed(1)} ms, ` +
            `worst ${Math.max(...discover).toFixed(1)} ms (goal <= 1000 ms)`);
        console.log(`validateExpression p50 ${percentile(validate, 50).toFixed(2)} ms, ` +
            `p95 ${percentile(validate, 95).toFixed(2)} ms (goal <= 1 ms)`);
        await session.shutdown();
    } finally {
        session.dispose();
        folder.dispose();
    }
    const corpus = await startWorkspace(['/usr/share/php']);
    try {
        await waitForLoad(corpus, 180000);
        const todos = [];
        let markers = 0;
        for (let run = 0; run < 3; ++run) {
            const start = process.hrtime.bigint();
            markers = (await request(corpus, 'quorvale/discoverTodos', {}, 120000)).length;
            todos.push(ms(start));
        }
        console.log(`discoverTodos  /usr/share/php, ${markers} markers: median ${percentile(todos, 50).toFixed(0)} ms ` +
            '(goal <= 3000 ms)');
        await corpus.shutdown();
    } finally {
        corpus.dispose();
    }
}

main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
});
