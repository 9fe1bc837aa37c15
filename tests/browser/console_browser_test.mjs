// The director's console in a real browser: Debian's Chromium, headless,
// driven by puppeteer-core, against the real scoring server on loopback,
// with scripted terminals speaking the packet protocol beside it.
//
// node console_browser_test.mjs SCORING_SERVER DEMO_EVENT ARTIFACT_DIR LOOPBACK_ADDRESS
//
// Prints one line per step and "N passed, M failed" at the end; exits 1 on
// any failure. Screenshots of the console land in ARTIFACT_DIR.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { WAIT_MS, check, launchBrowser, loopbackAddresses, request, run, terminalMessage,
         untilServing } from './support.mjs';

const [serverPath, demoEvent, artifacts, addressProgram] = process.argv.slice(2);
// The server's address, and a second tablet's, for the recorder conflict.
const [ADDRESS, OTHER_ADDRESS] = loopbackAddresses(addressProgram, 2);
const HTTP_PORT = 18090;
const ORIGIN = `http://${ADDRESS}:${HTTP_PORT}`;
const JOIN_CODE = 'DEMO2026';
const TD_PASSWORD = 'td-demo';
const BID_1C = 32, BID_1NT = 36, BID_2H = 39, PASS = 67;
const NO_CARD = 47, CLUB_ACE = 60;

// --- A scripted terminal -----------------------------------------------------

function terminal(id, keys = {}, { recorder = 1, from = ADDRESS } = {}) {
  return request(ADDRESS, terminalMessage(id, recorder, JOIN_CODE, keys), from);
}

// A table's bidding as the terminal keeps it: two bytes a call.
class Table {
  constructor(recorder) {
    this.recorder = recorder;
    this.from = ADDRESS;
    this.bidding = {};
  }
  send(id, keys) {
    return terminal(id, keys, { recorder: this.recorder, from: this.from });
  }
  async open(board) {
    this.bidding[board] = '';
    return this.send(131, { 25: board });
  }
  async call(board, bid, alert = false) {
    const answer = await this.send(151, { 25: board, 27: bid, 82: alert ? 1 : 0, 83: this.bidding[board] });
    if (answer.pub_MsgID === 151) this.bidding[board] += String.fromCharCode(bid) + (alert ? '!' : ' ');
    return answer;
  }
  // The lead and the result after the tray's bidding (made: 0).
  result(board, lead, result) {
    return this.send(141, { 85: { 3: board, 13: -1, 15: lead, 16: result } });
  }
  async passOut(board) {
    await this.open(board);
    for (let i = 0; i < 4; i++) await this.call(board, PASS);
    return this.send(141, { 85: { 3: board, 11: PASS, 13: -1, 15: NO_CARD, 16: 7 } });
  }
  // The board list: [board, enabled] pairs.
  async boards() {
    const answer = await this.send(111, {});
    return ((answer['85'] || {}).V_ || []).map((b) => [b['7'] || 0, b['9'] === 1]);
  }
}

// --- The tests' own PBN reader -----------------------------------------------

function readPbn(text) {
  const games = [];
  let game = null;
  let last = null;
  for (const line of text.split('\r\n')) {
    if (line === '') {
      game = null;
      continue;
    }
    if (line.startsWith('%')) continue;
    if (!game) {
      game = { tags: [], value(name) { const t = this.tags.find((x) => x.name === name); return t ? t.value : undefined; } };
      games.push(game);
    }
    const tag = /^\[(\w+) "((?:[^"\\]|\\.)*)"\]$/.exec(line);
    if (tag) {
      last = { name: tag[1], value: tag[2].replace(/\\(.)/g, '$1'), section: [] };
      game.tags.push(last);
    } else if (last) {
      last.section.push(line);
    }
  }
  return games;
}

// --- Set-up ------------------------------------------------------------------

function startServer(dir) {
  const event = JSON.parse(fs.readFileSync(demoEvent, 'utf8'));
  // No free tries and no wait, so that a lockout comes within a few tries.
  event.td_password_tries = { free: 0, first_delay_ms: 0, lockout: 3 };
  // Names as long as a club gives them, and one without a break in it: the
  // table cards must wrap them, never set them one character a line.
  event.tables[0].name = 'The Grand Ballroom of the Harbourside Convention Centre';
  event.teams[0].name = 'Northern Lights Bridge Club of Greater Manchester and District';
  event.teams[1].name = 'Harbour-Club-Supercalifragilisticexpialidocious-Association';
  event.rounds[0].name = 'Round robin, second session, segment three of four';
  const eventFile = path.join(dir, 'event.json');
  fs.writeFileSync(eventFile, JSON.stringify(event));
  const env = { ...process.env };
  delete env.TT_TD_PASSWORD;
  const child = spawn(serverPath, ['--event', eventFile, '--db', path.join(dir, 'event.db'),
                                   '--listen', ADDRESS, '--http', `${ADDRESS}:${HTTP_PORT}`],
                      { env, stdio: ['ignore', 'pipe', 'pipe'] });
  child.log = '';
  child.stdout.on('data', (d) => { child.log += d; });
  child.stderr.on('data', (d) => { child.log += d; });
  return child;
}

async function until(fn) {
  for (let i = 0; i < WAIT_MS / 25; i++) {
    if (await fn()) return true;
    await new Promise((r) => setTimeout(r, 25));
  }
  return false;
}

async function shot(page, name, width, height) {
  await page.setViewport({ width, height });
  await page.screenshot({ path: path.join(artifacts, `${name}.png`), fullPage: false });
}

// --- The scenario ------------------------------------------------------------

async function main() {
  fs.mkdirSync(artifacts, { recursive: true });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tt-console-browser-'));
  const downloads = path.join(dir, 'downloads');
  fs.mkdirSync(downloads);
  const server = startServer(dir);
  let browser = null;
  try {
    if (!check(await untilServing(server, ORIGIN), 'the scoring server serves its console')) return;

    // Nothing answers without a session.
    for (const [method, url, status] of [
      ['GET', '/', 303], ['GET', '/console.js', 401], ['GET', '/api/state', 401],
      ['GET', '/api/events', 401], ['GET', '/api/results', 401],
      ['GET', '/export/results.pbn', 401], ['GET', '/export/results.csv', 401],
      ['POST', '/api/clear', 401], ['POST', '/api/acknowledge', 401], ['POST', '/api/lift', 401],
      ['POST', '/api/release', 401], ['POST', '/api/cancel', 401]]) {
      const res = await fetch(ORIGIN + url, { method, redirect: 'manual',
                                              body: method === 'POST' ? '{"table":1}' : undefined });
      check(res.status === status, `${method} ${url} without a session answers ${status}`);
    }

    browser = await launchBrowser(ADDRESS);
    const page = await browser.newPage();
    await page.setViewport({ width: 1366, height: 768 });
    // The live stream redraws the alerts whenever a change comes in: a
    // button found first and clicked after may be gone by then, so the
    // alerts' buttons are found and clicked in one step inside the page.
    const clickAlert = (selector) => page.waitForSelector(selector, { timeout: WAIT_MS })
      .then(() => page.$eval(selector, (b) => b.click()));
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });

    // Log in: a wrong password first.
    await page.goto(`${ORIGIN}/`);
    check(page.url() === `${ORIGIN}/login`, 'the console sends a stranger to the login page');
    await page.type('#password', 'not-the-password');
    await Promise.all([page.waitForNavigation(), page.click('#login')]);
    const note = await page.$eval('#note', (n) => n.textContent);
    await shot(page, 'console-login-390x844', 390, 844);
    await page.setViewport({ width: 1366, height: 768 });
    check(note === 'Wrong TD password.', `a wrong password is refused ("${note}")`);
    await page.type('#password', TD_PASSWORD);
    await Promise.all([page.waitForNavigation(), page.click('#login')]);
    check(page.url() === `${ORIGIN}/`, 'the TD password opens the console');
    const cookies = await page.cookies();
    const session = cookies.find((c) => c.name === 'tt_console');
    check(session && session.httpOnly && session.sameSite === 'Strict',
          'the session cookie is HttpOnly and SameSite=Strict');
    check(await page.waitForSelector('#connection.live', { timeout: WAIT_MS }).then(() => true, () => false),
          'the live stream is open');

    // A POST without the CSRF token is refused, even with the session.
    const forged = await page.evaluate(async () => {
      const res = await fetch('/api/acknowledge', { method: 'POST', body: '{"table":1}',
                                                    headers: { 'Content-Type': 'application/json' } });
      return res.status;
    });
    check(forged === 403, `a POST without the CSRF token is refused (${forged})`);

    // A terminal's call appears live.
    const one = new Table(1);
    const two = new Table(2);
    await one.open(1);
    check((await one.call(1, BID_1C)).pub_MsgID === 151, 'table 1 bids 1C');
    const seen = await page.waitForFunction(() => {
      const calls = document.querySelectorAll('#table-1 .auction .call');
      return [...calls].some((c) => c.textContent.startsWith('1♣'));
    }, { timeout: WAIT_MS }).then(() => true, () => false);
    check(seen, "table 1's call appears on the page without a reload");

    // Mid-round at the other table: a bidding with an alert, a TD call.
    await two.open(2);
    await two.call(2, BID_1NT, true);
    await two.call(2, BID_2H);
    await terminal(181, {}, { recorder: 2 });
    const flagged = await page.waitForSelector('.alert.td-call[data-table="2"]', { timeout: WAIT_MS })
      .then(() => true, () => false);
    check(flagged, "table 2's TD call is flagged");
    check(await page.$eval('#table-2', (c) => c.classList.contains('calling')), 'its table is marked');
    // A name's box as narrow as a letter is the fault: each keeps most of
    // its card's width, on the desk and on the phone.
    for (const [width, height] of [[1366, 768], [390, 844]]) {
      await page.setViewport({ width, height });
      const narrowest = await page.$$eval('#table-1 .name, #table-1 .teams', (nodes) => {
        const card = nodes[0].closest('.table').clientWidth;
        return Math.min(...nodes.map((n) => n.getBoundingClientRect().width / card));
      });
      check(narrowest > 0.6, `long names keep the card's width at ${width} px (${narrowest.toFixed(2)})`);
    }
    await shot(page, 'console-live-1366x768', 1366, 768);
    await shot(page, 'console-live-390x844', 390, 844);
    await page.setViewport({ width: 1366, height: 768 });

    await clickAlert('.alert.td-call[data-table="2"] button.acknowledge');
    const acknowledged = await page.waitForFunction(
      () => !document.querySelector('.alert.td-call[data-table="2"]'), { timeout: WAIT_MS })
      .then(() => true, () => false);
    check(acknowledged, 'the TD call is acknowledged from the page');

    // Clear a board: the terminal's next refresh offers it again.
    await two.passOut(1);
    const listed = await two.boards();
    check(listed.some(([b, enabled]) => b === 1 && !enabled), 'board 1 is done at table 2');
    await page.waitForFunction(() => document.querySelector('#table-2 .chip.done'), { timeout: WAIT_MS });
    await page.click('#table-2 details.actions summary');
    const input = await page.$('#table-2 .boards-input');
    await input.click({ clickCount: 3 });
    await input.type('1');
    await page.click('#table-2 .with-bidding');
    await page.click('#table-2 button.clear');
    const cleared = await page.waitForFunction(
      () => document.querySelector('#message').textContent.startsWith('Table 2: Cleared boards'),
      { timeout: WAIT_MS }).then(() => true, () => false);
    check(cleared, 'the page clears board 1 of table 2');
    const again = await two.boards();
    check(again.some(([b, enabled]) => b === 1 && enabled), "the terminal's next refresh offers board 1 again");

    // Wrong TD passwords lock table 1 out; the page lifts it.
    for (let i = 0; i < 3; i++) await terminal(116, { 23: 'guess' + i }, { recorder: 1 });
    const locked = await page.waitForSelector('.alert.lockout', { timeout: WAIT_MS }).then(() => true, () => false);
    check(locked, 'the lockout shows on the page');
    const refusedRight = await terminal(116, { 23: TD_PASSWORD }, { recorder: 1 });
    check(refusedRight.pub_MsgID === 999, 'while locked out even the right password is refused');
    while (await page.$('.alert.lockout button.lift')) {
      const before = (await page.$$('.alert.lockout')).length;
      await clickAlert('.alert.lockout button.lift');
      await page.waitForFunction((n) => document.querySelectorAll('.alert.lockout').length < n,
                                 { timeout: WAIT_MS }, before);
    }
    check(!(await page.$('.alert.lockout')), 'every lockout is lifted from the page');
    const afterLift = await terminal(116, { 23: TD_PASSWORD }, { recorder: 1 });
    check(afterLift.pub_MsgID === 115, `the right password works again (answer ${afterLift.pub_MsgID})`);

    // A second tablet for recorder 1 is refused until the TD releases it.
    const stranger = await terminal(111, {}, { recorder: 1, from: OTHER_ADDRESS });
    check(stranger.pub_MsgID === 999, 'recorder 1 from another address is refused');
    await page.waitForSelector('.alert.conflict button.release', { timeout: WAIT_MS });
    await clickAlert('.alert.conflict button.release');
    await page.waitForFunction(() => !document.querySelector('.alert.conflict'), { timeout: WAIT_MS });
    const released = await terminal(111, {}, { recorder: 1, from: OTHER_ADDRESS });
    check(released.pub_MsgID === 111, 'after the release the new tablet is served');

    // A third device asking for table 2's recorder is listed with its
    // address; the TD blocks it from the page, then lifts the block.
    const squatter = '127.0.160.9';
    check((await terminal(111, {}, { recorder: 2, from: squatter })).pub_MsgID === 999,
          'a third device is refused recorder 2');
    const asker = `.alert.conflict .asker[data-address="${squatter}"]`;
    await clickAlert(`${asker} button.block`);
    const shown = await page.waitForSelector(`.alert.blocked[data-address="${squatter}"]`, { timeout: WAIT_MS })
      .then(() => true, () => false);
    check(shown, 'the blocked address shows on the page');
    await shot(page, 'console-blocked-390x844', 390, 844);
    await page.setViewport({ width: 1366, height: 768 });
    const refusedLogin = await fetch(`${ORIGIN}/login`, { redirect: 'manual' });
    check(refusedLogin.status === 200, "the director's own machine still reaches the console");
    await clickAlert(`.alert.blocked[data-address="${squatter}"] button.unblock`);
    await page.waitForFunction(() => !document.querySelector('.alert.blocked'), { timeout: WAIT_MS });
    await clickAlert('.alert.conflict button.release');
    await page.waitForFunction(() => !document.querySelector('.alert.conflict'), { timeout: WAIT_MS });
    check((await two.boards()).length > 0, "table 2's own tablet takes its recorder again");

    // Results: table 1 (from its new tablet) makes 1C, table 2 passes
    // board 1 out again: 70 to North-South at table 1, 2 IMPs to its team.
    await two.passOut(1);
    one.from = OTHER_ADDRESS;
    for (let i = 0; i < 3; i++) await one.call(1, PASS);
    check((await one.result(1, CLUB_ACE, 0)).pub_MsgID === 111, 'table 1 enters 1C made');
    await page.click('#tab-results');
    const traveller = await page.waitForFunction(
      () => document.querySelectorAll('#traveller-1 tr').length === 3, { timeout: WAIT_MS })
      .then(() => true, () => false);
    check(traveller, 'the traveller of board 1 lists both tables');
    const summary = await page.$eval('#traveller-1 .summary', (s) => s.textContent).catch(() => '');
    check(summary.includes('+2 IMPs'), `board 1 is worth 2 IMPs ("${summary}")`);
    const standings = await page.$$eval('#standings tr', (rows) => rows.length);
    check(standings === 3, 'the rankings list both teams');
    await shot(page, 'console-results-1366x768', 1366, 768);
    await shot(page, 'console-results-390x844', 390, 844);
    await page.setViewport({ width: 1366, height: 768 });

    // The PBN export, downloaded from the page and read back.
    await page.click('#export-pbn');
    const pbnFile = path.join(downloads, 'Club-teams-demo.pbn');
    check(await until(() => fs.existsSync(pbnFile)), 'the PBN file is downloaded');
    const games = readPbn(fs.readFileSync(pbnFile, 'utf8'));
    check(games.length === 2, `the PBN file holds one game per table (${games.length})`);
    check(games.every((g) => g.value('Board') === '1' && g.value('Deal') === '?' &&
                             g.value('Scoring') === 'IMP'),
          'each game is board 1 with the unknown deal marked');
    const byTable = Object.fromEntries(games.map((g) => [g.value('Table'), g]));
    check(byTable['1'] && byTable['1'].value('Contract') === '1C' && byTable['1'].value('Result') === '7' &&
          byTable['1'].value('Score') === 'NS 70', 'table 1: 1C by North made, NS 70');
    check(byTable['2'] && byTable['2'].value('Contract') === 'Pass', 'table 2: passed out');
    const auction = byTable['1'] && byTable['1'].tags.find((t) => t.name === 'Auction');
    check(auction && auction.value === 'N' && auction.section[0] === '1C Pass Pass Pass',
          'the auction is in its section');
  } finally {
    if (browser) await browser.close();
    server.kill('SIGTERM');
    await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on('exit', resolve)));
    check(!server.log.includes(TD_PASSWORD), 'the server log never shows the TD password');
    check(!server.log.includes(JOIN_CODE), 'the server log never shows the join code');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

run(main);
