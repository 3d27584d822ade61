// The panel page, served by vrq-panel, in headless Chromium with a stand-in
// for the web view's bridge: what it posts, and how it shows what it receives.
import assert from "node:assert/strict";
import { statSync } from "node:fs";
import { after, before, beforeEach, describe, test } from "node:test";

import { freePort, launchBrowser, standInBridge, startPanel, stopPanel } from "./harness.mjs";

const webhook = "https://discord.com/api/webhooks/123/abc-DEF";
const runningState = {
  monitoring: true,
  suspended: true,
  fivem: true,
  seconds: 3725,
  notice: "Confira o endereço da cidade, os horários e o webhook.",
  logs: "[2026-12-21 10:00:00] VRQ pronto. Preencha os campos para iniciar.\r\n" +
    '[2026-12-21 10:00:05] Monitoramento iniciado: "cidade" \\ tab\tfim\r\n',
};
const stoppedState = { monitoring: false, suspended: false, fivem: false, seconds: 0, notice: "", logs: "" };

let panel;
let browser;
let url;
before(async () => {
  const port = await freePort();
  panel = await startPanel(String(port));
  assert.equal(panel.exitCode, null, panel.stderr);
  url = `http://127.0.0.1:${port}/painel/cliente`;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  stopPanel(panel);
});

async function openPage({ bridge = true } = {}) {
  const page = await browser.newPage({ viewport: { width: 800, height: 900 } });
  if (bridge) await page.addInitScript(standInBridge);
  const requests = [];
  page.on("request", (request) => requests.push(request.url()));
  await page.goto(url);
  if (bridge) await page.waitForFunction(() => window.posted.length > 0);
  return { page, requests };
}

const deliver = (page, state) => page.evaluate((s) => window.deliver(s), state);
const posted = (page) => page.evaluate(() => window.posted);
const text = (page, selector) => page.locator(selector).innerText();
// The check boxes as settings.js lists them, from the settings table.
const optionBoxes = (page) => page.evaluate(() => [...panelOptionBoxes]);

describe("outside VRQ", () => {
  test("without the web view's bridge it only says where it works", async () => {
    const { page } = await openPage({ bridge: false });
    assert.match(await text(page, "#outside"), /só funciona dentro do VRQ/);
    assert.equal(await page.locator("#panel").isVisible(), false);
    await page.close();
  });
});

describe("inside VRQ", () => {
  let page;
  let requests;
  beforeEach(async () => {
    await page?.close();
    ({ page, requests } = await openPage());
  });
  after(() => page?.close());

  test("posts the string ready first, once, and loads only its own files", async () => {
    assert.deepEqual(await posted(page), ["ready"]);
    assert.ok(requests.length >= 4);
    for (const address of requests) assert.ok(address.startsWith(`${url}`), address);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor), "rgb(4, 10, 5)");
    assert.ok(await page.evaluate(() => document.querySelector("header img").naturalWidth > 0));
  });

  test("renders a state message", async () => {
    await deliver(page, runningState);
    assert.equal(await text(page, "#state-monitoring"), "MONITORANDO");
    assert.equal(await text(page, "#state-suspended"), "SUSPENSA");
    assert.equal(await text(page, "#state-fivem"), "ABERTO");
    assert.equal(await text(page, "#state-elapsed"), "01:02:05");
    assert.equal(await text(page, "#notice"), runningState.notice);
    assert.equal(await page.locator("#log").textContent(), runningState.logs.replace(/\r\n/g, "\n"));
    assert.equal(await text(page, "#startStop"), "PARAR MONITORAMENTO");
    assert.equal(await page.locator("#save").isDisabled(), true);

    await deliver(page, stoppedState);
    assert.equal(await text(page, "#state-monitoring"), "PARADO");
    assert.equal(await text(page, "#state-suspended"), "NORMAL");
    assert.equal(await text(page, "#state-fivem"), "FECHADO");
    assert.equal(await text(page, "#startStop"), "INICIAR MONITORAMENTO");

    // Waiting for the city: shown while not suspended; a suspension outranks it.
    await deliver(page, { ...runningState, suspended: false, waitingCity: true });
    assert.equal(await text(page, "#state-suspended"), "AGUARDANDO A CIDADE");
    await deliver(page, { ...runningState, suspended: true, waitingCity: true });
    assert.equal(await text(page, "#state-suspended"), "SUSPENSA");
    await deliver(page, stoppedState);
    assert.equal(await page.locator("#save").isDisabled(), false);
    assert.equal(await page.locator("#log").textContent(), "");
    // A notice is sent once: it stays up until the player's next command.
    assert.equal(await page.locator("#notice").isVisible(), true);
    await page.click("#selfTest");
    assert.equal(await page.locator("#notice").isVisible(), false);
  });

  test("shows seconds as hh:mm:ss", async () => {
    const cases = [[0, "00:00:00"], [59, "00:00:59"], [60, "00:01:00"], [3599, "00:59:59"], [86399, "23:59:59"],
      [360000, "100:00:00"]];
    for (const [seconds, shown] of cases) {
      await deliver(page, { ...stoppedState, monitoring: true, seconds });
      assert.equal(await text(page, "#state-elapsed"), shown, String(seconds));
    }
  });

  test("fills its form from the config object; states without one leave the form alone", async () => {
    const boxes = await optionBoxes(page);
    const config = { server: "fivem://connect/cidade.exemplo.com:30120", first: "06:00", second: "18:30",
      ...Object.fromEntries(boxes.map((id, i) => [id, i % 2 === 0])) };
    await deliver(page, { ...stoppedState, config });
    for (const id of ["server", "first", "second"]) assert.equal(await page.inputValue(`#${id}`), config[id], id);
    for (const id of boxes) assert.equal(await page.isChecked(`#${id}`), config[id], id);
    assert.equal(await page.inputValue("#webhook"), "");

    await page.fill("#server", "outra.cidade:30120");
    await deliver(page, stoppedState);
    assert.equal(await page.inputValue("#server"), "outra.cidade:30120");
  });

  test("save and start post the form lines; each box has its place in the options", async () => {
    const boxes = await optionBoxes(page);
    await deliver(page, stoppedState);
    await page.fill("#server", "cidade.exemplo.com:30120");
    await page.fill("#first", "06:00");
    for (const [place, box] of boxes.entries()) {
      for (const other of boxes) await page.setChecked(`#${other}`, other === box);
      await page.click("#save");
      const options = boxes.map((_, i) => (i === place ? "1" : "0")).join("");
      assert.equal((await posted(page)).at(-1), `save\ncidade.exemplo.com:30120\n06:00\n\n${options}\n`, box);
    }
    await page.click("#startStop");
    const lastOnly = boxes.map((_, i) => (i === boxes.length - 1 ? "1" : "0")).join("");
    assert.equal((await posted(page)).at(-1), `start\ncidade.exemplo.com:30120\n06:00\n\n${lastOnly}\n`);
  });

  test("the webhook line: empty keeps it, - clears it, a new address replaces it", async () => {
    await deliver(page, stoppedState);
    await page.fill("#server", "cidade:30120");
    const last = async () => (await posted(page)).at(-1).split("\n").at(-1);

    await page.click("#save");
    assert.equal(await last(), "");

    await page.check("#webhookClear");
    assert.equal(await page.locator("#webhook").isDisabled(), true);
    await page.click("#save");
    assert.equal(await last(), "-");
    assert.equal(await page.isChecked("#webhookClear"), false, "the choice is not kept for the next command");

    await page.fill("#webhook", ` ${webhook} `);
    await page.click("#startStop");
    assert.equal(await last(), webhook);
    assert.equal(await page.inputValue("#webhook"), "", "the page keeps no copy of the webhook");
    assert.equal(await page.getAttribute("#webhook", "type"), "password");
  });

  test("stop, test, update and clear post their words alone", async () => {
    await deliver(page, { ...stoppedState, monitoring: true });
    const cases = [["#startStop", "stop"], ["#selfTest", "test"], ["#update", "update"], ["#clear", "clear"]];
    for (const [button, word] of cases) {
      await page.click(button);
      assert.equal((await posted(page)).at(-1), word, button);
    }
  });

  test("the log follows new lines at the bottom and stays put when scrolled up", async () => {
    const lines = (n) => Array.from({ length: n }, (_, i) => `[2026-12-21 10:00:00] linha ${i}\r\n`).join("");
    const place = () => page.$eval("#log", (log) => ({ top: log.scrollTop, bottom: log.scrollHeight - log.clientHeight }));
    await deliver(page, { ...stoppedState, logs: lines(100) });
    let at = await place();
    assert.ok(at.bottom > 0 && Math.abs(at.top - at.bottom) <= 1, JSON.stringify(at));

    await page.$eval("#log", (log) => (log.scrollTop = 0));
    await deliver(page, { ...stoppedState, logs: lines(101) });
    assert.equal((await place()).top, 0);

    await page.$eval("#log", (log) => (log.scrollTop = log.scrollHeight));
    await deliver(page, { ...stoppedState, logs: lines(102) });
    at = await place();
    assert.ok(Math.abs(at.top - at.bottom) <= 1, JSON.stringify(at));
  });

  test("a picture of the panel", async () => {
    await deliver(page, {
      ...runningState,
      suspended: false,
      config: { server: "cidade.exemplo.com:30120", first: "06:00", second: "18:00", autoReconnect: true,
        discord: true, steam: true, noRestart: false, brasilia: true },
    });
    await page.screenshot({ path: process.env.VRQ_SCREENSHOT, fullPage: true });
    assert.ok(statSync(process.env.VRQ_SCREENSHOT).size > 10000);
  });
});
