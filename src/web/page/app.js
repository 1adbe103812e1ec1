// The student's page. It only shows what the server sends and sends what the
// student does; every rule (the questions, recording, grading, practice help,
// the score) runs on the server. Texts are put in with textContent only.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);

  const FIRST_RETRY_MS = 500;
  const LAST_RETRY_MS = 5000;
  const KEEPALIVE_LIMIT = 60000;

  let view = null;          // the taking as the server last described it
  const queue = [];         // requests waiting to be sent, in order
  let pumping = false;
  let idle = [];            // resolved when the queue is empty
  let typedDirty = false;   // the answer box holds text not handed to the queue
  let typingTimer = null;
  let pollTimer = null;
  let shownNumber = 0;      // the question the page shows
  // The time limit: the server sends the seconds left; between replies the
  // page counts them down itself, and asks again at the warning and at zero.
  let deadline = 0;         // performance.now() when the time is up; 0 without a limit
  let warningAt = 60;       // seconds left at which the server gives the warning
  let warned = false;       // the warning was put into its alert once
  let countdown = null;

  function newId() {
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  function sleep(ms) {
    return new Promise((resolve) => setTimeout(resolve, ms));
  }

  async function call(method, path, body) {
    const options = {
      method,
      credentials: 'same-origin',
      cache: 'no-store',
      headers: { 'Accept': 'application/json' },
    };
    if (body !== undefined) {
      options.headers['Content-Type'] = 'application/json';
      options.body = JSON.stringify(body);
      // A request still on its way when the page is closed goes all the same.
      options.keepalive = options.body.length < KEEPALIVE_LIMIT;
    }
    const response = await fetch(path, options);
    let data = {};
    try {
      data = await response.json();
    } catch (e) {
      data = {};
    }
    return { status: response.status, data };
  }

  function say(text) {
    const m = $('message');
    m.textContent = text || '';
    m.hidden = !text;
  }

  function showPage(id) {
    for (const page of ['joinPage', 'questionPage', 'donePage'])
      $(page).hidden = page !== id;
  }

  // --- Saved / not saved yet -------------------------------------------------

  function answersWaiting() {
    return typedDirty || queue.some((item) => item.answer);
  }

  function showSaveState() {
    const status = $('saveStatus');
    const q = view && view.question;
    let text = '';
    if (answersWaiting())
      text = 'not saved yet';
    else if (q && (q.chosen || q.typed))
      text = 'saved';
    if (status.textContent !== text)
      status.textContent = text;
    status.classList.toggle('pending', text === 'not saved yet');
  }

  // --- The queue: every change goes in order, and again until it arrives ----

  function send(path, body, extra) {
    return new Promise((resolve) => {
      queue.push(Object.assign({ path, body, done: resolve }, extra || {}));
      showSaveState();
      pump();
    });
  }

  function drained() {
    if (!pumping && queue.length === 0)
      return Promise.resolve();
    return new Promise((resolve) => idle.push(resolve));
  }

  async function pump() {
    if (pumping)
      return;
    pumping = true;
    let wait = FIRST_RETRY_MS;
    while (queue.length > 0) {
      const item = queue[0];
      let result = null;
      try {
        result = await call('POST', item.path, item.body);
      } catch (e) {
        result = null; // the network is down or the server away
      }
      if (result === null || result.status >= 500) {
        say(result === null
          ? 'The test cannot be reached just now. Your answer is kept and sent again.'
          : (result.data.message || 'The answer could not be recorded yet; it is sent again.'));
        showSaveState();
        await sleep(wait);
        wait = Math.min(wait * 2, LAST_RETRY_MS);
        continue;
      }
      wait = FIRST_RETRY_MS;
      queue.shift();
      say(result.status === 200 ? '' : result.data.message);
      if (result.status === 401) {
        // The server knows no such taking (it was started again): join anew.
        view = null;
        for (const rest of queue.splice(0))
          rest.done(result);
        showJoin();
      } else if (result.data.view) {
        render(result.data.view);
      }
      showSaveState();
      item.done(result);
    }
    pumping = false;
    showSaveState();
    const waiting = idle;
    idle = [];
    for (const resolve of waiting)
      resolve();
  }

  // --- Showing the taking ----------------------------------------------------

  function typedBox() {
    const q = view && view.question;
    if (!q)
      return null;
    if (q.kind === 'short')
      return $('shortAnswer');
    if (q.kind === 'essay')
      return $('essayAnswer');
    return null;
  }

  function pendingChoice(number) {
    for (let i = queue.length - 1; i >= 0; --i) {
      const b = queue[i].body;
      if (queue[i].answer && b.question === number && b.choice !== undefined)
        return b.choice;
    }
    return null;
  }

  function renderChoices(q, sameQuestion) {
    const list = $('choiceList');
    const signature = JSON.stringify(q.choices);
    if (!sameQuestion || list.dataset.signature !== signature) {
      list.replaceChildren();
      q.choices.forEach((c, i) => {
        const row = document.createElement('div');
        row.className = 'choice';
        const input = document.createElement('input');
        input.type = 'radio';
        input.name = 'choice';
        input.id = 'choice' + i;
        input.value = c.letter;
        const label = document.createElement('label');
        label.htmlFor = input.id;
        label.textContent = c.label;
        row.append(input, label);
        list.append(row);
      });
      list.dataset.signature = signature;
    }
    const marked = pendingChoice(q.number) || q.chosen;
    for (const input of list.querySelectorAll('input[type="radio"]'))
      input.checked = input.value === marked;
  }

  function renderFeedback(f) {
    const light = $('light');
    light.textContent = f.light;
    light.hidden = !f.light;
    light.classList.toggle('right', f.light === 'Right');
    light.classList.toggle('wrong', f.light === 'Wrong');
    const clock = $('clock');
    clock.textContent = f.clockShown ? f.clockLabel + ': ' + f.clock : '';
    clock.hidden = !f.clockShown;
    $('revealed').textContent = f.revealed;
    $('revealed').hidden = !f.revealed;
    $('hint').hidden = !f.hintOffered;
    $('hintText').textContent = f.hint;
    $('hintText').hidden = !f.hint;
  }

  // "Time left: 14:32", or "1:02:05" from an hour on, as the server writes it.
  function timeLeftText(seconds) {
    const h = Math.floor(seconds / 3600);
    const m = Math.floor(seconds / 60) % 60;
    const s = String(seconds % 60).padStart(2, '0');
    return 'Time left: ' + (h > 0 ? h + ':' + String(m).padStart(2, '0') : m) + ':' + s;
  }

  function secondsLeft() {
    return Math.max(0, Math.ceil((deadline - performance.now()) / 1000));
  }

  function stopCountdown() {
    clearInterval(countdown);
    countdown = null;
    deadline = 0;
    $('timeLeft').hidden = true;
  }

  function tickCountdown() {
    const left = secondsLeft();
    $('timeLeft').textContent = timeLeftText(left);
    // The server decides the warning and the end; the page asks it then.
    if ((left <= warningAt && !warned) || left === 0) {
      if (left === 0)
        typedNow(false); // what the box holds is the answer at the end
      if (!pumping && queue.length === 0)
        poll();
    }
  }

  function renderTimeLimit(limit) {
    if (!limit) {
      stopCountdown();
      $('timeWarning').hidden = true;
      return;
    }
    deadline = performance.now() + limit.secondsLeft * 1000;
    warningAt = limit.warningAt;
    const left = $('timeLeft');
    left.hidden = false;
    left.title = limit.label;
    left.textContent = limit.timeLeft;
    if (limit.warning && !warned) {
      // Said once: a role="alert" line that comes into the page.
      warned = true;
      $('timeWarning').textContent = limit.warning;
      $('timeWarning').hidden = false;
    }
    if (!countdown)
      countdown = setInterval(tickCountdown, 1000);
  }

  function schedulePoll() {
    clearTimeout(pollTimer);
    pollTimer = null;
    const q = view && !view.finished && view.question;
    if (q && q.feedback.clockRunning)
      pollTimer = setTimeout(poll, 1000);
  }

  async function poll() {
    pollTimer = null;
    if (document.hidden || pumping || queue.length > 0) {
      schedulePoll();
      return;
    }
    try {
      const result = await call('GET', '/api/state');
      if (result.status === 200 && result.data.view && !pumping && queue.length === 0)
        render(result.data.view);
    } catch (e) {
      // Asked again at the next tick.
    }
    schedulePoll();
  }

  function render(v) {
    view = v;
    renderTimeLimit(v.finished ? null : v.timeLimit);
    if (v.finished) {
      clearTimeout(typingTimer);
      typedDirty = false;
      showPage('donePage');
      $('result').textContent = v.result;
      $('result').hidden = !v.result;
      $('doneHeading').focus();
      schedulePoll();
      return;
    }
    showPage('questionPage');
    $('captionTest').textContent = 'Test: ' + v.test;
    $('captionStudent').textContent = 'Student: ' + v.student;
    const q = v.question;
    $('setFailure').textContent = v.setFailure;
    $('setFailure').hidden = !v.setFailure;
    $('previous').hidden = !q;
    $('next').hidden = !q;
    if (!q) {
      $('questionHeading').textContent = v.setFailure ? 'No questions' : 'Please wait';
      for (const id of ['questionText', 'picture', 'choices', 'shortBox', 'essayBox'])
        $(id).hidden = true;
      renderFeedback({ light: '', clockShown: false, clock: '', clockLabel: '', revealed: '',
                       hintOffered: false, hint: '' });
      showSaveState();
      return;
    }
    const sameQuestion = q.number === shownNumber;
    shownNumber = q.number;
    $('questionHeading').textContent = 'Question ' + q.number + ' of ' + q.count;
    $('questionText').hidden = false;
    $('questionText').textContent = q.text;

    const picture = $('picture');
    if (q.picture) {
      if (picture.getAttribute('src') !== q.picture)
        picture.setAttribute('src', q.picture);
      picture.hidden = false;
    } else {
      picture.removeAttribute('src');
      picture.hidden = true;
    }

    const choosing = q.kind === 'choice' || q.kind === 'truefalse';
    $('choices').hidden = !choosing;
    if (choosing)
      renderChoices(q, sameQuestion);
    $('shortBox').hidden = q.kind !== 'short';
    $('essayBox').hidden = q.kind !== 'essay';
    const box = typedBox();
    if (box) {
      // What the student is typing stays; the stored text comes in otherwise.
      const typing = sameQuestion && (typedDirty || queue.some((i) => i.typing));
      if (!typing && box.value !== q.typed)
        box.value = q.typed;
    }
    renderFeedback(q.feedback);
    showSaveState();
    schedulePoll();
  }

  function showJoin() {
    clearTimeout(pollTimer);
    stopCountdown();
    warned = false;
    $('timeWarning').hidden = true;
    showPage('joinPage');
    $('joinCode').focus();
  }

  // --- What the student does -------------------------------------------------

  function answerChoice(letter) {
    const q = view && view.question;
    if (!q)
      return;
    send('/api/answer', { id: newId(), question: q.number, choice: letter }, { answer: true });
  }

  function typedNow(leaving) {
    clearTimeout(typingTimer);
    typingTimer = null;
    const q = view && view.question;
    const box = typedBox();
    if (!q || !box)
      return Promise.resolve();
    if (!typedDirty && !leaving)
      return Promise.resolve();
    typedDirty = false;
    if (box.value === '' && !q.typed)
      return Promise.resolve();
    return send('/api/answer',
      { id: newId(), question: q.number, typed: box.value, leaving: !!leaving },
      { answer: true, typing: true });
  }

  function typed() {
    typedDirty = true;
    showSaveState();
    clearTimeout(typingTimer);
    const pause = (view && view.typingPauseMs) || 2000;
    typingTimer = setTimeout(() => typedNow(false), pause);
  }

  async function moveBy(step) {
    const q = view && view.question;
    if (!q)
      return;
    const to = q.number + step;
    if (to < 1 || to > q.count)
      return; // nothing beyond either end, as in the test window
    typedNow(true);
    const result = await send('/api/navigate', { to });
    if (result.status === 200)
      $('questionHeading').focus();
  }

  async function finish() {
    if (!view || view.finished)
      return;
    // The typed answer is stored first, whatever the answer to the question.
    typedNow(true);
    await drained();
    if (!view || view.finished)
      return;
    $('confirmText').textContent = view.finishQuestion;
    const dialog = $('confirm');
    dialog.showModal();
    $('yes').focus();
  }

  async function confirmed(yes) {
    $('confirm').close();
    if (!yes) {
      $('finish').focus();
      return;
    }
    await send('/api/finish', {});
  }

  // The arrow keys move among the answers without choosing one, so that no
  // answer is recorded on the way; Space or Enter chooses the one in focus.
  // (A radio button chosen by the arrow keys would be answered at each step.)
  function choiceKeys(event) {
    const target = event.target;
    if (!(target instanceof HTMLInputElement) || target.type !== 'radio')
      return;
    const radios = Array.from($('choiceList').querySelectorAll('input[type="radio"]'));
    const at = radios.indexOf(target);
    let to = -1;
    if (event.key === 'ArrowUp' || event.key === 'ArrowLeft')
      to = at - 1;
    else if (event.key === 'ArrowDown' || event.key === 'ArrowRight')
      to = at + 1;
    else if (event.key === 'Enter') {
      event.preventDefault();
      target.click();
      return;
    } else {
      return;
    }
    event.preventDefault();
    if (to >= 0 && to < radios.length)
      radios[to].focus();
  }

  async function join(event) {
    event.preventDefault();
    say('');
    const begin = $('begin');
    begin.disabled = true;
    try {
      const result = await call('POST', '/api/join',
        { code: $('joinCode').value, id: $('studentId').value });
      if (result.status === 200 && result.data.view) {
        shownNumber = 0;
        warned = false;
        render(result.data.view);
        $('questionHeading').focus();
      } else {
        say(result.data.message || 'The test could not be joined.');
      }
    } catch (e) {
      say('The test cannot be reached just now. Try again in a moment.');
    } finally {
      begin.disabled = false;
    }
  }

  async function start() {
    $('joinForm').addEventListener('submit', join);
    // Every choice is an answer, the one already marked too, as in the test
    // window (in practice it counts as an attempt again).
    $('choiceList').addEventListener('click', (event) => {
      if (event.target instanceof HTMLInputElement && event.target.type === 'radio')
        answerChoice(event.target.value);
    });
    $('choiceList').addEventListener('keydown', choiceKeys);
    $('shortAnswer').addEventListener('input', typed);
    $('essayAnswer').addEventListener('input', typed);
    // The one-line box: Enter is no line break, and sends nothing by itself.
    $('shortAnswer').addEventListener('keydown', (event) => {
      if (event.key === 'Enter')
        event.preventDefault();
    });
    $('previous').addEventListener('click', () => moveBy(-1));
    $('next').addEventListener('click', () => moveBy(1));
    $('finish').addEventListener('click', finish);
    $('yes').addEventListener('click', () => confirmed(true));
    $('no').addEventListener('click', () => confirmed(false));
    $('confirm').addEventListener('cancel', (event) => {
      event.preventDefault();
      confirmed(false);
    });
    $('hint').addEventListener('click', () => send('/api/hint', {}));
    $('another').addEventListener('click', () => {
      $('studentId').value = '';
      showJoin();
    });
    // A lid closed or a tab left: what was typed goes now.
    document.addEventListener('visibilitychange', () => {
      if (document.hidden)
        typedNow(false);
      else
        schedulePoll();
    });
    window.addEventListener('pagehide', () => typedNow(false));

    // A reload, or a browser opened again, returns to the same taking.
    try {
      const result = await call('GET', '/api/state');
      if (result.status === 200 && result.data.view)
        render(result.data.view);
      else
        showJoin();
    } catch (e) {
      showJoin();
      say('The test cannot be reached just now. Reload the page in a moment.');
    }
  }

  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', start);
  else
    start();
})();
