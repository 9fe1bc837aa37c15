// The director's console page. Everything shown is built with text nodes:
// names typed at a table never become markup. The live view is pushed by
// the server (server-sent events); the page only asks for results and
// posts the director's actions, each with the session's CSRF token.
'use strict';

(() => {
  const csrf = document.querySelector('meta[name="csrf-token"]').content;
  const SEATS = ['N', 'E', 'S', 'W'];
  const page = {
    event: null,
    tables: new Map(),
    guard: { lockouts: [], conflicts: [], blocked: [] },
    // Server time minus this computer's, in seconds.
    clockOffset: 0,
    resultsStale: true,
  };

  function el(tag, className, text) {
    const node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function serverNow() {
    return Date.now() / 1000 + page.clockOffset;
  }

  function clockText(seconds) {
    if (!seconds) return '';
    const d = new Date(seconds * 1000);
    return d.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
  }

  function agoText(seconds) {
    if (!seconds) return 'not heard from yet';
    const s = Math.max(0, Math.round(serverNow() - seconds));
    if (s < 60) return `last heard ${s} s ago`;
    const m = Math.floor(s / 60);
    if (m < 60) return `last heard ${m} min ago`;
    return `last heard at ${clockText(seconds)}`;
  }

  function isSilent(t) {
    if (!page.event || t.finished || !t.last_at) return false;
    return serverNow() - t.last_at > page.event.silent_minutes * 60;
  }

  let messageTimer = 0;
  function showMessage(text, done) {
    const box = document.getElementById('message');
    box.textContent = text;
    box.className = done ? 'message' : 'message refused';
    box.hidden = !text;
    // What was done a while ago would only mislead in a busy room.
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { box.hidden = true; }, 10000);
  }

  async function post(path, body) {
    let answer = { done: false, text: 'The console did not answer.' };
    try {
      const res = await fetch(path, {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/json', 'X-CSRF-Token': csrf },
        body: JSON.stringify(body),
      });
      if (res.status === 401) {
        window.location.assign('/login');
        return answer;
      }
      answer = await res.json();
    } catch (e) {
      // The answer stays "did not answer".
    }
    showMessage(answer.text, answer.done);
    return answer;
  }

  // --- Live view -----------------------------------------------------------

  function actionButton(label, className, onClick) {
    const b = el('button', className, label);
    b.type = 'button';
    b.addEventListener('click', onClick);
    return b;
  }

  let attentionShown = '';
  function renderAttention() {
    const box = document.getElementById('attention');
    const tables = [...page.tables.values()].sort((a, b) => a.td_call_since - b.td_call_since);
    // Every table's change comes here: a button built anew under the
    // director's pointer would lose the click, so the rows are rebuilt
    // only when what they show has changed.
    const shown = JSON.stringify([tables.filter((t) => t.td_calls)
      .map((t) => [t.table, t.name, t.td_calls, t.td_call_since]), page.guard]);
    if (shown === attentionShown) return;
    attentionShown = shown;
    box.replaceChildren();
    for (const t of tables) {
      if (!t.td_calls) continue;
      const row = el('div', 'alert td-call');
      row.dataset.table = t.table;
      const calls = t.td_calls > 1 ? ` (${t.td_calls} calls)` : '';
      const text = el('span', 'goto', `Table ${t.table}${t.name ? ' · ' + t.name : ''}: TD called${calls} ` +
                                          `at ${clockText(t.td_call_since)}`);
      text.title = 'Show the table';
      text.addEventListener('click', () => {
        const card = document.getElementById(`table-${t.table}`);
        if (card) card.scrollIntoView({ block: 'center' });
      });
      row.append(text);
      row.append(actionButton('Acknowledge', 'acknowledge',
                              () => post('/api/acknowledge', { table: t.table })));
      box.append(row);
    }
    for (const l of page.guard.lockouts) {
      const row = el('div', 'alert lockout');
      const who = l.kind === 'table' ? `Table ${l.table}`
        : l.kind === 'event' ? 'Every address but this computer' : `Address ${l.address}`;
      row.append(el('span', '', `${who} is locked out after ${l.failures} wrong TD passwords ` +
                                    `(since ${clockText(l.since)})`));
      row.append(actionButton('Lift lockout', 'lift', () =>
        post('/api/lift', { kind: l.kind, table: l.table, address: l.address })));
      box.append(row);
    }
    for (const c of page.guard.conflicts) {
      const row = el('div', 'alert conflict');
      row.dataset.recorder = c.recorder;
      const what = c.refused ? 'refused' : 'let through';
      row.append(el('span', '', `Recorder ${c.recorder} (table ${c.table}) is bound to ` +
                                    `${c.bound_address}; ${c.requests} request(s) from other ` +
                                    `addresses ${what}`));
      row.append(actionButton('Release recorder', 'release',
                              () => post('/api/release', { recorder: c.recorder })));
      // The latest few addresses asking: the TD hands the recorder to the
      // tablet that should have it, or blocks a device that should not.
      const askers = el('div', 'askers');
      for (const a of c.askers || []) {
        const line = el('div', 'asker');
        line.dataset.address = a.address;
        line.append(el('span', '', `${a.address}: ${a.requests} request(s), last at ${clockText(a.last_at)}`));
        line.append(actionButton('Hand recorder', 'hand',
                                 () => post('/api/hand', { recorder: c.recorder, address: a.address })));
        line.append(actionButton('Block', 'block', () => post('/api/block', { address: a.address })));
        askers.append(line);
      }
      row.append(askers);
      box.append(row);
    }
    for (const b of page.guard.blocked || []) {
      const row = el('div', 'alert blocked');
      row.dataset.address = b.address;
      row.append(el('span', '', `Address ${b.address} is blocked (since ${clockText(b.since)})`));
      row.append(actionButton('Unblock', 'unblock', () => post('/api/unblock', { address: b.address })));
      box.append(row);
    }
  }

  function renderTray(t) {
    const tray = t.tray;
    const box = el('div', 'tray');
    const vulnerable = tray.vulnerable === 'None' ? 'none' : tray.vulnerable.toLowerCase() === 'all' ? 'all' : tray.vulnerable;
    box.append(el('div', 'tray-head', `Board ${tray.board} on the tray: ${tray.dealer} deals, ${vulnerable} vul.`));
    if (t.mode !== 'tray') return box;
    const grid = el('div', 'auction');
    for (const s of SEATS) grid.append(el('span', 'seat', s));
    const dealer = SEATS.indexOf(tray.dealer);
    for (let i = 0; i < dealer; i++) grid.append(el('span', 'call', ''));
    for (const c of tray.calls) {
      const marks = (c.alert ? ' !' : '') + (c.partner_alert ? ' (pd !)' : '');
      const red = /[♥♦]/.test(c.call) ? ' red' : '';
      grid.append(el('span', (c.alert || c.partner_alert ? 'call alerted' : 'call') + red, c.call + marks));
    }
    box.append(grid);
    if (!tray.calls.length) box.append(el('div', 'muted', 'no calls yet'));
    if (tray.ended) box.append(el('div', 'muted', 'bidding ended: lead and result to come'));
    return box;
  }

  function renderActions(t) {
    const box = el('details', 'actions');
    box.append(el('summary', '', 'TD actions'));
    const row = el('div', 'row');
    const boards = el('input');
    boards.type = 'text';
    boards.className = 'boards-input';
    boards.placeholder = 'boards, e.g. 3 or 1-4';
    boards.value = t.tray ? String(t.tray.board) : '';
    boards.setAttribute('aria-label', `Boards of table ${t.table}`);
    const withBidding = el('input');
    withBidding.type = 'checkbox';
    withBidding.className = 'with-bidding';
    const label = el('label', '');
    label.append(withBidding, document.createTextNode(' with the bidding'));
    row.append(boards, label);
    const buttons = el('div', 'row');
    buttons.append(actionButton('Clear input', 'clear danger', () =>
      post('/api/clear', { table: t.table, boards: boards.value.trim(), with_bidding: withBidding.checked })));
    buttons.append(actionButton('Cancel timed-out boards', 'cancel danger', () =>
      post('/api/cancel', { table: t.table, boards: boards.value.trim() })));
    box.append(row, buttons);
    return box;
  }

  function renderTable(t) {
    const card = el('article', 'table');
    card.id = `table-${t.table}`;
    card.dataset.table = t.table;
    if (t.td_calls) card.classList.add('calling');
    if (t.finished) card.classList.add('finished');
    const head = el('div', 'head');
    head.append(el('span', 'name', `Table ${t.table}${t.name ? ' · ' + t.name : ''}`));
    const round = el('span', 'round', t.round_name || `Round ${t.round}`);
    round.title = round.textContent;
    head.append(round);
    card.append(head);
    card.append(el('div', 'teams', `NS ${t.ns || '?'} · EW ${t.ew || '?'}`));

    const badges = el('div', 'badges');
    if (t.td_calls) badges.append(el('span', 'badge call', 'TD CALL'));
    badges.append(el('span', 'badge silent', 'SILENT'));
    if (t.locked_out) badges.append(el('span', 'badge locked', 'LOCKED OUT'));
    badges.append(el('span', 'badge conflict', 'RECORDER CONFLICT'));
    if (t.finished) badges.append(el('span', 'badge done', 'FINISHED'));
    card.append(badges);

    const left = t.boards.length - t.done;
    card.append(el('div', 'progress', `${t.done} of ${t.boards.length} boards done, ${left} left`));
    const chips = el('div', 'boards');
    for (const b of t.boards) {
      const onTray = t.tray && t.tray.board === b.board;
      const chip = el('span', `chip ${onTray ? 'on-tray' : b.state}`, b.board);
      chip.title = b.state === 'done' ? `${b.contract}: NS ${b.score}` : b.state;
      chips.append(chip);
    }
    card.append(chips);
    if (t.tray) card.append(renderTray(t));
    card.append(el('div', 'last', ''));
    card.append(renderActions(t));
    updateClock(card, t);
    return card;
  }

  function updateClock(card, t) {
    const silent = isSilent(t);
    card.classList.toggle('silent', silent);
    card.querySelector('.badge.silent').hidden = !silent;
    // The guard's lists come only when they change, not with the table.
    card.querySelector('.badge.conflict').hidden = !page.guard.conflicts.some((c) => c.table === t.table);
    const badges = card.querySelector('.badges');
    badges.hidden = ![...badges.children].some((b) => !b.hidden);
    card.querySelector('.last').textContent = agoText(t.last_at);
  }

  function placeTable(t) {
    const box = document.getElementById('tables');
    const card = renderTable(t);
    const old = document.getElementById(card.id);
    if (old) {
      // A form the director has open keeps what was typed into it.
      const open = old.querySelector('details.actions[open]');
      if (open) card.querySelector('details.actions').replaceWith(open);
      old.replaceWith(card);
      return;
    }
    const after = [...box.children].find((c) => Number(c.dataset.table) > t.table);
    box.insertBefore(card, after || null);
  }

  function takeTables(data) {
    if (data.now) page.clockOffset = data.now - Date.now() / 1000;
    if (data.guard) {
      page.guard = data.guard;
      tick();
    }
    for (const t of data.tables || []) {
      page.tables.set(t.table, t);
      placeTable(t);
    }
    renderAttention();
  }

  function tick() {
    for (const t of page.tables.values()) {
      const card = document.getElementById(`table-${t.table}`);
      if (card) updateClock(card, t);
    }
  }

  // --- Results -------------------------------------------------------------

  function cell(row, text, numeric, header, className) {
    const c = el(header ? 'th' : 'td', [numeric ? 'num' : '', className || ''].join(' ').trim(), text);
    if (!header && /[♥♦]/.test(String(text))) c.classList.add('red');
    row.append(c);
    return c;
  }

  function signed(n) {
    return n > 0 ? `+${n}` : String(n);
  }

  function renderStandings(results) {
    const table = document.getElementById('standings');
    table.replaceChildren();
    const imps = results.scoring === 'imps';
    const vps = imps && results.victory_points;
    document.getElementById('scoring-name').textContent = imps ? '(IMPs)' : '(matchpoints)';
    const rr = results.round_robin;
    let titles = imps ? ['Place', 'Team', 'Boards', 'IMPs', 'Against']
                      : ['Place', 'Pair', 'Boards', 'Matchpoints', 'Top', 'Score %'];
    if (rr) titles = ['Place', 'Team', 'Boards'];
    if (vps) titles.push('VPs');
    const head = el('tr');
    for (const h of titles) cell(head, h, false, true);
    table.append(head);
    const fieldNames = { ns: 'North-South', ew: 'East-West' };
    let field = null;
    for (const s of results.standings) {
      if (results.by_direction && s.field !== field) {
        field = s.field;
        const row = el('tr', 'field');
        const th = cell(row, fieldNames[field] || '', false, true);
        th.colSpan = titles.length;
        table.append(row);
      }
      const row = el('tr');
      cell(row, s.place, true);
      cell(row, s.team);
      cell(row, s.boards, true);
      if (rr) {
        // A round robin ranks by the matches' victory points alone.
      } else if (imps) {
        cell(row, s.imps_for, true);
        cell(row, s.imps_against, true);
      } else {
        cell(row, Number(s.matchpoints.toFixed(2)), true);
        cell(row, s.top, true);
        cell(row, s.score.toFixed(2), true);
      }
      if (vps) cell(row, s.victory_points.toFixed(2), true);
      table.append(row);
    }
  }

  // --- Hand records ----------------------------------------------------------

  const SUITS = [['♠', false], ['♥', true], ['♦', true], ['♣', false]];

  function suitLine(symbol, red, ranks) {
    const line = el('div', 'hand-line');
    line.append(el('span', red ? 'suit red' : 'suit', symbol), ` ${ranks || '—'}`);
    return line;
  }

  // The four hands around the board number, the tricks with open cards
  // and the par.
  function renderHand(b) {
    const box = el('div', 'hand-record');
    const diagram = el('div', 'hr-diagram');
    const areas = { N: 'hr-n', E: 'hr-e', S: 'hr-s', W: 'hr-w' };
    for (const seat of SEATS) {
      const hand = el('div', areas[seat]);
      hand.append(el('div', 'hr-seat', seat));
      b.hand.hands[seat].forEach((ranks, i) => hand.append(suitLine(SUITS[i][0], SUITS[i][1], ranks)));
      diagram.append(hand);
    }
    diagram.append(el('div', 'hr-c', String(b.board)));
    box.append(diagram);
    if (b.hand.tricks) {
      const dd = el('table', 'hr-dd');
      const head = el('tr');
      cell(head, '', false, true);
      for (const [symbol, red] of [['NT', false]].concat(SUITS)) {
        const th = cell(head, symbol, false, true);
        if (red) th.classList.add('red');
      }
      dd.append(head);
      for (const seat of ['N', 'S', 'E', 'W']) {
        const row = el('tr');
        cell(row, seat, false, true);
        for (const n of b.hand.tricks[seat]) cell(row, n, true);
        dd.append(row);
      }
      box.append(dd);
      const par = b.hand.par_score >= 0 ? `NS +${b.hand.par_score}` : `EW +${-b.hand.par_score}`;
      const contract = b.hand.par_contract.replace(/([1-7])([CDHS])/g,
        (m, level, suit) => level + { C: '♣', D: '♦', H: '♥', S: '♠' }[suit]).replace(/;/g, ', ');
      box.append(el('p', 'hr-par', `Par: ${contract}, ${par}`));
    } else {
      box.append(el('p', 'hr-par muted', 'The double-dummy analysis is still running.'));
    }
    return box;
  }

  // Only the games' board, dealer and deal go to the server: a dealing
  // program's file carries much else, and the console takes small bodies.
  function dealLines(text) {
    const keep = [];
    for (const line of text.split(/\r?\n/)) {
      const t = line.trim();
      if (t === '') keep.push('');
      else if (/^\[(Board|Dealer|Deal) /.test(t)) keep.push(t);
    }
    return keep.join('\n');
  }

  function setUpHandRecords() {
    const file = document.getElementById('deals-file');
    document.getElementById('deals-import').addEventListener('click', async () => {
      if (!file.files.length) {
        showMessage('Choose the PBN file of the deals first.', false);
        return;
      }
      const text = await file.files[0].text();
      const answer = await post('/api/deals/import', { pbn: dealLines(text) });
      if (answer.done) loadResults();
    });
    document.getElementById('deals-deal').addEventListener('click', async () => {
      if (!window.confirm('Deal every board of the event anew?')) return;
      const answer = await post('/api/deals/deal', {});
      if (answer.done) loadResults();
    });
  }

  function renderTraveller(results, b) {
    const imps = results.scoring === 'imps';
    const box = el('div', 'traveller');
    box.id = `traveller-${b.board}`;
    box.append(el('h3', '', `Board ${b.board} · round ${b.round} · dealer ${b.dealer} · ` +
                             `vulnerable ${b.vulnerable} · played ${b.played}`));
    if (b.hand && b.hand.hands) box.append(renderHand(b));
    const scroll = el('div', 'scroll');
    const table = el('table', 'grid');
    const head = el('tr');
    const titles = ['Table', 'NS', 'EW', 'Contract', 'By', 'Lead', 'Result', 'NS score'];
    const par = Boolean(b.hand && b.hand.tricks);
    if (par) titles.push('vs par');
    if (!imps) titles.push('NS %', 'EW %');
    for (const h of titles) cell(head, h, false, true, h === 'NS' || h === 'EW' ? 'team' : '');
    table.append(head);
    for (const l of b.lines) {
      const row = el('tr');
      cell(row, l.table, true);
      cell(row, l.ns, false, false, 'team');
      cell(row, l.ew, false, false, 'team');
      cell(row, l.contract);
      cell(row, l.declarer);
      cell(row, l.lead);
      cell(row, l.result);
      cell(row, l.kind === 'played' || l.kind === 'assigned' ? l.score : '', true);
      if (par) cell(row, l.vs_par !== undefined ? signed(l.vs_par) : '', true);
      if (!imps) {
        cell(row, l.scored ? l.ns_percent.toFixed(1) : '', true);
        cell(row, l.scored ? l.ew_percent.toFixed(1) : '', true);
      }
      table.append(row);
      // What the TD changed stands under the line it changed.
      const notes = [];
      if (l.adjustment) notes.push(l.adjustment + (l.reason ? ` (${l.reason})` : ''));
      for (const c of l.corrections) {
        const when = new Date(c.at * 1000).toLocaleTimeString();
        notes.push(`Corrected ${c.field}: ${c.old} → ${c.new} at ${when}` +
                   (c.reason ? ` (${c.reason})` : ''));
      }
      for (const n of notes) {
        const note = el('tr', 'td-change');
        const td = cell(note, n);
        td.colSpan = titles.length;
        table.append(note);
      }
    }
    scroll.append(table);
    box.append(scroll);
    if (imps) {
      const total = `running total ${results.first_team} ${b.first_total} – ` +
                    `${b.second_total} ${results.second_team}`;
      let text = 'Waiting for the other table.';
      if (b.difference !== undefined) {
        text = `${results.first_team}: difference ${signed(b.difference)}, ${signed(b.imps)} IMPs · ${total}`;
      } else if (b.imps !== undefined) {
        text = `Adjusted: ${results.first_team} ${signed(b.imps)} IMPs, ` +
               `${results.second_team} ${signed(b.second_imps)} IMPs · ${total}`;
      }
      box.append(el('p', 'summary', text));
    }
    return box;
  }

  // The TD's adjusted scores and corrections: one form, its fields shown
  // for the action chosen.
  function setUpScoreForm() {
    const form = document.getElementById('score-form');
    const kind = document.getElementById('sf-kind');
    const show = () => {
      const k = kind.value;
      for (const e of form.querySelectorAll('.sf-artificial')) e.hidden = k !== 'artificial';
      for (const e of form.querySelectorAll('.sf-contract')) e.hidden = k !== 'assigned' && k !== 'correct';
      for (const e of form.querySelectorAll('.sf-correct')) e.hidden = k !== 'correct';
    };
    kind.addEventListener('change', show);
    show();
    const value = (id) => document.getElementById(id).value.trim();
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const body = { table: Number(value('sf-table')), board: Number(value('sf-board')),
                     reason: value('sf-reason') };
      let path = '/api/adjust';
      if (kind.value === 'correct') {
        path = '/api/correct';
        // Only the fields filled in change.
        if (value('sf-contract')) body.contract = value('sf-contract');
        if (value('sf-declarer')) body.declarer = value('sf-declarer');
        if (value('sf-lead')) body.lead = value('sf-lead') === '-' ? '' : value('sf-lead');
        if (value('sf-result') !== '') body.result = Number(value('sf-result'));
      } else {
        body.kind = kind.value;
        body.ns_percent = Number(value('sf-ns'));
        body.ew_percent = Number(value('sf-ew'));
        body.contract = value('sf-contract');
        body.declarer = value('sf-declarer');
        body.result = Number(value('sf-result') || 0);
      }
      const answer = await post(path, body);
      if (answer.done) loadResults();
    });
  }
  setUpScoreForm();

  async function loadResults() {
    let results;
    try {
      const res = await fetch('/api/results', { credentials: 'same-origin' });
      if (res.status === 401) {
        window.location.assign('/login');
        return;
      }
      results = await res.json();
    } catch (e) {
      showMessage('The results could not be read.', false);
      return;
    }
    page.resultsStale = false;
    renderStandings(results);
    const box = document.getElementById('travellers');
    box.replaceChildren();
    if (!results.boards.length) box.append(el('p', 'muted', 'No board has a result yet.'));
    for (const b of results.boards) box.append(renderTraveller(results, b));
  }

  // --- Page ----------------------------------------------------------------

  function showView(name) {
    for (const tab of document.querySelectorAll('.tab')) {
      tab.classList.toggle('active', tab.dataset.view === name);
    }
    document.getElementById('view-live').hidden = name !== 'live';
    document.getElementById('view-results').hidden = name !== 'results';
    if (name === 'results') loadResults();
  }

  function connect() {
    const status = document.getElementById('connection');
    const source = new EventSource('/api/events');
    source.addEventListener('state', (e) => {
      const data = JSON.parse(e.data);
      page.event = data.event;
      document.getElementById('event-name').textContent = data.event.name;
      document.title = `${data.event.name} · director's console`;
      page.tables.clear();
      document.getElementById('tables').replaceChildren();
      takeTables(data);
      status.textContent = 'live';
      status.className = 'connection live';
    });
    source.addEventListener('tables', (e) => {
      const data = JSON.parse(e.data);
      takeTables(data);
      if (data.results_changed) {
        page.resultsStale = true;
        if (!document.getElementById('view-results').hidden) loadResults();
      }
    });
    source.addEventListener('error', async () => {
      status.textContent = 'reconnecting…';
      status.className = 'connection lost';
      // A stream refused for want of a session does not come back.
      try {
        const res = await fetch('/api/state', { credentials: 'same-origin' });
        if (res.status === 401) window.location.assign('/login');
      } catch (e) {
        // The server is away; the stream retries by itself.
      }
    });
  }

  for (const tab of document.querySelectorAll('.tab')) {
    tab.addEventListener('click', () => showView(tab.dataset.view));
  }
  document.getElementById('logout').addEventListener('click', async () => {
    await post('/logout', {});
    window.location.assign('/login?m=out');
  });
  setUpHandRecords();
  connect();
  setInterval(tick, 1000);
})();
