// VRQ's panel page. It talks to the program only through the web view's
// bridge: it posts plain-text commands (lines joined by "\n") and receives the
// program's state as parsed objects. The webhook is never received: an empty
// webhook line keeps the saved one, "-" clears it, a new address replaces it.
"use strict";

(() => {
  const element = (id) => document.getElementById(id);
  const bridge = window.chrome && window.chrome.webview;
  if (!bridge) {
    element("outside").hidden = false;
    element("panel").hidden = true;
    return;
  }

  // In the order of the form's lines and of the options line, from settings.js.
  const textFields = panelTextFields;
  const optionBoxes = panelOptionBoxes;
  let monitoring = false;

  function webhookLine() {
    if (element("webhookClear").checked) return "-";
    return element("webhook").value.trim();
  }

  function formCommand(word) {
    const options = optionBoxes.map((id) => (element(id).checked ? "1" : "0")).join("");
    const fields = textFields.map((id) => element(id).value);
    return [word, ...fields, options, webhookLine()].join("\n");
  }

  function showNotice(text) {
    element("notice").textContent = text;
    element("notice").hidden = text === "";
  }

  function send(text) {
    showNotice("");
    bridge.postMessage(text);
  }

  // The program now holds the webhook: the page keeps no copy of it.
  function sendForm(word) {
    send(formCommand(word));
    element("webhook").value = "";
    element("webhookClear").checked = false;
    element("webhook").disabled = false;
  }

  function clockText(seconds) {
    const total = Math.max(0, Math.floor(Number(seconds) || 0));
    const two = (n) => String(n).padStart(2, "0");
    return `${two(Math.floor(total / 3600))}:${two(Math.floor(total / 60) % 60)}:${two(total % 60)}`;
  }

  function showFlag(id, on, onText, offText) {
    element(id).textContent = on ? onText : offText;
    element(id).classList.toggle("alert", id === "state-suspended" && on);
  }

  // Follows new lines while the reader is at the bottom; leaves the place alone
  // while they read further up.
  function showLogs(text) {
    const log = element("log");
    const lines = text.replace(/\r\n/g, "\n");
    if (log.textContent === lines) return;
    const atBottom = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
    log.textContent = lines;
    if (atBottom) log.scrollTop = log.scrollHeight;
  }

  function fillForm(config) {
    for (const id of textFields) if (typeof config[id] === "string") element(id).value = config[id];
    for (const id of optionBoxes) element(id).checked = config[id] === true;
  }

  function render(state) {
    monitoring = state.monitoring === true;
    showFlag("state-monitoring", monitoring, "MONITORANDO", "PARADO");
    showFlag("state-suspended", state.suspended === true, "SUSPENSA",
      state.waitingCity === true ? "AGUARDANDO A CIDADE" : "NORMAL");
    showFlag("state-fivem", state.fivem === true, "ABERTO", "FECHADO");
    element("state-elapsed").textContent = clockText(state.seconds);
    element("startStop").textContent = monitoring ? "PARAR MONITORAMENTO" : "INICIAR MONITORAMENTO";
    element("save").disabled = monitoring;
    if (typeof state.notice === "string" && state.notice !== "") showNotice(state.notice);
    if (typeof state.logs === "string") showLogs(state.logs);
    if (state.history && typeof state.history === "object") window.vrqHistory.show(state.history);
    if (state.config && typeof state.config === "object") fillForm(state.config);
  }

  element("form").addEventListener("submit", (event) => event.preventDefault());
  element("save").addEventListener("click", () => sendForm("save"));
  element("startStop").addEventListener("click", () => (monitoring ? send("stop") : sendForm("start")));
  element("selfTest").addEventListener("click", () => send("test"));
  element("update").addEventListener("click", () => send("update"));
  element("clear").addEventListener("click", () => send("clear"));
  element("webhookClear").addEventListener("change", () => {
    element("webhook").disabled = element("webhookClear").checked;
  });

  bridge.addEventListener("message", (event) => {
    if (event.data && typeof event.data === "object") render(event.data);
  });
  bridge.postMessage("ready");
})();
