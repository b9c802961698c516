// The automation a player's Lua uses against the test game's "lua" scenario: an action that edits
// the tell, a script that echoes the hit points from GMCP, and aliases that send GMCP and set a
// one-second timer.
export const LUA_AUTOMATION = {
  actions: [{ id: 'bob', pattern: 'Bob tells you', send: 'selectString("Bob", 1) fg("light_red") replace("BOB")', lua: true }],
  aliases: [
    { id: 'ping', pattern: 'ping', send: "sendGMCP('Core.Ping {}')", lua: true },
    { id: 'later', pattern: 'later', send: 'tempTimer(1, function() send("look") end)', lua: true },
  ],
  scripts: [
    {
      id: 'vitals',
      name: 'Vitals',
      code: 'registerAnonymousEventHandler("gmcp.Char.Vitals", function() echo("hp is " .. gmcp.Char.Vitals.hp) end)',
    },
  ],
};

/** The shown line of the tell and its colour as drawn. */
export interface TellLine {
  text: string;
  colour: string;
  /** Each span's text, inline colour and colour as drawn. */
  spans: [string, string, string][];
}

/** A page script answering the tell's `TellLine`, or null. */
export const TELL_LINE = `const line = [...document.querySelectorAll('.tab-view [role="log"] .line')].find((l) => l.textContent.includes('tells you'));
return line ? {
  text: line.textContent,
  colour: getComputedStyle(line).color,
  spans: [...line.querySelectorAll('span')].map((s) => [s.textContent, s.style.color, getComputedStyle(s).color]),
} : null;`;
