-- The script API on top of the sandbox: what player code calls to reach the page. Each call
-- becomes an operation the page applies after the request.
local private = ...
local host, raise, qm = private.host, private.raise, private.qm
local G = _G
local type, tostring, tonumber, select, rawget, rawset, error = type, tostring, tonumber, select, rawget, rawset, error
local floor, huge, tointeger, concat, sort, load = math.floor, math.huge, math.tointeger, table.concat, table.sort, load
local next, ipairs, format, find, gmatch, setmetatable = next, ipairs, string.format, string.find, string.gmatch, setmetatable

local function text(value)
  if value == nil then return "" end
  return tostring(value)
end

function G.send(value) host.send(text(value)) end

function G.expandAlias(value) host.expand(text(value)) end

function G.sendGMCP(value) host.gmcp(text(value)) end

function G.echo(value) host.echo(text(value)) end

function G.cecho(value) host.cecho(text(value)) end

function G.parseCecho(value) return host.parsececho(text(value)) end

function G.resolveColor(value) return host.resolvecolor(text(value)) end

G.COLOR_NAMES = host.colornames()

function G.enableFolder(name) host.folder(text(name), true) end

function G.disableFolder(name) host.folder(text(name), false) end

-- The merged variables: reads and writes go to the worker's copy, and nothing is enumerable.
G.vars = setmetatable({}, {
  __index = function(_, name) return host.getvar(text(name)) end,
  __newindex = function(_, name, value)
    if value == nil then host.setvar(text(name), nil) else host.setvar(text(name), tostring(value)) end
  end,
  __metatable = false,
})

function G.print(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  G.echo(concat(parts, "\t"))
end

-- The readable form of `display`: keys sorted by the name of their type, then by value.
local function keyBefore(a, b)
  local ta, tb = type(a), type(b)
  if ta ~= tb then return ta < tb end
  if ta == "number" or ta == "string" then return a < b end
  return tostring(a) < tostring(b)
end

local function keyText(key)
  if type(key) == "string" then
    if find(key, "^[%a_][%w_]*$") then return key end
    return "[" .. format("%q", key) .. "]"
  end
  return "[" .. tostring(key) .. "]"
end

local function readable(value, indent, seen)
  if type(value) == "string" then return format("%q", value) end
  if type(value) ~= "table" then return tostring(value) end
  if seen[value] then return "<loop>" end
  if #indent > 40 then return "{...}" end
  if next(value) == nil then return "{}" end
  seen[value] = true
  local keys = {}
  for key in next, value do keys[#keys + 1] = key end
  sort(keys, keyBefore)
  local inner = indent .. "  "
  local out = { "{\n" }
  for _, key in ipairs(keys) do
    out[#out + 1] = inner .. keyText(key) .. " = " .. readable(rawget(value, key), inner, seen) .. ",\n"
  end
  out[#out + 1] = indent .. "}"
  seen[value] = nil
  return concat(out)
end

function G.display(...)
  for i = 1, select("#", ...) do G.echo(readable((select(i, ...)), "", {})) end
end

-- The line being handled, inside a Lua action only.
function G.selectString(value, n)
  local count = tointeger(tonumber(n) or 1) or 1
  return host.select(text(value), count)
end

function G.fg(colour) host.paint("fg", text(colour)) end

function G.bg(colour) host.paint("bg", text(colour)) end

function G.replace(value) host.replace(text(value)) end

function G.deleteLine() host.delete() end

-- Sounds: a text stands for { name = text, volume = the second argument }.
local SOUND_TEXTS = { "name", "key", "tag", "url" }
local SOUND_NUMBERS = { "volume", "loops", "fadein", "fadeout", "start", "priority" }

local function sound(kind, arg, volume)
  local given = arg
  if type(arg) == "string" then given = { name = arg, volume = volume }
  elseif type(arg) ~= "table" then given = {} end
  local fields = { continue = given.continue ~= false }
  for _, key in ipairs(SOUND_TEXTS) do fields[key] = text(given[key]) end
  for _, key in ipairs(SOUND_NUMBERS) do
    local n = tonumber(given[key])
    if n and n == n and n > -100000000 and n ~= huge then fields[key] = n end
  end
  host.sound(kind, fields)
end

function G.playSoundFile(arg, volume) sound("sound", arg, volume) end

function G.playMusicFile(arg, volume) sound("music", arg, volume) end

function G.stopSounds(arg) sound("stopsound", arg) end

function G.stopMusic(arg) sound("stopmusic", arg) end

function G.tempTimer(seconds, fn)
  if type(fn) == "string" then
    local compiled, err = load(fn, "=tempTimer", "t")
    if not compiled then error(err, 2) end
    fn = compiled
  elseif type(fn) ~= "function" then
    return nil
  end
  local ms = (tonumber(seconds) or 0) * 1000
  if not (ms >= 10) then ms = 10 elseif ms > 86400000 then ms = 86400000 end
  -- Not a tail call: the limit's error names the caller's line.
  local id = private.addTimer(floor(ms), fn)
  return id
end

function G.killTimer(id) return private.killTimer(id) end

function G.registerAnonymousEventHandler(event, fn)
  if type(event) ~= "string" or event == "" then return nil end
  if type(fn) ~= "function" and type(fn) ~= "string" then return nil end
  return private.addHandler(event, fn)
end

function G.killAnonymousEventHandler(id) return private.killHandler(id) end

G.raiseEvent = raise

-- The latest GMCP data by package path, and its events from the shortest prefix on.
function qm.gmcp(package, data)
  return private.guarded(function()
    local parts = {}
    for part in gmatch(tostring(package), "[^.]+") do parts[#parts + 1] = part end
    if #parts == 0 then return end
    local node = rawget(G, "gmcp")
    if type(node) ~= "table" then node = {}; rawset(G, "gmcp", node) end
    for i = 1, #parts - 1 do
      local next = rawget(node, parts[i])
      if type(next) ~= "table" then next = {}; rawset(node, parts[i], next) end
      node = next
    end
    rawset(node, parts[#parts], data == nil and {} or data)
    local name = ""
    for i = 1, #parts do
      name = i == 1 and parts[1] or name .. "." .. parts[i]
      raise("gmcp." .. name, "gmcp." .. tostring(package))
    end
  end)
end

rawset(G, "gmcp", {})
