// The Lua reference the automation panel shows behind its "?" button: what player code can call,
// section by section, with an example where one helps.

export interface ReferenceEntry {
  name: string;
  text: string;
  example?: string;
}

export interface ReferenceSection {
  title: string;
  entries: readonly ReferenceEntry[];
}

export const LIMITS_TEXT =
  "Any one run is stopped after 0.2 seconds. A script sends at most 200 commands at a time; timers, actions and events at most 30 every 2 seconds, and only once you're logged in.";

export const LuaReference: readonly ReferenceSection[] = [
  {
    title: 'Sending and printing',
    entries: [
      {
        name: 'send(text)',
        text: 'Sends the text to the MUD as one command, exactly as written: no ; splitting, no aliases.',
        example: 'send("say hello")',
      },
      {
        name: 'expandAlias(text)',
        text: 'Runs the text as if you typed it, with ; splitting, speedwalks and aliases (in actions, timers and events as one command, aliases only).',
        example: 'expandAlias("k rat;loot")',
      },
      { name: 'echo(text)', text: 'Shows the text in this tab only; nothing is sent.', example: 'echo("Ready.")' },
      { name: 'print(...)', text: 'Shows the values, each through tostring, separated by tabs.', example: 'print("hp", 42, true)' },
      {
        name: 'cecho(text)',
        text: 'Like echo, with colour tags: <red>, <light_blue>, <#ff8800>, <:blue> for a background, <reset> to stop.',
        example: 'cecho("<red>Alert<reset> you are low on health")',
      },
      { name: 'display(value)', text: 'Shows any value in a readable form, tables with their keys sorted.', example: 'display(gmcp.Char)' },
    ],
  },
  {
    title: 'In an alias or action',
    entries: [
      {
        name: 'matches',
        text: 'What the pattern matched: matches[1] is the whole match, matches[2] is %1, matches[3] is %2 and so on.',
        example: 'send("kill " .. matches[2])',
      },
      {
        name: 'line',
        text: 'The whole line from the MUD (in an action), or the whole typed input (in an alias).',
        example: 'if line:find("dragon") then send("flee") end',
      },
      { name: 'deleteLine()', text: 'Hides the line that fired the action.' },
      {
        name: 'selectString(text, n)',
        text: 'Selects the n-th occurrence of the text in the line (the first when n is left out) and answers its position from 0, or -1 when it is not there.',
        example: 'selectString("gold", 1)',
      },
      {
        name: 'fg(colour) / bg(colour)',
        text: 'Colours the selected text or its background, by a colour name or a #rrggbb text.',
        example: 'selectString("gold") fg("yellow")',
      },
      {
        name: 'replace(text)',
        text: 'Replaces the selected text on screen; the MUD never sees it.',
        example: 'selectString("orc") replace("ORC")',
      },
    ],
  },
  {
    title: 'Timers and events',
    entries: [
      {
        name: 'tempTimer(seconds, fn)',
        text: 'Runs the function (or Lua code text) once after the seconds and answers the timer id; at most 500 wait at once.',
        example: 'tempTimer(2, function() send("stand") end)',
      },
      { name: 'killTimer(id)', text: 'Cancels a waiting timer; answers true when one was cancelled.', example: 'killTimer(id)' },
      {
        name: 'registerAnonymousEventHandler(event, fn)',
        text: 'Calls the function (or the global function of that name) with the event name and its values each time the event is raised; answers the handler id.',
        example: 'registerAnonymousEventHandler("gmcp.Char.Vitals", function() echo(gmcp.Char.Vitals.hp) end)',
      },
      { name: 'killAnonymousEventHandler(id)', text: 'Removes a handler; answers true when one was removed.' },
      {
        name: 'raiseEvent(name, ...)',
        text: 'Runs every handler of the event with the values given.',
        example: 'raiseEvent("lowHealth", 12)',
      },
    ],
  },
  {
    title: 'Events you can listen for',
    entries: [
      { name: 'sysConnectionEvent', text: 'The tab has connected to the MUD.' },
      { name: 'sysDisconnectionEvent', text: 'The connection has closed.' },
      {
        name: 'qmLoginEvent',
        text: 'The login is done, however it finished: auto-login or your own typing got you in, the game sent a Char GMCP message, the login prompts went quiet for long enough, or the profile has no prompts to watch.',
      },
      { name: 'qmPromptEvent', text: 'The MUD sent a prompt.' },
      {
        name: 'gmcp.Char.Vitals (and so on)',
        text: 'A GMCP message arrived: "gmcp.Char" is raised for every Char message, then "gmcp.Char.Vitals" for that package.',
        example: 'registerAnonymousEventHandler("gmcp.Room", function() display(gmcp.Room) end)',
      },
    ],
  },
  {
    title: 'Sound',
    entries: [
      {
        name: 'playSoundFile{name=, volume=, loops=, key=, tag=}',
        text: 'Plays a sound effect; volume 0 to 100, loops -1 for ever; a key replaces the sound playing under the same key.',
        example: 'playSoundFile{name="tell.ogg", volume=60}',
      },
      {
        name: 'playMusicFile{name=, volume=, loops=, fadein=, fadeout=}',
        text: 'Plays music; only one piece plays at a time. Fades are in milliseconds.',
        example: 'playMusicFile{name="town.mp3", fadein=2000}',
      },
      {
        name: 'stopSounds{key=, tag=} / stopMusic{fadeout=}',
        text: 'Stops the effects with that key or tag (all of them without one), or the music.',
        example: 'stopSounds{tag="combat"}',
      },
      {
        name: 'Where sounds come from',
        text: "Names are files inside this MUD's sound folder, sub-folders allowed (combat/hit.ogg); formats ogg, opus, mp3, m4a, aac, wav and flac.",
      },
    ],
  },
  {
    title: 'Data',
    entries: [
      {
        name: 'gmcp',
        text: 'The latest GMCP data, by package: gmcp.Char.Vitals holds the last Char.Vitals message.',
        example: 'if gmcp.Char.Vitals.hp < 20 then send("quaff") end',
      },
      {
        name: 'sendGMCP(text)',
        text: 'Sends a GMCP message: the package name, a space and its JSON text.',
        example: "sendGMCP('Core.Ping')",
      },
      {
        name: 'vars',
        text: 'The variables you use as @name: read or write them by name; writing nil deletes.',
        example: 'vars.target = matches[2]',
      },
      {
        name: 'storage',
        text: "A table kept for this character between sessions (the MUD's when the tab has none).",
        example: 'storage.kills = (storage.kills or 0) + 1',
      },
      { name: 'mudStorage', text: 'A table kept for this MUD, shared by its characters.' },
      { name: 'globalStorage', text: 'A table kept for every MUD.' },
      {
        name: 'enableFolder(name) / disableFolder(name)',
        text: 'Switches the items of a folder on or off, in every scope that has one.',
        example: 'disableFolder("Combat")',
      },
    ],
  },
  {
    title: 'Standard Lua',
    entries: [
      {
        name: 'string, table, math, utf8, coroutine',
        text: "Lua 5.4's own libraries; files, the operating system and loading binary code are not there.",
      },
      {
        name: 'os.time, os.date, os.clock',
        text: 'The time of day, dates, and seconds of processor time.',
        example: 'echo(os.date("%H:%M"))',
      },
      { name: 'Limits', text: LIMITS_TEXT },
    ],
  },
];
