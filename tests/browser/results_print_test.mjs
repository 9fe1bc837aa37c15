// The results a club hands out, in a real browser: the print page printed
// to PDF through Chromium and read back as text (and as pictures of its
// pages), and the players' page without a login, half a round in.
//
// node results_print_test.mjs SCORING_SERVER ARTIFACT_DIR LOOPBACK_ADDRESS
//
// Prints one line per step and "N passed, M failed" at the end; exits 1 on
// any failure.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { WAIT_MS, check, launchBrowser, logIn, loopbackAddresses, request, run, terminalMessage,
         untilServing } from './support.mjs';

const [serverPath, artifacts, addressProgram] = process.argv.slice(2);
const [ADDRESS] = loopbackAddresses(addressProgram);
const HTTP_PORT = 18143;
const ORIGIN = `http://${ADDRESS}:${HTTP_PORT}`;
const JOIN_CODE = 'PAIRS43';
const TD_PASSWORD = 'td-pairs';
const BID_3NT = 46, BID_4S = 50, SPADE_ACE = 99, HEART_KING = 85;

// A two-table Mitchell of four pairs: boards 1-2 in round 1, 3-4 in round 2,
// entered by hand.
function eventFile(dir) {
  const pair = (n, a, b) => ({ id: `p${n}`, name: `Pair ${n}`, players: [a, b] });
  const event = {
    name: 'Club pairs 43', join_code: JOIN_CODE, td_password: TD_PASSWORD,
    pairs: [pair(1, 'Ann North', 'Sue South'), pair(2, 'Bo North', 'Cy South'),
            pair(3, 'Ed East', 'Wu West'), pair(4, 'Flo East', 'Gus West')],
    tables: [{ table: 1 }, { table: 2 }],
    recorders: [{ recorder: 1, table: 1 }, { recorder: 2, table: 2 }],
    rounds: [
      { mode: 'contract', boards: [1, 2], movement: [{ table: 1, ns: 'p1', ew: 'p3' },
                                                     { table: 2, ns: 'p2', ew: 'p4' }] },
      { mode: 'contract', boards: [3, 4], movement: [{ table: 1, ns: 'p1', ew: 'p4' },
                                                     { table: 2, ns: 'p2', ew: 'p3' }] },
    ],
  };
  const file = path.join(dir, 'event.json');
  fs.writeFileSync(file, JSON.stringify(event));
  return file;
}

function terminal(recorder, id, keys) {
  return request(ADDRESS, terminalMessage(id, recorder, JOIN_CODE, keys));
}

// A board entered by hand: contract, declarer (0 North), lead, result.
function result(table, board, contract, declarer, lead, tricks) {
  return terminal(table, 141, { 85: { 3: board, 11: contract, 13: declarer, 15: lead, 16: tricks } });
}

function pdfText(file) {
  return execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
}

async function main() {
  fs.mkdirSync(artifacts, { recursive: true });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tt-results-print-'));
  const env = { ...process.env };
  delete env.TT_TD_PASSWORD;
  const server = spawn(serverPath, ['--event', eventFile(dir), '--db', path.join(dir, 'event.db'),
                                    '--listen', ADDRESS, '--http', `${ADDRESS}:${HTTP_PORT}`],
                       { env, stdio: ['ignore', 'ignore', 'ignore'] });
  let browser = null;
  try {
    if (!check(await untilServing(server, ORIGIN), 'the scoring server serves its console')) return;
    // Half the round: board 1 at both tables, board 2 at table 1 only.
    check((await result(1, 1, BID_3NT, 0, SPADE_ACE, 1)).pub_MsgID === 111, 'table 1 enters board 1');
    check((await result(2, 1, BID_4S, 0, HEART_KING, -1)).pub_MsgID === 111, 'table 2 enters board 1');
    check((await result(1, 2, BID_3NT, 2, SPADE_ACE, 0)).pub_MsgID === 111, 'table 1 enters board 2');

    browser = await launchBrowser(ADDRESS);

    // The players' page, from a browser that never logged in.
    const phone = await browser.newPage();
    await phone.setViewport({ width: 390, height: 844 });
    const res = await phone.goto(`${ORIGIN}/results`);
    check(res.status() === 200, 'the players\' page opens without a login');
    const shown = await phone.$eval('body', (b) => b.innerText);
    check(shown.includes('Board 1'), 'a board every table has finished is shown');
    check(!shown.includes('Board 2'), 'a board still in play at a table is not shown');
    check(shown.includes('once the first round is over'), 'no ranking before the round is over');
    const styled = await phone.$eval('table.grid', (t) => getComputedStyle(t).borderCollapse);
    check(styled === 'collapse', 'the players\' page has its style sheet without a login');
    await phone.screenshot({ path: path.join(artifacts, 'results-public-390x844.png'), fullPage: true });

    // The print page, through the TD's login, printed to PDF.
    const page = await browser.newPage();
    check(await logIn(page, ORIGIN, TD_PASSWORD), 'the TD password opens the console');
    // The TD's form: average-plus to North-South at table 2 on board 2,
    // then a correction of table 1's lead on board 1.
    // The results view lays itself out again while its tables load: a click
    // aimed at the button's place can miss it, so it is pressed in the page.
    const submitScoreForm = () =>
      page.$eval('#score-form button[type=submit]', (b) => b.click());
    await page.waitForSelector('#tab-results');
    await page.click('#tab-results');
    await page.type('#sf-table', '2');
    await page.type('#sf-board', '2');
    await page.select('#sf-ns', '60');
    await page.select('#sf-ew', '40');
    await page.type('#sf-reason', 'board fouled');
    await submitScoreForm();
    const adjusted = await page.waitForFunction(
      () => document.querySelector('#message') && document.querySelector('#message').textContent,
      { timeout: WAIT_MS }).then((h) => h.jsonValue(), () => '');
    check(adjusted === 'Table 2, board 2: Artificial 60% / 40%.', `the form sets an artificial score ("${adjusted}")`);
    await page.select('#sf-kind', 'correct');
    await page.$eval('#sf-table', (e) => { e.value = '1'; });
    await page.$eval('#sf-board', (e) => { e.value = '1'; });
    await page.type('#sf-lead', 'HK');
    await page.$eval('#sf-reason', (e) => { e.value = 'lead entered wrongly'; });
    await submitScoreForm();
    const corrected = await page.waitForFunction(
      () => document.querySelector('#message').textContent.includes('corrected'),
      { timeout: WAIT_MS }).then(() => true, () => false);
    check(corrected, 'the form corrects a lead');
    const traveller = await page.waitForFunction(
      () => document.querySelector('#traveller-1') &&
            document.querySelector('#traveller-1').textContent.includes('Corrected lead: ♠A → ♥K'),
      { timeout: WAIT_MS }).then(() => true, () => false);
    check(traveller, 'the traveller shows the correction');
    await page.goto(`${ORIGIN}/print/results`);
    const pdfFile = path.join(artifacts, 'results-print.pdf');
    await page.pdf({ path: pdfFile, format: 'A4', printBackground: true });
    const text = pdfText(pdfFile);
    for (const want of ['Club pairs 43 · results', 'Ranking', 'North-South', 'East-West',
                        'Travellers', 'Board 1', 'Board 2', 'Scorecards', 'Pair 1', 'Pair 4',
                        'Artificial 60% / 40% (board fouled)', 'Corrected lead']) {
      check(text.includes(want), `the printed results hold "${want}"`);
    }
    // Board 1: 3NT+1 by North (430) beat 4S-1 (-50): pair 1 has the top;
    // board 2, played once and 60/40 at the other table, is its average:
    // 3 of 4. Pair 2 has 60 % of 2 on board 2: 1.2 of 4.
    check(/Pair 1\s+2\s+3\.00\s+4\s+75\.00/.test(text), 'pair 1 ranks first with 3 of 4, 75 %');
    check(/Pair 2\s+2\s+1\.20\s+4\s+30\.00/.test(text), 'pair 2 has its average-plus: 1.2 of 4');
    const pages = Number((execFileSync('pdfinfo', [pdfFile], { encoding: 'utf8' })
      .match(/Pages:\s+(\d+)/) || [])[1] || 0);
    check(pages >= 3, `each part of the results starts a new A4 page (${pages} pages)`);
    execFileSync('pdftoppm', ['-png', '-r', '60', pdfFile, path.join(artifacts, 'results-print')]);
    check(fs.readdirSync(artifacts).some((f) => /^results-print-\d+\.png$/.test(f)),
          'the printed pages are kept as pictures');
  } finally {
    if (browser) await browser.close();
    server.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

run(main);
