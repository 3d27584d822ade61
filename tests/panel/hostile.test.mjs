// vrq-panel against hostile local clients: slow and idle connections, request
// bodies, oversized or malformed heads. Every load stays on 127.0.0.1 and is
// bounded in connections and time.
import assert from "node:assert/strict";
import net from "node:net";
import { performance } from "node:perf_hooks";
import { after, before, describe, test } from "node:test";

import { freePort, parseAnswer, startPanel, stopPanel } from "./harness.mjs";

// Generous bounds: what they check is that the server answers or closes at
// all while under load, not how fast.
const servedWithinMs = 3000;
const closedWithinMs = 10000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: not within ${ms} ms`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// An open connection that keeps what it receives and when the server closed it.
function connect(port) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    const conn = { socket, answer: "", openedAt: performance.now(), closedAt: null };
    conn.closed = new Promise((closed) =>
      socket.on("close", () => {
        conn.closedAt = performance.now();
        closed();
      }),
    );
    socket.setEncoding("latin1");
    socket.on("data", (chunk) => (conn.answer += chunk));
    let connected = false;
    // Once connected, a reset while still writing only means the server has answered and closed.
    socket.on("error", (error) => connected || reject(error));
    socket.once("connect", () => {
      connected = true;
      resolve(conn);
    });
  });
}

const connectMany = (port, count) => Promise.all(Array.from({ length: count }, () => connect(port)));

function closeAll(conns) {
  for (const conn of conns) conn.socket.destroy();
}

// Sends text on a new connection and waits for the server to close it.
async function exchange(port, text) {
  const conn = await connect(port);
  conn.socket.write(text);
  await within(conn.closed, closedWithinMs, "closed by the server");
  return { ...parseAnswer(conn.answer), answers: countAnswers(conn.answer) };
}

const countAnswers = (text) => (text.match(/^HTTP\/1\.1 \d{3} /gm) || []).length;

// Waits until the connection has received count whole answers.
async function answered(conn, count) {
  const whole = () => {
    let rest = conn.answer;
    for (let n = 0; n < count; n++) {
      const end = rest.indexOf("\r\n\r\n");
      if (end < 0) return false;
      const length = Number(parseAnswer(rest.slice(0, end + 4)).headers["content-length"]);
      if (rest.length < end + 4 + length) return false;
      rest = rest.slice(end + 4 + length);
    }
    return true;
  };
  while (!whole()) {
    if (conn.closedAt !== null) throw new Error(`closed after ${countAnswers(conn.answer)} answers`);
    await sleep(10);
  }
}

function assertGuarded(headers, what) {
  assert.match(headers["content-security-policy"] ?? "", /^default-src 'none'; /, what);
  assert.equal(headers["x-content-type-options"], "nosniff", what);
  assert.equal(headers["cache-control"], "no-store", what);
}

// A refused request is answered once, with the security headers, and the connection closed.
function assertRefused(result, status, what) {
  assert.equal(result.status, status, what);
  assert.equal(result.answers, 1, `${what}: ${result.answer}`);
  assertGuarded(result.headers, what);
  assert.equal(result.headers.connection, "close", what);
}

describe("vrq-panel under hostile local clients", () => {
  let port;
  let panel;
  let host;
  let page;
  before(async () => {
    port = await freePort();
    panel = await startPanel(String(port));
    assert.equal(panel.exitCode, null, panel.stderr);
    host = `Host: 127.0.0.1:${port}`;
    page = `GET /painel/cliente HTTP/1.1\r\n${host}\r\nConnection: close\r\n\r\n`;
  });
  after(() => stopPanel(panel));

  async function timedPage() {
    const started = performance.now();
    const result = await within(exchange(port, page), servedWithinMs, "the page");
    assert.equal(result.status, 200);
    return performance.now() - started;
  }

  test("a request with a body or a transfer coding is refused, answered once, and the body never read as a request", async () => {
    const smuggled = `GET /painel/cliente HTTP/1.1\r\n${host}\r\n\r\n`;
    const chunked = `${smuggled.length.toString(16)}\r\n${smuggled}\r\n0\r\n\r\n`;
    const post = (fields, body) => `POST /painel/cliente HTTP/1.1\r\n${host}\r\n${fields.join("\r\n")}\r\n\r\n${body}`;
    const cases = [
      ["a body holding another request", post([`Content-Length: ${smuggled.length}`], smuggled), 413],
      ["a GET with a body", `GET /painel/cliente HTTP/1.1\r\n${host}\r\nContent-Length: 5\r\n\r\nhello`, 413],
      ["a chunked body", post(["Transfer-Encoding: chunked"], chunked), 413],
      ["a transfer coding beside a length", post(["Transfer-Encoding: chunked", "Content-Length: 0"], chunked), 413],
      ["a body over 4096 bytes", post(["Content-Length: 5000"], "x".repeat(5000)), 413],
      ["a length that is not a number", post(["Content-Length: 5x"], "hello"), 400],
      ["two lengths", post(["Content-Length: 0", "Content-Length: 0"], ""), 400],
    ];
    for (const [what, text, status] of cases) assertRefused(await exchange(port, text), status, what);

    const emptyBody = `GET /painel/cliente HTTP/1.1\r\n${host}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`;
    assert.equal((await exchange(port, emptyBody)).status, 200, "Content-Length: 0 is no body");
  });

  test("every error of the server itself carries the security headers and closes the connection", async () => {
    const cases = [
      ["no target", "GET\r\n\r\n", 400],
      ["no version", "GET /painel/cliente\r\n\r\n", 400],
      ["two spaces", "GET  /painel/cliente HTTP/1.1\r\n\r\n", 400],
      ["a control byte in the target", `GET /painel/\x01cliente HTTP/1.1\r\n${host}\r\n\r\n`, 400],
      ["a field without a colon", `GET /painel/cliente HTTP/1.1\r\n${host}\r\nX-Campo\r\n\r\n`, 400],
      ["space before the colon", `GET /painel/cliente HTTP/1.1\r\nHost : 127.0.0.1:${port}\r\n\r\n`, 400],
      ["a folded field", `GET /painel/cliente HTTP/1.1\r\n${host}\r\nX-Campo: a\r\n b\r\n\r\n`, 400],
      ["a control byte in a value", `GET /painel/cliente HTTP/1.1\r\n${host}\r\nX-Campo: a\x00b\r\n\r\n`, 400],
      ["lines ended by LF alone", `GET /painel/cliente HTTP/1.1\n${host}\n\n`, 400],
      ["another HTTP version", `GET /painel/cliente HTTP/2.0\r\n${host}\r\n\r\n`, 505],
      ["a target of 9000 bytes", `GET /${"a".repeat(9000)} HTTP/1.1\r\n${host}\r\n\r\n`, 414],
    ];
    for (const [what, text, status] of cases) assertRefused(await exchange(port, text), status, what);
  });

  test("the number and the total size of the header lines are capped", async () => {
    const request = (fields) => `GET /painel/cliente HTTP/1.1\r\n${host}\r\n${fields.join("\r\n")}\r\nConnection: close\r\n\r\n`;
    const lines = (count, length) => Array.from({ length: count }, (_, n) => `X-${n}: ${"v".repeat(length)}`);
    const cases = [
      ["100 short lines", request(lines(100, 1)), 431],
      ["one line of 9000 bytes", request(lines(1, 9000)), 431],
      ["30 lines of 300 bytes", request(lines(30, 300)), 431],
      ["a target of 3000 bytes", `GET /${"a".repeat(3000)} HTTP/1.1\r\n${host}\r\n\r\n`, 414],
    ];
    for (const [what, text, status] of cases) assertRefused(await exchange(port, text), status, what);

    // What a browser sends fits: 40 lines of 60 bytes.
    assert.equal((await exchange(port, request(lines(40, 55)))).status, 200, "a browser-sized head");
  });

  test("a million header lines are refused at once", async (t) => {
    const started = performance.now();
    const flood = `GET /painel/cliente HTTP/1.1\r\n${host}\r\n${"X: 1\r\n".repeat(1000000)}\r\n`;
    assertRefused(await exchange(port, flood), 431, "a million header lines");
    const ms = performance.now() - started;
    t.diagnostic(`refused and closed after ${Math.round(ms)} ms`);
    assert.ok(ms < closedWithinMs, `${ms} ms`);
    await timedPage();
  });

  test("idle connections are closed: one that never sends, one that waits after its answers", async () => {
    const [silent, kept] = await connectMany(port, 2);
    const keepAlive = `GET /painel/cliente/panel.css HTTP/1.1\r\n${host}\r\n\r\n`;
    kept.socket.write(keepAlive);
    await within(answered(kept, 1), servedWithinMs, "the first answer");
    kept.socket.write(keepAlive);
    await within(answered(kept, 2), servedWithinMs, "the second answer on the same connection");
    assert.equal(parseAnswer(kept.answer).status, 200);

    await within(Promise.all([silent.closed, kept.closed]), closedWithinMs, "both closed by the server");
    assert.equal(silent.answer, "", "nothing sent to a connection that asked nothing");
    assert.equal(countAnswers(kept.answer), 2, kept.answer);
  });

  test("16 slow clients beside 200 idle ones: the page is still served, the slow ones time out", async (t) => {
    const idle = await connectMany(port, 200);
    const slow = await connectMany(port, 16);
    for (const conn of slow) conn.socket.write("GET /painel/cliente HTTP/1.1\r\n");
    let line = 0;
    const drip = setInterval(() => {
      line++;
      for (const conn of slow) if (conn.closedAt === null) conn.socket.write(`X-Lento-${line}: 1\r\n`);
    }, 1000);
    try {
      // While every slow client is still sending, one header line a second.
      await sleep(1100);
      const times = [];
      for (let n = 0; n < 3; n++) {
        assert.ok(slow.every((conn) => conn.closedAt === null), "the slow clients are still connected");
        times.push(await timedPage());
        await sleep(300);
      }
      t.diagnostic(`page served in ${times.map((ms) => ms.toFixed(1)).join(", ")} ms under the slow clients`);

      const all = [...idle, ...slow];
      await within(Promise.all(all.map((conn) => conn.closed)), closedWithinMs, "slow and idle closed");
      for (const conn of slow) {
        assert.equal(parseAnswer(conn.answer).status, 408, conn.answer);
        assertGuarded(parseAnswer(conn.answer).headers, "408");
      }
      for (const conn of idle) assert.equal(conn.answer, "");
      const slowest = Math.max(...slow.map((conn) => conn.closedAt - conn.openedAt));
      t.diagnostic(`slow clients closed after ${Math.round(slowest)} ms at most, after ${line} lines`);
    } finally {
      clearInterval(drip);
      closeAll([...idle, ...slow]);
    }
  });

  // It keeps 256 open at most.
  test("more connections than it keeps open: the oldest give way to the new request", async (t) => {
    const idle = await connectMany(port, 300);
    try {
      const ms = await timedPage();
      t.diagnostic(`page served in ${ms.toFixed(1)} ms beside 300 idle connections`);
    } finally {
      closeAll(idle);
    }
  });
});
