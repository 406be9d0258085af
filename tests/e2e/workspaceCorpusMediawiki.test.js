'use strict';
// MediaWiki as the workspace folder, composer packages off. Its extensions
// folder links every extension back into extensions-core, so find -L lists
// those files twice; the load counts each file once.
const test = require('node:test');
const { checkCorpusLoad } = require('./workspace');

test('the load of /usr/share/mediawiki counts each file of extensions-core once', { timeout: 200000 }, async (t) => {
    await checkCorpusLoad(t, '/usr/share/mediawiki', 180000);
});
