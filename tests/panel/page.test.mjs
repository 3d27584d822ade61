// The panel page, served by vrq-panel, in headless Chromium with a stand-in
// for the web view's bridge: what it posts, and how it shows what it receives.
import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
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
// The history that the night through the engine leaves (tests/unit/night_scenario_test.cpp).
const night = JSON.parse(readFileSync(new URL("./night-history.json", import.meta.url), "utf8"));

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
      history: night,
      config: { server: "cidade.exemplo.com:30120", first: "06:00", second: "18:00", autoReconnect: true,
        discord: true, steam: true, noRestart: false, brasilia: true },
    });
    await page.screenshot({ path: process.env.VRQ_SCREENSHOT, fullPage: true });
    assert.ok(statSync(process.env.VRQ_SCREENSHOT).size > 10000);
  });
});

describe("the strip of the last 24 hours", () => {
  let page;
  beforeEach(async () => {
    await page?.close();
    ({ page } = await openPage());
    await deliver(page, { ...runningState, suspended: true, notice: "", history: night });
  });
  after(() => page?.close());

  const seconds = (time) => Date.parse(time) / 1000;
  const nowSecond = seconds(night.now);
  const fromSecond = nowSecond - night.period;
  const at = (time) => ((Math.max(seconds(time), fromSecond) - fromSecond) / night.period) * 1000;

  test("the night: 22:00 to 08:40, ten hours and forty minutes", () => {
    assert.equal(night.period, 38400);
    assert.equal(night.entries[0][0], "2025-03-07T22:00:00-03:00");
  });

  test("one segment per state, from its time to the next state's", async () => {
    const states = night.entries.filter(([, kind]) => kind === "estado");
    const expected = states.map(([time, , name], i) => {
      const end = i + 1 < states.length ? at(states[i + 1][0]) : 1000;
      return { name, x: at(time), width: end - at(time) };
    });
    const drawn = await page.$$eval("#strip rect.segment", (rects) =>
      rects.map((r) => ({ name: r.dataset.state, x: Number(r.getAttribute("x")), width: Number(r.getAttribute("width")) })));
    assert.equal(drawn.length, 13);
    assert.deepEqual(drawn.map((d) => d.name), expected.map((e) => e.name));
    for (const [i, d] of drawn.entries()) {
      assert.ok(Math.abs(d.x - expected[i].x) < 0.01, `${i}: ${d.x} ${expected[i].x}`);
      assert.ok(Math.abs(d.width - expected[i].width) < 0.01, `${i}: ${d.width} ${expected[i].width}`);
    }
    // In the city from 22:00 to the first restart at 02:00:02.
    assert.equal(drawn[0].name, "jogo");
    assert.ok(Math.abs(drawn[0].width - (14402 / 38400) * 1000) < 0.01);
    assert.equal(drawn.at(-1).name, "suspenso");
    const colours = await page.$$eval("#strip rect", (rects) => [...new Set(rects.map((r) => getComputedStyle(r).fill))]);
    assert.equal(colours.length, 5, colours.join(" "));
    // The recoveries, the launcher alone and the wait of two minutes are too
    // short to see: each is also drawn a little wider on top, from where it
    // began or where the one before it ends.
    const slivers = await page.$$eval("#strip rect.sliver", (rects) =>
      rects.map((r) => ({ name: r.dataset.state, x: Number(r.getAttribute("x")), width: Number(r.getAttribute("width")) })));
    const short = expected.filter((e) => e.width < 6);
    assert.deepEqual(slivers.map((s) => s.name),
      ["recuperando", "aberto", "recuperando", "aguardando", "recuperando", "aberto", "recuperando", "aberto"]);
    let end = 0;
    for (const [i, sliver] of slivers.entries()) {
      assert.equal(sliver.width, 6);
      assert.ok(Math.abs(sliver.x - Math.max(short[i].x, end)) < 0.01, `${i}: ${sliver.x}`);
      end = sliver.x + 6;
    }
    assert.equal(await page.locator("#history-legend").innerText(),
      "Na cidade\nRecuperação em andamento\nFiveM aberto\nAguardando a cidade\nReconexão suspensa");
  });

  test("a mark where each event happened, labelled with its time and reason", async () => {
    const marks = await page.$$eval("#history-marks button", (buttons) =>
      buttons.map((b) => ({ left: parseFloat(b.style.left), events: b.dataset.events, label: b.getAttribute("aria-label") })));
    // A restart or the drop and the attempt seconds after it share their mark.
    const events = night.entries.filter(([, kind]) => kind === "evento");
    const firsts = [events[0], events[2], events[5], events[7]];
    assert.equal(marks.length, firsts.length);
    for (const [i, [time]] of firsts.entries())
      assert.ok(Math.abs(marks[i].left - at(time) / 10) < 0.001, `${i}: ${marks[i].left} ${at(time) / 10}`);
    assert.ok(Math.abs(marks[0].left - (14402 / 38400) * 100) < 0.001);
    assert.deepEqual(marks.map((m) => m.events),
      ["restart tentativa", "restart entrada tentativa", "queda tentativa", "punicao"]);
    assert.deepEqual(marks.map((m) => m.label), [
      "02:00 — Restart da cidade confirmado; 02:00 — Reconexão: tentativa 1 de 3",
      "03:30 — Restart da cidade confirmado; 03:32 — Entrada na cidade após a espera; 03:32 — Reconexão: tentativa 2 de 3",
      "05:10 — Queda da conexão com a cidade; 05:10 — Reconexão: tentativa 3 de 3",
      "08:30 — Punição da cidade (expulsão ou banimento)",
    ]);
    assert.equal(await text(page, "#strip-from"), "22:00");
    assert.equal(await text(page, "#strip-to"), "agora (08:40)");
    // Every second hour between, placed by the real time.
    const hours = await page.$$eval("#strip-hours span", (spans) => spans.map((s) => [s.textContent, parseFloat(s.style.left)]));
    assert.deepEqual(hours.map(([label]) => label), ["00:00", "02:00", "04:00", "06:00"]);
    assert.ok(Math.abs(hours[0][1] - (7200 / 38400) * 100) < 0.001);
  });

  test("the counts of the night", async () => {
    // 4:00:02 + 1:29:33 + 1:37:20 + 3:19:33 in the city.
    assert.equal(await text(page, "#count-city"), "Na cidade nas últimas 24 h: 10 h 26 min");
    assert.equal(await text(page, "#count-reconnections"), "Reconexões: 3");
    assert.equal(await text(page, "#count-restarts"), "Restarts da cidade: 2");
    assert.equal(await text(page, "#count-attempts"), "Tentativas restantes nesta execução: 0 de 3");
    await deliver(page, { ...stoppedState, history: { ...night, attempts: 2 } });
    assert.equal(await text(page, "#count-attempts"), "Tentativas restantes nesta execução: 1 de 3");
  });

  test("hover, keyboard and tap show the reason", async () => {
    const tip = page.locator("#history-tip");
    const marks = page.locator("#history-marks button");
    assert.equal(await tip.isVisible(), false);
    await marks.nth(2).hover();
    assert.equal(await tip.innerText(), "05:10 — Queda da conexão com a cidade\n05:10 — Reconexão: tentativa 3 de 3");
    await page.mouse.move(0, 0);
    assert.equal(await tip.isVisible(), false);

    // From the last field of the form, Tab reaches the first mark; the arrows go on.
    await page.focus("#webhookClear");
    let tabs = 0;
    while (!(await page.evaluate(() => document.activeElement.classList.contains("mark"))) && tabs++ < 20)
      await page.keyboard.press("Tab");
    assert.equal(await tip.innerText(), "02:00 — Restart da cidade confirmado\n02:00 — Reconexão: tentativa 1 de 3");
    await page.keyboard.press("ArrowRight");
    assert.equal(await tip.innerText(),
      "03:30 — Restart da cidade confirmado\n03:32 — Entrada na cidade após a espera\n03:32 — Reconexão: tentativa 2 de 3");
    await page.keyboard.press("Escape");
    assert.equal(await tip.isVisible(), false);
    // A new entry draws the strip again; the player keeps their place.
    await page.keyboard.press("ArrowRight");
    const later = [...night.entries];
    const crash = ["2025-03-08T06:00:00-03:00", "evento", "falha", "Falha gráfica"];
    later.splice(later.findIndex(([time]) => time > crash[0]), 0, crash);
    await deliver(page, { ...runningState, history: { ...night, entries: later } });
    assert.equal(await marks.count(), 5);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.events), "queda tentativa");
    await page.keyboard.press("Tab");
    assert.equal(await tip.innerText(), "06:00 — Falha do jogo: Falha gráfica");

    // A tap keeps the reason up, even when the pointer leaves; a second tap puts it away.
    await page.locator("#clear").focus();
    await marks.nth(4).click();
    await page.mouse.move(0, 0);
    assert.equal(await tip.innerText(), "08:30 — Punição da cidade (expulsão ou banimento)");
    await marks.nth(4).click();
    await page.mouse.move(0, 0);
    assert.equal(await tip.isVisible(), false);
    assert.deepEqual(await page.evaluate(() => window.violations), []);
  });

  test("every state and event in Portuguese", async () => {
    const states = ["desligado", "fechado", "aberto", "jogo", "aguardando", "recuperando", "suspenso"];
    const entries = states.map((name, i) => [`2025-03-08T0${i}:00:00-03:00`, "estado", name, ""]);
    entries.push(["2025-03-08T06:30:00-03:00", "estado", "suspenso", "limite-tentativas"]);
    const events = [["restart", ""], ["queda", "conexao"], ["queda", "entrada"], ["queda", "rede-local"],
      ["punicao", "punicao"], ["punicao", "restricao-plataforma"], ["falha", "Falha gráfica"], ["limite", "tentativas"],
      ["limite", "recuperacoes"], ["limite", "espera"], ["entrada", ""], ["tentativa", "2"], ["novo-evento", ""]];
    // Ten minutes apart: each has its own mark.
    const clock = (minutes) => `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;
    events.forEach(([name, detail], i) =>
      entries.push([`2025-03-08T${clock(6 * 60 + 35 + i * 10)}:00-03:00`, "evento", name, detail]));
    entries.push(["2025-03-08T08:50:00-03:00", "estado", "estado-futuro", ""]);
    await deliver(page, { ...stoppedState, history: { now: "2025-03-08T09:00:00-03:00", period: 32400, entries,
      attempts: 1, limit: 3 } });
    assert.equal(await page.locator("#history-legend").innerText(), [
      "Monitoramento desligado", "FiveM fechado", "FiveM aberto", "Na cidade", "Aguardando a cidade",
      "Recuperação em andamento", "Reconexão suspensa"].join("\n"));
    const titles = await page.$$eval("#strip rect.segment title", (all) => all.map((t) => t.textContent));
    assert.equal(titles.at(-2), "Reconexão suspensa · 06:00–06:30");
    assert.equal(titles.at(-1), "Reconexão suspensa: limite de tentativas · 06:30–09:00");
    const labels = await page.$$eval("#history-marks button", (buttons) => buttons.map((b) => b.getAttribute("aria-label")));
    assert.deepEqual(labels, [
      "06:35 — Restart da cidade confirmado", "06:45 — Queda da conexão com a cidade",
      "06:55 — A entrada na cidade falhou (erro de conexão)", "07:05 — Rede do computador indisponível",
      "07:15 — Punição da cidade (expulsão ou banimento)", "07:25 — Restrição de licença da plataforma",
      "07:35 — Falha do jogo: Falha gráfica", "07:45 — Limite de 3 tentativas atingido",
      "07:55 — Limite de 3 recuperações em 30 minutos", "08:05 — Cidade sem resposta após 15 min de espera",
      "08:15 — Entrada na cidade após a espera", "08:25 — Reconexão: tentativa 2 de 3"]);
    assert.equal(await text(page, "#count-city"), "Na cidade nas últimas 24 h: 1 h 0 min");
    assert.equal(await text(page, "#count-attempts"), "Tentativas restantes nesta execução: 2 de 3");
  });

  test("a day without monitoring says so and draws nothing", async () => {
    await deliver(page, { ...stoppedState, history: { now: night.now, period: 0, entries: [], attempts: 0, limit: 3 } });
    assert.equal(await text(page, "#history-empty"), "Sem monitoramento nas últimas 24 horas.");
    assert.equal(await page.locator("#history-drawing").isVisible(), false);
    assert.equal(await page.locator("#history-marks button").count(), 0);
    assert.equal(await text(page, "#count-city"), "Na cidade nas últimas 24 h: 0 min");
    assert.equal(await text(page, "#count-reconnections"), "Reconexões: 0");
  });

  test("a picture of the strip", async () => {
    const picture = join(dirname(process.env.VRQ_SCREENSHOT), "panel-history.png");
    await page.locator("#history-marks button").nth(1).hover();
    await page.locator("#history").screenshot({ path: picture });
    assert.ok(statSync(picture).size > 5000);
  });
});
