'use strict';
// MediaWiki with its composer packages: the load ends only once the packages
// are indexed, each package is written to a fresh stub cache once its files
// have been quiet for a minute, and a second server loads them all from there.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startWorkspace, waitForLoad, expectNotification, LOAD_STATUS } = require('./workspace');

const ROOT = '/usr/share/mediawiki';
const INSTALLED = path.join(ROOT, 'vendor/composer/installed.json');

const logs = (session) => session.notifications.flatMap((n, index) =>
    (n.method === 'window/logMessage' ? [{ index, type: n.params.type, message: n.params.message }] : []));
const firstLoaded = (session) => session.notifications.findIndex((n) =>
    n.method === LOAD_STATUS && n.params.isLoadPending === false && n.params.pendingParse === 0);
const STORING = /^Storing package (.+)@.+ cache \.\.\.$/;
const loadedFromCache = /^Loaded (\d+) package\(s\) from cache in (\d+\.)?\d\d:\d\d:\d\d(\.\d{7})?\.$/;

test('the mediawiki load waits for its composer packages, which a second start loads from the cache',
    { timeout: 235000 }, async (t) => {
        if (!fs.existsSync(INSTALLED)) {
            if (process.env.CI === 'true') assert.fail(`${INSTALLED} is not installed`);
            t.skip(`${INSTALLED} is not installed`);
            return;
        }
        const installed = JSON.parse(fs.readFileSync(INSTALLED, 'utf8'));
        const packages = (Array.isArray(installed) ? installed : installed.packages).map((p) => p.name).sort();
        assert.strictEqual(packages.length, 67);
        const cache = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-cache-'));
        const settings = { 'php.cache.location': cache, 'php.cache.enableOnlineCache': false };
        try {
            const first = await startWorkspace([ROOT], settings, []);
            try {
                await waitForLoad(first, 120000);
                const loadMs = performance.now() - first.initializedAt;
                const done = logs(first).find((l) => /^Processing done in /.test(l.message));
                assert.ok(done, JSON.stringify(logs(first)));
                assert.ok(done.index < firstLoaded(first), 'the load ended before the packages were indexed');
                assert.ok(!logs(first).some((l) => loadedFromCache.test(l.message)), 'the new cache was empty');
                // Written a minute after the last package file was read.
                const stored = new Set();
                await expectNotification(first, (n) => {
                    const storing = n.method === 'window/logMessage' && STORING.exec(n.params.message);
                    if (storing) stored.add(storing[1]);
                    return stored.size === packages.length;
                }, 150000, 0, `"Storing package" of all ${packages.length} packages`);
                assert.deepStrictEqual([...stored].sort(), packages);
                t.diagnostic(`first start: loaded ${Math.round(loadMs)} ms after "initialized", packages stored ` +
                    `${Math.round(performance.now() - first.initializedAt)} ms after it`);
                assert.strictEqual(await first.shutdown(), 0);
            } finally {
                first.dispose();
            }

            const second = await startWorkspace([ROOT], settings, []);
            try {
                const message = await expectNotification(second, (n) => n.method === 'window/logMessage' &&
                    loadedFromCache.test(n.params.message), 60000, 0, '"Loaded … package(s) from cache"');
                assert.strictEqual(message.type, 3);
                assert.strictEqual(loadedFromCache.exec(message.message)[1], String(packages.length), message.message);
                await waitForLoad(second, 120000);
                const fromCache = logs(second).find((l) => loadedFromCache.test(l.message));
                assert.ok(fromCache.index < firstLoaded(second), 'the load ended before the cache was read');
                t.diagnostic(`second start: ${message.message}; loaded ` +
                    `${Math.round(performance.now() - second.initializedAt)} ms after "initialized"`);
                assert.strictEqual(await second.shutdown(), 0);
            } finally {
                second.dispose();
            }
        } finally {
            fs.rmSync(cache, { recursive: true, force: true });
        }
    });
