// vrq-panel as a black box: what it serves, to whom, on which address and port.
import assert from "node:assert/strict";
import net from "node:net";
import { after, before, describe, test } from "node:test";

import { freePort, get, parseAnswer, rawRequest, startPanel, stopPanel } from "./harness.mjs";

// Every answer carries all of these, exactly, whatever its status.
const securityHeaders = {
  "content-security-policy":
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; base-uri 'none'; " +
    "form-action 'none'; frame-ancestors 'none'",
  "x-content-type-options": "nosniff",
  "cache-control": "no-store",
  "referrer-policy": "no-referrer",
};
const assertSecurityHeaders = (headers, label) => {
  for (const [name, value] of Object.entries(securityHeaders)) assert.equal(headers[name], value, `${label}: ${name}`);
};

// The whole of standard output while it runs (CR LF from the Windows build).
const startLine = (port) => new RegExp(`^VRQ painel: servindo http://127\\.0\\.0\\.1:${port}/painel/cliente\\r?\\n$`);

describe("vrq-panel on its port", () => {
  let port;
  let panel;
  before(async () => {
    port = await freePort();
    panel = await startPanel(String(port));
    assert.equal(panel.exitCode, null, panel.stderr);
  });
  after(() => stopPanel(panel));

  test("prints one start line with the panel address", () => {
    assert.match(panel.stdout, startLine(port));
  });

  test("serves the page and its files with their types and the security headers", async () => {
    const files = [
      ["/painel/cliente", "text/html; charset=utf-8"],
      ["/painel/cliente/panel.js", "text/javascript; charset=utf-8"],
      ["/painel/cliente/history.js", "text/javascript; charset=utf-8"],
      ["/painel/cliente/panel.css", "text/css; charset=utf-8"],
      ["/painel/cliente/logo.png", "image/png"],
    ];
    for (const [target, type] of files) {
      const { status, headers } = await get(port, target);
      assert.equal(status, 200, target);
      assert.equal(headers["content-type"], type, target);
      assertSecurityHeaders(headers, target);
    }
  });

  test("HEAD of each file gives GET's status line and headers, and no body", async () => {
    const files = ["/painel/cliente", "/painel/cliente/panel.js", "/painel/cliente/panel.css", "/painel/cliente/logo.png"];
    for (const target of files) {
      const full = await get(port, target);
      const head = await get(port, target, [`Host: 127.0.0.1:${port}`], "HEAD");
      assert.equal(head.status, 200, target);
      assert.deepEqual(head.headers, full.headers, target);
      assert.ok(Number(head.headers["content-length"]) > 0, target);
      assert.equal(head.answer, head.answer.split("\r\n\r\n")[0] + "\r\n\r\n", `${target}: nothing after the head`);
    }
  });

  test("the page's policy allows nothing but its own files", async () => {
    const { headers } = await get(port, "/painel/cliente");
    const policy = headers["content-security-policy"];
    assert.match(policy, /(^|; )default-src 'none'(;|$)/);
    for (const directive of ["script-src", "style-src", "img-src"])
      assert.match(policy, new RegExp(`(^|; )${directive} 'self'(;|$)`), directive);
    assert.match(policy, /frame-ancestors 'none'/);
    for (const loose of ["http", "*", "unsafe", "data:", "blob:"]) assert.ok(!policy.includes(loose), loose);
  });

  test("404 for every other address and method, with the same headers", async () => {
    const cases = [
      ["GET", "/"],
      ["GET", "/painel"],
      ["GET", "/painel/cliente/"],
      ["GET", "/painel/cliente?x"],
      ["GET", "/painel/cliente?"],
      ["GET", "/painel/%63liente"],
      ["GET", "/PAINEL/CLIENTE"],
      ["GET", "/painel/cliente/nada.js"],
      ["GET", "/painel/panel.js"],
      ["GET", "/painel/cliente/../cliente"],
      ["POST", "/painel/cliente"],
      ["HEAD", "/painel/cliente/"],
      ["head", "/painel/cliente"],
      ["OPTIONS", "/painel/cliente"],
    ];
    for (const [method, target] of cases) {
      const { status, headers } = await get(port, target, [`Host: 127.0.0.1:${port}`], method);
      assert.equal(status, 404, `${method} ${target}`);
      assertSecurityHeaders(headers, `${method} ${target}`);
    }
  });

  test("421 for a request to any other host, or without exactly one Host", async () => {
    const cases = [
      [`Host: localhost:${port}`],
      [`Host: LOCALHOST:${port}`],
      [`Host: 127.0.0.1:${port === 65535 ? port - 1 : port + 1}`],
      ["Host: 127.0.0.1"],
      [`Host: [::1]:${port}`],
      [`Host: 127.0.0.1:${port}.evil.example`],
      [`Host: 127.0.0.1:0${port}`],
      [],
      [`Host: 127.0.0.1:${port}`, `Host: localhost:${port}`],
    ];
    for (const hostLines of cases) {
      const { status, headers } = await get(port, "/painel/cliente", hostLines);
      assert.equal(status, 421, JSON.stringify(hostLines));
      assertSecurityHeaders(headers, JSON.stringify(hostLines));
    }
    const http10 = await rawRequest(port, "GET /painel/cliente HTTP/1.0\r\n\r\n");
    assert.equal(http10.status, 421, "HTTP/1.0 without Host");
    assertSecurityHeaders(http10.headers, "HTTP/1.0 without Host");
  });

  test("requests sent together on one connection are answered in order, HEAD without a body", async () => {
    const request = (method, target, close = false) =>
      `${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${close ? "Connection: close\r\n" : ""}\r\n`;
    const methods = ["GET", "HEAD", "GET"];
    const { answer } = await rawRequest(
      port,
      request("GET", "/painel/cliente/panel.css") + request("HEAD", "/painel/cliente") +
        request("GET", "/painel/cliente/panel.js", true),
    );
    let rest = answer;
    const statuses = methods.map((method) => {
      const end = rest.indexOf("\r\n\r\n");
      const { status, headers } = parseAnswer(rest.slice(0, end + 4));
      rest = rest.slice(end + 4 + (method === "HEAD" ? 0 : Number(headers["content-length"])));
      return status;
    });
    assert.deepEqual(statuses, [200, 200, 200], answer);
    assert.equal(rest, "", "nothing after the last answer");
  });

  test("listens on 127.0.0.1 only", async () => {
    assert.equal((await get(port, "/painel/cliente")).status, 200);
    const request = `GET /painel/cliente HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nConnection: close\r\n\r\n`;
    for (const address of ["127.0.0.2", "::1"]) await assert.rejects(rawRequest(port, request, address), address);
  });
});

describe("vrq-panel's port", () => {
  test("VRQ_API_PORT with leading zeros names its port", async () => {
    const port = await freePort(10000);
    const panel = await startPanel(`0${port}`);
    try {
      assert.equal(panel.exitCode, null, panel.stderr);
      assert.match(panel.stdout, startLine(port));
      assert.equal((await get(port, "/painel/cliente")).status, 200);
    } finally {
      stopPanel(panel);
    }
  });

  // Port 8000 may be taken on this machine: the start line or the error names it either way.
  test("an unusable VRQ_API_PORT falls back to 8000", async () => {
    const panel = await startPanel("8a00");
    try {
      assert.match(panel.exitCode === null ? panel.stdout : panel.stderr, /127\.0\.0\.1:8000\b/);
    } finally {
      stopPanel(panel);
    }
  });

  test("a port already in use: an error line, no start line, exit code 1", async () => {
    const holder = net.createServer();
    await new Promise((resolve) => holder.listen(0, "127.0.0.1", resolve));
    const { port } = holder.address();
    const panel = await startPanel(String(port));
    holder.close();
    stopPanel(panel);
    assert.equal(panel.exitCode, 1);
    assert.equal(panel.stdout, "");
    assert.match(panel.stderr, new RegExp(`^VRQ painel: nao foi possivel escutar em 127\\.0\\.0\\.1:${port} `));
  });
});
