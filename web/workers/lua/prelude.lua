-- Runs first in every Lua state: takes private copies of what it needs, closes the sandbox,
-- installs the time limit, keeps event handlers and timers, runs the script API chunk and
-- answers the entry points the worker calls. `__host` (page functions) is hidden from scripts.
local apiSource, storageSource = ...
local host = __host
local G = _G

local load, type, pairs, ipairs, tostring, tonumber, select = load, type, pairs, ipairs, tostring, tonumber, select
local pcall, xpcall, error, rawget, rawset = pcall, xpcall, error, rawget, rawset
local setmetatable, getmetatable = setmetatable, getmetatable
local format, srep, sbyte, gsub, find, match, ssub = string.format, string.rep, string.byte, string.gsub, string.find, string.match, string.sub
local mtype, floor, huge, tointeger, max, min = math.type, math.floor, math.huge, math.tointeger, math.max, math.min
local concat, sort, pack, unpack = table.concat, table.sort, table.pack, table.unpack
local cocreate, coresume, costatus, coyield = coroutine.create, coroutine.resume, coroutine.status, coroutine.yield
local sethook, getinfo = debug.sethook, debug.getinfo
-- The page's clock: wasmoon's own os.clock reads 0 or wraps, and the limit would never fire.
local clock = host.clock
local ostime, osdate, osdifftime = os.time, os.date, os.difftime
rawset(G, "__host", nil)

local LIMIT = 0.2
local REP_LIMIT = 16000000
local CACHE_LIMIT = 500
local TIMER_LIMIT = 500
-- Writing or reading one storage table: a 1 MB table takes up to about 0.7 s on a loaded machine.
local STORAGE_BUDGET = 2

local TIMEOUT = setmetatable({}, { __tostring = function() return "!!QM_TIMEOUT!!" end })
local deadline = huge
local ran = false

local within, blame

-- The count hook: past the deadline it raises the time-out, and from then on checks every
-- instruction so that nothing the script catches can keep it running. It spares `within`
-- itself, which must still restore the outer deadline, and `blame`, which runs as an error
-- handler and must not fail.
local function hook()
  if clock() > deadline then
    sethook(hook, "", 1)
    local running = getinfo(2, "f").func
    if running ~= within and running ~= blame then error(TIMEOUT, 0) end
  end
end

local function late() return clock() > deadline end

-- The chunks of our own: an error placed in them is the player's code's doing.
local OWN = { ["=prelude"] = true, ["=api"] = true, ["=storage"] = true }
local BLAME_DEPTH = 250

-- An error handler: an error text placed in our own chunks is placed instead at the innermost
-- frame of player code still on the stack, or loses its place (the tab then names what ran).
function blame(e)
  if type(e) ~= "string" or late() then return e end
  local chunk, rest = match(e, "^([^:\n]+):%d+: (.*)$")
  if chunk == nil or not OWN["=" .. chunk] then return e end
  for level = 2, BLAME_DEPTH do
    local info = getinfo(level, "Sl")
    if info == nil then break end
    if info.what ~= "C" and not OWN[info.source] and info.currentline > 0 then
      return info.short_src .. ":" .. info.currentline .. ": " .. rest
    end
  end
  return rest
end

-- A protected call that fails after the deadline raises the time-out again.
local function recheck(ok, ...)
  if not ok and late() then error(TIMEOUT, 0) end
  return ok, ...
end

local function textOf(e)
  if e == TIMEOUT then return "!!QM_TIMEOUT!!" end
  if type(e) == "string" then return e end
  local ok, text = pcall(tostring, e)
  if ok and type(text) == "string" then return text end
  return "(an error that isn't text)"
end

-- Runs fn within `limit` seconds (never past an outer deadline); answers nothing or the error text.
function within(limit, fn, ...)
  local outer = deadline
  deadline = min(outer, clock() + limit)
  sethook(hook, "", 1000)
  local ok, e = xpcall(fn, blame, ...)
  local text
  if not ok then
    -- Turned into text while the deadline still holds: a __tostring may loop too.
    local converted, t = pcall(textOf, e)
    text = converted and t or "!!QM_TIMEOUT!!"
    if not converted and t ~= TIMEOUT then text = "(an error that isn't text)" end
  end
  deadline = outer
  if outer == huge then sethook() else sethook(hook, "", 1000) end
  return text
end

local function guarded(fn, ...) return within(LIMIT, fn, ...) end

-- The sandbox.
for _, name in ipairs({ "io", "package", "require", "dofile", "loadfile", "debug", "collectgarbage" }) do
  rawset(G, name, nil)
end
string.dump = nil
G.os = { time = ostime, date = osdate, clock = clock, difftime = osdifftime }

G.load = function(chunk, name, mode, env)
  if env == nil then return load(chunk, name, "t") end
  return load(chunk, name, "t", env)
end

local function safePcall(f, ...) return recheck(pcall(f, ...)) end
G.pcall = safePcall

G.xpcall = function(f, handler, ...)
  -- Checked here, so that the error names the caller's line rather than this wrapper's.
  if type(handler) ~= "function" then
    error("bad argument #2 to 'xpcall' (function expected, got " .. type(handler) .. ")", 2)
  end
  local h = function(e)
    if late() then return e end
    return handler(e)
  end
  return recheck(xpcall(f, h, ...))
end

local co = {}
for k, v in pairs(coroutine) do co[k] = v end
co.create = function(f)
  local thread = cocreate(f)
  sethook(thread, hook, "", 1000)
  return thread
end
co.resume = function(thread, ...) return recheck(coresume(thread, ...)) end
local function unwrap(ok, ...)
  if not ok then error((...), 0) end
  return ...
end
co.wrap = function(f)
  local thread = co.create(f)
  return function(...) return unwrap(coresume(thread, ...)) end
end
G.coroutine = co

G.setmetatable = function(t, mt)
  if type(mt) == "table" and rawget(mt, "__gc") ~= nil then
    error("__gc metamethods aren't allowed", 2)
  end
  return setmetatable(t, mt)
end

string.rep = function(s, n, sep)
  s = tostring(s)
  local number = (type(n) == "number" or type(n) == "string") and tonumber(n) or nil
  local count = number and tointeger(number)
  if mtype(count) ~= "integer" then
    error("bad argument #2 to 'rep' (number has no integer representation)", 2)
  end
  if count <= 0 then return "" end
  local each = #s + (sep ~= nil and #tostring(sep) or 0)
  if count > REP_LIMIT or each * count > REP_LIMIT then
    error("string.rep: the result would be too large", 2)
  end
  if sep == nil then return srep(s, count) end
  return srep(s, count, tostring(sep))
end

-- Reports an error of player code that did not end the whole call.
local function report(e)
  host.error(textOf(e))
end

-- Events: handler id -> { event name, function or global function name }.
local handlers, lastHandler = {}, 0

local function addHandler(event, fn)
  lastHandler = lastHandler + 1
  handlers[lastHandler] = { event, fn }
  return lastHandler
end

local function killHandler(id)
  if handlers[id] == nil then return false end
  handlers[id] = nil
  return true
end

local function raise(event, ...)
  event = tostring(event)
  local ids = {}
  for id, entry in pairs(handlers) do
    if entry[1] == event then ids[#ids + 1] = id end
  end
  sort(ids)
  for _, id in ipairs(ids) do
    local entry = handlers[id]
    if entry then
      local fn = entry[2]
      if type(fn) == "string" then fn = rawget(G, fn) end
      if type(fn) == "function" then
        ran = true
        local ok, e = recheck(xpcall(fn, blame, event, ...))
        if not ok then report(e) end
      end
    end
  end
end

-- Timers: id -> function; the page's timer service calls fireTimer when one is due.
local timers, lastTimer, waiting = {}, 0, 0

local function addTimer(ms, fn)
  if waiting >= TIMER_LIMIT then error("too many tempTimers are waiting (500 at most)", 3) end
  lastTimer = lastTimer + 1
  timers[lastTimer] = fn
  waiting = waiting + 1
  host.timer(lastTimer, ms)
  return lastTimer
end

local function killTimer(id)
  if timers[id] == nil then return false end
  timers[id] = nil
  waiting = waiting - 1
  host.killtimer(id)
  return true
end

-- Compiled chunks by id, NUL and code: an edited item keeps its id.
local cache, cached = {}, 0

local function compile(id, code)
  local key = id .. "\0" .. code
  local fn = cache[key]
  if fn then return fn end
  local err
  fn, err = load(code, "=" .. id, "t")
  if not fn then return nil, err end
  if cached > CACHE_LIMIT then cache, cached = {}, 0 end
  cache[key] = fn
  cached = cached + 1
  return fn
end

local qm = {}

function qm.takeRan()
  local was = ran
  ran = false
  return was
end

function qm.run(id, code, matches, line)
  id, code = tostring(id), tostring(code)
  local fn, err = compile(id, code)
  if not fn then return err end
  ran = true
  rawset(G, "matches", type(matches) == "table" and matches or {})
  rawset(G, "line", type(line) == "string" and line or "")
  return guarded(fn)
end

function qm.check(id, code)
  local fn, err = load(tostring(code), "=" .. tostring(id), "t")
  if not fn then return err end
end

function qm.event(name, ...) return guarded(raise, name, ...) end

function qm.fireTimer(id)
  local fn = timers[id]
  if fn == nil then return end
  timers[id] = nil
  waiting = waiting - 1
  ran = true
  return guarded(fn)
end

-- What the script API builds on.
local private = {
  host = host, guarded = guarded, raise = raise, report = report, textOf = textOf,
  addHandler = addHandler, killHandler = killHandler, addTimer = addTimer, killTimer = killTimer, qm = qm,
  setRan = function() ran = true end,
  within = within, TIMEOUT_TEXT = "!!QM_TIMEOUT!!", STORAGE_BUDGET = STORAGE_BUDGET,
}
load(apiSource, "=api", "t")(private)
load(storageSource, "=storage", "t")(private)

-- A fresh engine runs its first calls several times slower until the JIT has compiled the
-- paths they take; warming them here keeps that out of the first scripts' 0.2 seconds.
for _ = 1, 3000 do host.getvar("") end

return qm
