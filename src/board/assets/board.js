// The board's page: reads the day's JSON from the board and draws it. Every text that comes
// from the records is put in as text (textContent), never as markup.
"use strict";

const TEXTS = {
  en: {
    title: "Kestrim — all desks",
    dayLabel: "Day",
    toToday: "Today",
    language: "中文",
    desksToday: "Desks today, {day}",
    desksDay: "Desks on {day}",
    abnormalToday: "Abnormal readings today",
    abnormalDay: "Abnormal readings on {day}",
    desk: "Desk", port: "Port", readings: "Readings", abnormalCount: "Abnormal",
    last: "Last reading", status: "Status", time: "Time", value: "Value", celsius: "°C",
    quiet: "quiet", active: "sending", unknown: "unknown",
    summary: "{desks} desks and ports · {readings} readings · {abnormal} abnormal",
    noDesks: "No desk has sent a reading on this day.",
    noAbnormal: "No abnormal reading on this day.",
    more: "The newest {shown} of {total} abnormal readings are shown.",
    boardDown: "The board cannot be reached. Retrying…",
    boardDownSince: "The board cannot be reached; its last answer came at {time}, {age} ago. Shown is what it sent then. Retrying…",
    dayFormat: "YYYY-MM-DD",
    serverDown: "The records server cannot be reached (the board's log says why). Shown is what was read {age} ago, at {time}.",
    serverDownNothing: "The records server cannot be reached (the board's log says why). Nothing has been read yet.",
    reading: "Reading the records of this day…",
    serverSlow: "The records server has not answered for {age}. Shown is what was read at {time}.",
    updated: "Read from the records server at {time}.",
    seconds: "{n} s", minutes: "{n} min", hours: "{n} h",
  },
  zh: {
    title: "Kestrim — 所有测温台",
    dayLabel: "日期",
    toToday: "今天",
    language: "English",
    desksToday: "今天的测温台（{day}）",
    desksDay: "{day} 的测温台",
    abnormalToday: "今天的异常读数",
    abnormalDay: "{day} 的异常读数",
    desk: "测温台", port: "端口", readings: "测量次数", abnormalCount: "异常",
    last: "最后一次测量", status: "状态", time: "时间", value: "读数", celsius: "°C",
    quiet: "静默", active: "正在发送", unknown: "未知",
    summary: "{desks} 个测温台端口 · {readings} 次测量 · {abnormal} 次异常",
    noDesks: "这一天没有测温台发来读数。",
    noAbnormal: "这一天没有异常读数。",
    more: "只显示最新的 {shown} 条异常读数（共 {total} 条）。",
    boardDown: "无法连接看板程序，正在重试…",
    boardDownSince: "无法连接看板程序；最后一次应答在 {time}（{age}前），显示的是当时的数据，正在重试…",
    dayFormat: "年-月-日",
    serverDown: "无法连接记录服务器（原因见看板程序的日志）。显示的是 {age}前（{time}）读取的数据。",
    serverDownNothing: "无法连接记录服务器（原因见看板程序的日志），还没有读到任何数据。",
    reading: "正在读取这一天的记录…",
    serverSlow: "记录服务器已有 {age}没有应答。显示的是 {time} 读取的数据。",
    updated: "{time} 从记录服务器读取。",
    seconds: "{n} 秒", minutes: "{n} 分钟", hours: "{n} 小时",
  },
};

const language = document.documentElement.lang.startsWith("zh") ? "zh" : "en";
const T = TEXTS[language];
const params = new URLSearchParams(location.search);
const wantedDay = /^\d{4}-\d{2}-\d{2}$/.test(params.get("day") || "") ? params.get("day") : "";
const TODAY_EVERY_MS = 1000;
const DAY_EVERY_MS = 10000;
const seenAbnormal = new Set();
let firstDraw = true;
let today = "";
// When the board last answered, by this browser's clock: how old the page is when it does not.
let lastAnswer = null;

function say(text, values) {
  return text.replace(/\{(\w+)\}/g, (all, name) => (name in values ? String(values[name]) : all));
}

function element(name, text, className) {
  const made = document.createElement(name);
  if (text !== undefined) made.textContent = text;
  if (className) made.className = className;
  return made;
}

function cell(row, column, text, className) {
  const td = element("td", text, className);
  td.dataset.label = T[column];
  row.appendChild(td);
  return td;
}

function age(seconds) {
  const s = Math.max(0, Math.round(seconds));
  if (s < 120) return say(T.seconds, { n: s });
  if (s < 7200) return say(T.minutes, { n: Math.round(s / 60) });
  return say(T.hours, { n: Math.round(s / 3600) });
}

function clock(iso) {
  return iso ? iso.slice(11, 19) : "";
}

function link(changes) {
  const next = new URLSearchParams(location.search);
  for (const [key, value] of Object.entries(changes)) {
    if (value) next.set(key, value); else next.delete(key);
  }
  const query = next.toString();
  return "/" + (query ? "?" + query : "");
}

function setUp() {
  document.title = T.title;
  document.getElementById("title").textContent = T.title;
  document.getElementById("day-label").textContent = T.dayLabel;
  const today = document.getElementById("to-today");
  today.textContent = T.toToday;
  today.href = link({ day: "" });
  const other = document.getElementById("language");
  other.textContent = T.language;
  other.href = link({ lang: language === "zh" ? "en" : "zh" });
  other.lang = language === "zh" ? "en" : "zh-CN";
  for (const th of document.querySelectorAll("th[data-text]")) th.textContent = T[th.dataset.text];
  // The day is written as the headings write it, yyyy-mm-dd, whatever the browser's locale (a
  // date field would show it in the locale's form beside an ISO heading).
  const picker = document.getElementById("day");
  picker.value = wantedDay;
  picker.placeholder = T.dayFormat;
  picker.addEventListener("change", () => {
    const day = picker.value.trim();
    if (/^\d{4}-\d{2}-\d{2}$/.test(day) && !isNaN(Date.parse(day + "T00:00:00Z"))) {
      location.href = link({ day: day });
    } else {
      picker.setCustomValidity(T.dayFormat);
      picker.reportValidity();
    }
  });
  picker.addEventListener("input", () => picker.setCustomValidity(""));
}

// What a desk's status can be said to be: on a day that is over there is none; while the
// records cannot be read (or the board not reached) nobody knows whether a desk still sends.
function statusOf(desk, known) {
  if (!known) return { text: T.unknown, className: "status-unknown" };
  return desk.quiet ? { text: T.quiet, className: "status-quiet" } : { text: T.active, className: "status-active" };
}

function markStatusUnknown() {
  for (const td of document.querySelectorAll("#desks td.status-quiet, #desks td.status-active")) {
    td.textContent = T.unknown;
    td.className = "status-unknown";
  }
  for (const tr of document.querySelectorAll("#desks tr.quiet")) tr.className = "";
}

function drawDesks(answer, isToday) {
  const body = document.querySelector("#desks tbody");
  const rows = [];
  const known = answer.reachable && !answer.stale;
  // A day that is over has no status: its column is left out, not shown empty (on a phone an
  // empty cell's label would push the next card aside).
  document.querySelector('#desks th[data-text="status"]').hidden = !isToday;
  for (const desk of answer.desks) {
    const row = element("tr");
    if (desk.quiet && isToday && known) row.className = "quiet";
    cell(row, "desk", desk.desk, "desk");
    cell(row, "port", "COM" + desk.port);
    cell(row, "readings", String(desk.readings), "number");
    cell(row, "abnormalCount", String(desk.abnormal), desk.abnormal > 0 ? "number has-abnormal" : "number");
    cell(row, "last", desk.last);
    if (isToday) {
      const status = statusOf(desk, known);
      cell(row, "status", status.text, status.className);
    }
    rows.push(row);
  }
  body.replaceChildren(...rows);
  const none = document.getElementById("no-desks");
  none.textContent = T.noDesks;
  none.hidden = answer.desks.length > 0;
  document.getElementById("summary").textContent = say(T.summary, {
    desks: answer.desks.length, readings: answer.readings, abnormal: answer.abnormalCount,
  });
}

function drawAbnormal(answer) {
  const body = document.querySelector("#abnormal tbody");
  const rows = [];
  for (const reading of answer.abnormal) {
    const key = [reading.desk, reading.port, reading.quantity, reading.time].join("\u0000");
    const row = element("tr");
    if (!firstDraw && !seenAbnormal.has(key)) row.className = "new";
    seenAbnormal.add(key);
    cell(row, "time", reading.time);
    cell(row, "desk", reading.desk, "desk");
    cell(row, "port", "COM" + reading.port);
    const unit = reading.unit === "count" ? "" : "°" + reading.unit;
    cell(row, "value", reading.value + unit, "number");
    cell(row, "celsius", reading.celsius, "number");
    rows.push(row);
  }
  body.replaceChildren(...rows);
  const none = document.getElementById("no-abnormal");
  none.textContent = T.noAbnormal;
  none.hidden = answer.abnormal.length > 0;
  const more = document.getElementById("abnormal-more");
  more.hidden = answer.abnormalCount <= answer.abnormal.length;
  more.textContent = say(T.more, { shown: answer.abnormal.length, total: answer.abnormalCount });
}

function showBanner(text) {
  const banner = document.getElementById("banner");
  banner.textContent = text || "";
  banner.hidden = !text;
  document.body.dataset.state = text ? "trouble" : "ok";
}

function draw(answer) {
  const isToday = answer.day === answer.today;
  today = answer.today;
  document.getElementById("desks-title").textContent = say(isToday ? T.desksToday : T.desksDay, { day: answer.day });
  document.getElementById("abnormal-title").textContent = say(isToday ? T.abnormalToday : T.abnormalDay, { day: answer.day });
  const picker = document.getElementById("day");
  if (!wantedDay && document.activeElement !== picker) picker.value = answer.day;
  if (answer.known) {
    drawDesks(answer, isToday);
    drawAbnormal(answer);
    firstDraw = false;
  }
  if (!answer.reachable || answer.stale) markStatusUnknown();
  if (!answer.known && answer.reachable) {
    showBanner(T.reading);
  } else if (!answer.known) {
    showBanner(say(T.serverDownNothing, {}));
  } else if (!answer.reachable) {
    showBanner(say(T.serverDown, { age: age(answer.ageSeconds), time: clock(answer.readAt) }));
  } else if (answer.stale) {
    showBanner(say(T.serverSlow, { age: age(answer.ageSeconds), time: clock(answer.readAt) }));
  } else {
    showBanner("");
  }
  document.getElementById("updated").textContent = answer.readAt ? say(T.updated, { time: clock(answer.readAt) }) : "";
}

async function poll() {
  const url = wantedDay ? "/api/day/" + wantedDay : "/api/today";
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), 4000);
  try {
    const response = await fetch(url, { cache: "no-store", signal: controller.signal });
    const answer = await response.json();
    lastAnswer = new Date();
    draw(answer);
  } catch (error) {
    markStatusUnknown();
    if (lastAnswer) {
      const time = [lastAnswer.getHours(), lastAnswer.getMinutes(), lastAnswer.getSeconds()]
        .map((n) => String(n).padStart(2, "0")).join(":");
      showBanner(say(T.boardDownSince, { time: time, age: age((Date.now() - lastAnswer) / 1000) }));
    } else {
      showBanner(T.boardDown);
    }
  } finally {
    clearTimeout(timer);
  }
  setTimeout(poll, wantedDay && wantedDay !== todayGuess() ? DAY_EVERY_MS : TODAY_EVERY_MS);
}

function todayGuess() {
  return today;
}

setUp();
poll();
