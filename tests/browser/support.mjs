// What the browser tests share: the report of their steps, the hand-out of
// their loopback addresses, a scripted terminal's request in the packet
// protocol, the wait for the server, Chromium started for loopback only,
// and the console's login.
import { execFileSync } from 'node:child_process';
import net from 'node:net';
import puppeteer from 'puppeteer-core';

export const TERMINAL_PORT = 9975;
export const WAIT_MS = 10000;

// One line per step, and the count at the end.
export const report = { passed: 0, failed: 0 };

export function check(ok, what) {
  if (ok) {
    report.passed += 1;
    console.log(`ok   ${what}`);
  } else {
    report.failed += 1;
    console.log(`FAIL ${what}`);
  }
  return ok;
}

// Runs main, counts an exception as a failed step, prints the count and
// sets the exit code (1 on any failure, or when nothing passed).
export function run(main) {
  main().catch((e) => check(false, `the scenario ran through (${e && e.stack ? e.stack : e})`))
    .finally(() => {
      console.log(`${report.passed} passed, ${report.failed} failed`);
      process.exitCode = report.failed === 0 && report.passed > 0 ? 0 : 1;
    });
}

// `count` loopback addresses from this process's own block, as every C++
// test is handed them (tests/support/Loopback.h), through the build's
// loopback-address program.
export function loopbackAddresses(program, count = 1) {
  return execFileSync(program, [String(process.pid), String(count)], { encoding: 'utf8' })
    .trim().split('\n');
}

// One request on a connection of its own, as the terminal sends it: an
// 8-byte header (total length, tail length, little-endian), the JSON text;
// resolves with the answer's JSON.
export function request(address, message, from = address) {
  const body = Buffer.from(JSON.stringify(message), 'utf8');
  const header = Buffer.alloc(8);
  header.writeInt32LE(8 + body.length, 0);
  header.writeInt32LE(0, 4);
  return new Promise((resolve, reject) => {
    const socket = net.connect({ host: address, port: TERMINAL_PORT, localAddress: from });
    let got = Buffer.alloc(0);
    socket.setTimeout(WAIT_MS, () => socket.destroy(new Error('no answer')));
    socket.on('connect', () => socket.write(Buffer.concat([header, body])));
    socket.on('data', (chunk) => {
      got = Buffer.concat([got, chunk]);
      if (got.length >= 8 && got.length >= got.readInt32LE(0)) {
        const total = got.readInt32LE(0);
        const tail = got.readInt32LE(4);
        socket.end();
        resolve(JSON.parse(got.subarray(8, total - tail).toString('utf8')));
      }
    });
    socket.on('error', reject);
  });
}

// The base fields every terminal request carries, then `keys`.
export function terminalMessage(id, recorder, joinCode, keys = {}) {
  return { pub_MsgID: id, 99: '7.20.28', 21: recorder, 2: joinCode, 97: 1, ...keys };
}

// Until `origin` serves its login page; false once the server has exited.
export async function untilServing(child, origin) {
  for (let i = 0; i < 400; i++) {
    if (child.exitCode !== null) return false;
    try {
      if ((await fetch(`${origin}/login`)).status === 200) return true;
    } catch (e) {
      // Not listening yet.
    }
    await new Promise((r) => setTimeout(r, 25));
  }
  return false;
}

// Headless Chromium that resolves no name: only the console's address.
export function launchBrowser(address) {
  return puppeteer.launch({
    executablePath: process.env.TT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-default-apps', '--disable-extensions', '--no-proxy-server',
           `--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE ${address}`],
  });
}

// Types the TD password on the login page and submits it; true when the
// console opened.
export async function logIn(page, origin, password) {
  await page.goto(`${origin}/login`);
  await page.type('#password', password);
  await Promise.all([page.waitForNavigation(), page.click('#login')]);
  return page.url() === `${origin}/`;
}
