// The strip of the last 24 hours: the history object of the state message
// drawn by the page itself, one coloured segment per state (inline SVG), one
// button per event with its time and reason, and the counts under it. Times are
// shown as VRQ wrote them, in the computer's local time of that moment.
"use strict";

window.vrqHistory = (() => {
  const element = (id) => document.getElementById(id);
  const svgNamespace = "http://www.w3.org/2000/svg";
  const stripWidth = 1000;
  // Events closer than this share one mark (1.5 % of the strip is about 10
  // pixels at the panel's width): a restart and the attempt that follows it
  // seconds later are one place on the strip.
  const markSpacing = 1.5;
  // A state shorter than this (a recovery of half a minute in a night) is
  // drawn over its neighbours this wide, so that it can be seen; short states
  // in a row are drawn one after the other.
  const slimmestSegment = 6;

  const stateLabels = {
    desligado: "Monitoramento desligado",
    fechado: "FiveM fechado",
    aberto: "FiveM aberto",
    jogo: "Na cidade",
    aguardando: "Aguardando a cidade",
    recuperando: "Recuperação em andamento",
    suspenso: "Reconexão suspensa",
  };
  const suspensionReasons = {
    "limite-tentativas": "limite de tentativas",
    "launcher-sem-jogo": "launcher sem o jogo",
    "desconexao-janela": "desconexão sem motivo (janela)",
    "desconexao-log": "desconexão sem motivo (log)",
    "restricao-plataforma": "restrição de licença da plataforma",
    punicao: "punição da cidade",
  };
  const eventTexts = {
    restart: () => "Restart da cidade confirmado",
    queda: (detail) =>
      ({ "rede-local": "Rede do computador indisponível", entrada: "A entrada na cidade falhou (erro de conexão)" })[
        detail] || "Queda da conexão com a cidade",
    punicao: (detail) =>
      detail === "restricao-plataforma" ? "Restrição de licença da plataforma" : "Punição da cidade (expulsão ou banimento)",
    falha: (detail) => (detail ? `Falha do jogo: ${detail}` : "Falha do jogo"),
    limite: (detail) =>
      ({ recuperacoes: "Limite de 3 recuperações em 30 minutos", espera: "Cidade sem resposta após 15 min de espera" })[
        detail] || "Limite de 3 tentativas atingido",
    entrada: () => "Entrada na cidade após a espera",
    tentativa: (detail, limit) => `Reconexão: tentativa ${detail} de ${limit}`,
  };

  // "HH:MM" of a time as VRQ wrote it.
  const clockOf = (time) => time.slice(11, 16);
  const offsetMinutes = (time) => {
    const sign = time[19] === "-" ? -1 : 1;
    return sign * (Number(time.slice(20, 22)) * 60 + Number(time.slice(23, 25)));
  };
  // "HH:MM" of an instant in the zone of a written time.
  function clockAt(ms, zoneOf) {
    const local = new Date(ms + offsetMinutes(zoneOf) * 60000);
    const two = (n) => String(n).padStart(2, "0");
    return `${two(local.getUTCHours())}:${two(local.getUTCMinutes())}`;
  }

  function durationText(seconds) {
    const minutes = Math.floor(seconds / 60);
    const hours = Math.floor(minutes / 60);
    return hours > 0 ? `${hours} h ${minutes % 60} min` : `${minutes} min`;
  }

  function stateText(name, detail) {
    const label = stateLabels[name];
    const reason = name === "suspenso" && suspensionReasons[detail];
    return reason ? `${label}: ${reason}` : label;
  }

  // The readable entries, in order, each at an instant no earlier than the one before
  // (a clock set back never draws a segment backwards).
  function readEntries(history) {
    const entries = [];
    let last = -Infinity;
    for (const item of Array.isArray(history.entries) ? history.entries : []) {
      if (!Array.isArray(item) || item.length !== 4 || !item.every((field) => typeof field === "string")) continue;
      const [time, kind, name, detail] = item;
      const at = Date.parse(time);
      const known = kind === "estado" ? name in stateLabels : kind === "evento" && name in eventTexts;
      if (Number.isNaN(at) || !known) continue;
      last = Math.max(last, at);
      entries.push({ time, at: last, event: kind === "evento", name, detail });
    }
    return entries;
  }

  function segmentsOf(entries, from, now) {
    const states = entries.filter((entry) => !entry.event);
    const segments = [];
    states.forEach((entry, i) => {
      const start = Math.max(entry.at, from);
      const end = Math.min(i + 1 < states.length ? states[i + 1].at : now, now);
      if (end > start) segments.push({ ...entry, start, end });
    });
    return segments;
  }

  function svgElement(name, attributes) {
    const node = document.createElementNS(svgNamespace, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    return node;
  }

  const place = (ms, from, now) => ((ms - from) / (now - from)) * stripWidth;

  function segmentRect(segment, kind, x, width, zone) {
    const rect = svgElement("rect", {
      class: `${kind} state-${segment.name}`,
      x: x.toFixed(3),
      y: "0",
      width: width.toFixed(3),
      height: "100",
      "data-state": segment.name,
    });
    const title = svgElement("title", {});
    title.textContent = `${stateText(segment.name, segment.detail)} · ${clockAt(segment.start, zone)}–${clockAt(segment.end, zone)}`;
    rect.append(title);
    return rect;
  }

  function drawSegments(segments, from, now, zone) {
    const strip = element("strip");
    strip.replaceChildren();
    const slivers = [];
    let sliversEnd = 0;
    for (const segment of segments) {
      const x = place(segment.start, from, now);
      const width = place(segment.end, from, now) - x;
      strip.append(segmentRect(segment, "segment", x, width, zone));
      if (width >= slimmestSegment) continue;
      const at = Math.min(Math.max(x, sliversEnd), stripWidth - slimmestSegment);
      slivers.push(segmentRect(segment, "sliver", at, slimmestSegment, zone));
      sliversEnd = at + slimmestSegment;
    }
    strip.append(...slivers);
  }

  let pinned = null;

  function showTip(mark) {
    const tip = element("history-tip");
    tip.textContent = mark.dataset.reasons;
    tip.hidden = false;
    tip.style.left = mark.style.left;
    tip.classList.toggle("to-left", parseFloat(mark.style.left) > 70);
  }

  function hideTip(mark) {
    if (pinned && pinned !== mark) return showTip(pinned);
    element("history-tip").hidden = true;
  }

  // Groups of events, each at the place of its first.
  function groupsOf(events, from, now) {
    const groups = [];
    for (const event of events) {
      if (event.at < from || event.at > now) continue;
      const percent = (place(event.at, from, now) / stripWidth) * 100;
      const last = groups.at(-1);
      if (last && percent - last.percent < markSpacing) last.events.push(event);
      else groups.push({ percent, events: [event] });
    }
    return groups;
  }

  function drawMarks(events, from, now, limit) {
    const marks = element("history-marks");
    marks.replaceChildren();
    pinned = null;
    element("history-tip").hidden = true;
    for (const group of groupsOf(events, from, now)) {
      const mark = document.createElement("button");
      mark.type = "button";
      mark.className = `mark event-${group.events[0].name}`;
      mark.dataset.events = group.events.map((event) => event.name).join(" ");
      mark.style.left = `${group.percent.toFixed(3)}%`;
      const reasons = group.events.map((event) => `${clockOf(event.time)} — ${eventTexts[event.name](event.detail, limit)}`);
      mark.setAttribute("aria-label", reasons.join("; "));
      mark.dataset.reasons = reasons.join("\n");
      mark.addEventListener("mouseenter", () => showTip(mark));
      mark.addEventListener("mouseleave", () => hideTip(mark));
      mark.addEventListener("focus", () => showTip(mark));
      mark.addEventListener("blur", () => hideTip(mark));
      // A tap keeps the reason up until the next tap, anywhere on a mark.
      mark.addEventListener("click", () => {
        pinned = pinned === mark ? null : mark;
        if (pinned) showTip(mark);
        else hideTip(mark);
      });
      marks.append(mark);
    }
  }

  // Left and right go from mark to mark; Escape puts the reason away.
  function onMarkKey(event) {
    const marks = [...element("history-marks").children];
    const at = marks.indexOf(document.activeElement);
    if (at < 0) return;
    if (event.key === "Escape") {
      pinned = null;
      element("history-tip").hidden = true;
    } else if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
      const next = marks[at + (event.key === "ArrowRight" ? 1 : -1)];
      if (next) next.focus();
      event.preventDefault();
    }
  }

  // Whole hours between the ends, at most six labels, none crowding an end.
  function drawHours(from, now, zoneOf) {
    const hours = element("strip-hours");
    hours.replaceChildren();
    const hour = 3600000;
    const offset = offsetMinutes(zoneOf) * 60000;
    const step = Math.max(1, Math.ceil((now - from) / hour / 6)) * hour;
    for (let local = Math.ceil((from + offset) / step) * step; local - offset < now; local += step) {
      const percent = ((local - offset - from) / (now - from)) * 100;
      if (percent < 8 || percent > 86) continue;
      const label = document.createElement("span");
      label.textContent = clockAt(local - offset, zoneOf);
      label.style.left = `${percent.toFixed(3)}%`;
      hours.append(label);
    }
  }

  function drawLegend(segments) {
    const legend = element("history-legend");
    legend.replaceChildren();
    const seen = new Set();
    for (const segment of segments) {
      if (seen.has(segment.name)) continue;
      seen.add(segment.name);
      const item = document.createElement("li");
      const swatch = document.createElement("span");
      swatch.className = `swatch state-${segment.name}`;
      item.append(swatch, stateLabels[segment.name]);
      legend.append(item);
    }
  }

  function draw(segments, events, from, now, nowText, limit) {
    const drawn = segments.length > 0;
    element("history-empty").hidden = drawn;
    element("history-drawing").hidden = !drawn;
    const focused = document.activeElement && document.activeElement.closest("#history-marks");
    const focusedLabel = focused ? document.activeElement.getAttribute("aria-label") : null;
    drawSegments(segments, from, now, nowText);
    drawMarks(drawn ? events : [], from, now, limit);
    drawLegend(segments);
    element("strip-from").textContent = drawn ? clockAt(from, nowText) : "";
    element("strip-to").textContent = drawn ? `agora (${clockOf(nowText)})` : "";
    if (drawn) drawHours(from, now, nowText);
    // A player going through the marks with the keyboard keeps their place.
    for (const mark of element("history-marks").children)
      if (focusedLabel && mark.getAttribute("aria-label") === focusedLabel) mark.focus();
  }

  // The strip is drawn again when an entry came or a minute went by, not at
  // every state message: a mark under the pointer or the keyboard stays put.
  let drawnKey = "";

  function show(history) {
    const nowText = typeof history.now === "string" ? history.now : "";
    const now = Date.parse(nowText);
    const period = Math.max(0, Number(history.period) || 0);
    const from = now - period * 1000;
    const entries = Number.isNaN(now) ? [] : readEntries(history);
    const segments = period > 0 ? segmentsOf(entries, from, now) : [];
    const events = entries.filter((entry) => entry.event && entry.at >= from);
    const limit = Number(history.limit) || 0;
    const key = JSON.stringify([history.entries, period > 0, Math.floor(now / 60000), limit]);
    if (key !== drawnKey) draw(segments, events, from, now, nowText, limit);
    drawnKey = key;
    const inCity = segments.filter((s) => s.name === "jogo").reduce((sum, s) => sum + (s.end - s.start) / 1000, 0);
    const count = (name) => events.filter((entry) => entry.name === name).length;
    element("count-city").textContent = `Na cidade nas últimas 24 h: ${durationText(inCity)}`;
    element("count-reconnections").textContent = `Reconexões: ${count("tentativa")}`;
    element("count-restarts").textContent = `Restarts da cidade: ${count("restart")}`;
    const left = Math.max(0, limit - (Number(history.attempts) || 0));
    element("count-attempts").textContent = `Tentativas restantes nesta execução: ${left} de ${limit}`;
  }

  element("history-marks").addEventListener("keydown", onMarkKey);
  return { show };
})();
