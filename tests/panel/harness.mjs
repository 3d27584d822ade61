// Shared by the panel tests: vrq-panel started on a free port, raw HTTP
// requests, and headless Chromium with a stand-in for the web view's bridge.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import net from "node:net";

// The program to start: vrq-panel itself, or a wrapper that runs vrq-panel.exe under Wine.
export const panelExe = process.env.VRQ_PANEL_EXE;

// A port nobody listens on now; below (optional) keeps it under a bound.
export async function freePort(below) {
  for (let tries = 0; tries < 200; tries++) {
    const wanted = below ? 2000 + Math.floor(Math.random() * (below - 2000)) : 0;
    const port = await new Promise((resolve) => {
      const server = net.createServer();
      server.once("error", () => resolve(0));
      server.listen(wanted, "127.0.0.1", () => {
        const { port } = server.address();
        server.close(() => resolve(port));
      });
    });
    if (port) return port;
  }
  throw new Error("no free port found");
}

// Starts vrq-panel with VRQ_API_PORT set to apiPort (left unset for undefined)
// and resolves once it has printed its start line, or has exited and printed
// its error line (the exit can come before the pipes are drained, and Wine's
// own processes can hold them open after it).
export function startPanel(apiPort) {
  const env = { ...process.env };
  delete env.VRQ_API_PORT;
  if (apiPort !== undefined) env.VRQ_API_PORT = apiPort;
  const child = spawn(panelExe, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  const run = { child, stdout: "", stderr: "", exitCode: null };
  return new Promise((resolve, reject) => {
    let closed = false;
    const timer = setTimeout(() => reject(new Error(`vrq-panel said nothing: ${run.stderr}`)), 15000);
    const settle = () => {
      const exitedAndSaid = run.exitCode !== null && (closed || run.stderr.includes("\n"));
      if (!run.stdout.includes("\n") && !exitedAndSaid) return;
      clearTimeout(timer);
      resolve(run);
    };
    child.stdout.on("data", (chunk) => ((run.stdout += chunk), settle()));
    child.stderr.on("data", (chunk) => ((run.stderr += chunk), settle()));
    child.on("exit", (code) => ((run.exitCode = code), settle()));
    child.on("close", () => ((closed = true), settle()));
  });
}

export function stopPanel(run) {
  if (run && run.exitCode === null) run.child.kill();
}

// Sends the request text as it is (so that Host can be wrong, doubled or
// missing) and returns the status and the headers (names lower-cased) of the
// first answer, and everything the server sent before it closed.
export function rawRequest(port, text, host = "127.0.0.1") {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, host);
    let answer = "";
    socket.setEncoding("latin1");
    socket.on("connect", () => socket.write(text));
    socket.on("data", (chunk) => (answer += chunk));
    socket.on("error", reject);
    socket.on("end", () => resolve(parseAnswer(answer)));
  });
}

// The status and headers of the first answer in what a server sent, and all of it.
export function parseAnswer(answer) {
  const [head] = answer.split("\r\n\r\n");
  const [statusLine, ...fields] = head.split("\r\n");
  const headers = {};
  for (const field of fields) {
    const colon = field.indexOf(":");
    headers[field.slice(0, colon).trim().toLowerCase()] = field.slice(colon + 1).trim();
  }
  return { status: Number(statusLine.split(" ")[1]), headers, answer };
}

export function get(port, target, hostLines = [`Host: 127.0.0.1:${port}`], method = "GET") {
  const lines = [`${method} ${target} HTTP/1.1`, ...hostLines, "Connection: close", "", ""];
  return rawRequest(port, lines.join("\r\n"));
}

export async function launchBrowser() {
  // playwright-core is installed by the build (npm ci) into the build tree.
  const { chromium } = createRequire(`${process.env.VRQ_NODE_MODULES}/`)("playwright-core");
  return chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox"],
  });
}

// Runs in the page before its own script: a bridge like WebView2's, which
// records what the page posts (window.posted) and hands it state objects
// (window.deliver), plus a record of blocked loads (window.violations).
export function standInBridge() {
  const target = new EventTarget();
  window.posted = [];
  window.violations = [];
  window.deliver = (data) => target.dispatchEvent(new MessageEvent("message", { data }));
  document.addEventListener("securitypolicyviolation", (event) => window.violations.push(event.violatedDirective));
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: (message) => window.posted.push(message),
    addEventListener: target.addEventListener.bind(target),
    removeEventListener: target.removeEventListener.bind(target),
  };
}
