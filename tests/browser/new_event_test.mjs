// The console's "New event" page in a real browser against the real server:
// a 5-table Mitchell set up, its grid checked before saving, then saved and
// served in place of the demo, with scripted terminals at tables 1 and 5
// seeing their own board sets.
//
// node new_event_test.mjs SCORING_SERVER DEMO_EVENT ARTIFACT_DIR LOOPBACK_ADDRESS
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { WAIT_MS, check, launchBrowser, logIn as logInAt, loopbackAddresses, request, run,
         terminalMessage } from './support.mjs';

const [serverPath, demoEvent, artifacts, addressProgram] = process.argv.slice(2);
const [ADDRESS] = loopbackAddresses(addressProgram);
const ORIGIN = `http://${ADDRESS}:18091`;
const DEMO_PASSWORD = 'td-demo';

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(fn) {
  for (let i = 0; i < WAIT_MS / 50; i++) {
    if (await fn().catch(() => false)) return true;
    await pause(50);
  }
  return false;
}

// The board list (message 111) a table is offered; null when refused.
async function boardList(recorder, joinCode) {
  const answer = await request(ADDRESS, terminalMessage(111, recorder, joinCode));
  return answer.pub_MsgID === 111 ? (answer['85'].V_ || []).map((b) => b['7']) : null;
}

const logIn = (page, password) => logInAt(page, ORIGIN, password);

async function main() {
  fs.mkdirSync(artifacts, { recursive: true });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tt-new-event-'));
  const env = { ...process.env };
  delete env.TT_TD_PASSWORD;
  const server = spawn(serverPath, ['--event', demoEvent, '--db', path.join(dir, 'demo.db'),
                                    '--listen', ADDRESS, '--http', ORIGIN.slice(7)],
                       { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  server.stdout.on('data', (d) => { log += d; });
  server.stderr.on('data', (d) => { log += d; });
  let browser = null;
  let secrets = [];
  try {
    check(await until(async () => (await fetch(`${ORIGIN}/login`)).status === 200),
          'the server serves the demo and its console');
    for (const [method, url] of [['GET', '/new-event'], ['GET', '/table-cards'],
                                 ['POST', '/api/new-event/preview'], ['POST', '/api/new-event/save']]) {
      const res = await fetch(ORIGIN + url, { method, redirect: 'manual',
                                              body: method === 'POST' ? '{}' : undefined });
      check(res.status === 401, `${method} ${url} without a session answers 401 (${res.status})`);
    }
    browser = await launchBrowser(ADDRESS);
    const page = await browser.newPage();
    await page.setViewport({ width: 1366, height: 900 });
    check(await logIn(page, DEMO_PASSWORD), 'the demo TD password opens the console');
    await Promise.all([page.waitForNavigation(), page.click('#new-event')]);
    check(page.url() === `${ORIGIN}/new-event`, 'the console links to the New event page');

    await page.type('#name', 'Friday pairs');
    await page.select('#movement', 'mitchell');
    await page.$eval('#tables', (e) => { e.value = '5'; });
    await page.$eval('#boards_per_round', (e) => { e.value = '3'; });
    await page.type('#names', 'Chen - Li: Alice Chen, Bo Li\n');
    check(await page.$eval('#save', (b) => b.disabled), 'nothing can be saved before the preview');
    await page.click('#preview');
    await page.waitForSelector('#grid-5-5', { timeout: WAIT_MS });
    const cell = (r, t) => page.$eval(`#grid-${r}-${t}`, (c) => c.textContent);
    const rows = await page.$$eval('#grid tr[id^="grid-round-"]', (r) => r.length);
    check(rows === 5, `the grid has the five rounds (${rows})`);
    check((await cell(1, 1)) === 'Chen - Li v EW 1Boards 1-3', `round 1 table 1 (${await cell(1, 1)})`);
    check((await cell(1, 5)) === 'NS 5 v EW 5Boards 13-15', `round 1 table 5 (${await cell(1, 5)})`);
    check((await cell(2, 1)) === 'Chen - Li v EW 5Boards 4-6', `round 2 table 1 (${await cell(2, 1)})`);
    await page.screenshot({ path: path.join(artifacts, 'new-event-grid-1366x900.png') });

    // A changed choice needs a new preview; a bad one is refused with its reason.
    await page.$eval('#tables', (e) => { e.value = '21'; e.dispatchEvent(new Event('input', { bubbles: true })); });
    check(await page.$eval('#save', (b) => b.disabled), 'a change asks for a new preview');
    await page.click('#preview');
    check(await until(() => page.$eval('#message', (m) => m.textContent.includes('3 to 20 tables'))),
          'a 21-table Mitchell is refused with its reason');
    await page.$eval('#tables', (e) => { e.value = '5'; });
    await page.click('#preview');
    await until(() => page.$eval('#save', (b) => !b.disabled));

    await page.click('#save');
    await page.waitForSelector('#saved:not([hidden])', { timeout: WAIT_MS });
    const joinCode = await page.$eval('#saved-join', (e) => e.textContent);
    const password = await page.$eval('#saved-password', (e) => e.textContent);
    secrets = [joinCode, password];
    check(/^[A-Z2-9]{8}$/.test(joinCode) && password.length >= 12,
          'the saved event shows its generated join code and TD password');
    await page.screenshot({ path: path.join(artifacts, 'new-event-saved-1366x900.png') });

    check(await until(async () => (await boardList(1, joinCode)) !== null),
          'the terminals are served the new event without a restart');
    const one = await boardList(1, joinCode);
    const five = await boardList(5, joinCode);
    check(JSON.stringify(one) === '[1,2,3]', `table 1 sees boards 1-3 (${one})`);
    check(JSON.stringify(five) === '[13,14,15]', `table 5 sees boards 13-15 (${five})`);
    check((await boardList(1, 'DEMO2026')) === null, 'the demo join code is no longer taken');

    const files = fs.readdirSync(dir);
    check(files.includes('demo.db') && files.includes('friday-pairs.json') &&
          files.includes('friday-pairs.db'), `the demo's database is kept beside the new one (${files})`);

    check(await until(() => logIn(page, password)), 'the new TD password opens the new console');
    await page.goto(`${ORIGIN}/table-cards`);
    const cards = await page.$$eval('section.card', (s) => s.length);
    check(cards === 5, `the table cards have one page per table (${cards})`);
    const card5 = await page.$eval('#table-5', (s) => s.textContent);
    check(card5.includes('Round 1NS 5EW 513-15Table 5 NSTable 1 EWTable 4'),
          'table 5\'s card sends East-West to table 1 and the boards to table 4');
    const pdf = path.join(artifacts, 'table-cards.pdf');
    await page.pdf({ path: pdf, format: 'A4' });
    check(fs.statSync(pdf).size > 0, 'the table cards print');
  } finally {
    if (browser) await browser.close();
    server.kill('SIGTERM');
    await new Promise((resolve) => (server.exitCode !== null ? resolve() : server.on('exit', resolve)));
    check(![DEMO_PASSWORD, ...secrets].some((s) => s && log.includes(s)),
          'the server log shows neither TD password nor the join code');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

run(main);
